#include "platform/paths.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cctype>
#include <cerrno>
#include <cstdlib>

#include <cstring>
#include <fstream>
#include <random>
#include <system_error>

namespace fs = std::filesystem;

namespace platform {

namespace {

fs::path EnvPath(const char* name) {
  const char* v = std::getenv(name);
  return (v && *v) ? fs::path(v) : fs::path();
}

fs::path HomeDir() {
  fs::path home = EnvPath("HOME");
  return home.empty() ? fs::path("/tmp") : home;
}

fs::path EnsureDir(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (!fs::is_directory(dir, ec)) return {};
  return dir;
}

}  // namespace

fs::path ProgramDir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return exe.parent_path();
}

fs::path DataDir() {
  fs::path dir = EnvPath("QUORIN_DATA_DIR");
  if (dir.empty()) {
    fs::path base = EnvPath("XDG_DATA_HOME");
    if (base.empty()) base = HomeDir() / ".local" / "share";
    dir = base / "Lumaric" / "QuorinLink";
  }
  return EnsureDir(dir);
}

fs::path DataSubDir(std::string_view sub) {
  fs::path base = DataDir();
  if (base.empty()) return {};
  return EnsureDir(base / fs::path(sub));
}

fs::path ConfigDir() {
  fs::path base = EnvPath("XDG_CONFIG_HOME");
  if (base.empty()) base = HomeDir() / ".config";
  return base / "Lumaric";
}

AtomicFileWriter::AtomicFileWriter(fs::path target) : target_(std::move(target)) {}

AtomicFileWriter::~AtomicFileWriter() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_ && !temp_.empty()) ::unlink(temp_.c_str());
}

namespace {

// True for ".<name>.XXXXXX", the temporaries a writer of `name` makes.
bool IsTemporaryOf(const std::string& entry, const std::string& name) {
  const std::string prefix = "." + name + ".";
  if (entry.size() != prefix.size() + 6 || entry.compare(0, prefix.size(), prefix) != 0)
    return false;
  for (std::size_t i = prefix.size(); i < entry.size(); ++i) {
    if (!std::isalnum(static_cast<unsigned char>(entry[i]))) return false;
  }
  return true;
}

// A writer that was killed leaves its temporary behind. A writer holds a lock on its
// temporary until it is renamed, so one whose lock can be taken belongs to nobody.
void RemoveOrphanTemporaries(const fs::path& dir, const std::string& name) {
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    if (!IsTemporaryOf(entry, name)) continue;
    int fd = ::open(it->path().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlink(it->path().c_str());
    ::close(fd);
  }
}

}  // namespace

DWORD AtomicFileWriter::Open() {
  if (fd_ >= 0) return ERROR_SUCCESS;
  fs::path dir = target_.parent_path();
  if (dir.empty()) dir = ".";
  RemoveOrphanTemporaries(dir, target_.filename().string());
  std::string pattern = (dir / ("." + target_.filename().string() + ".XXXXXX")).string();
  fd_ = ::mkstemp(pattern.data());
  if (fd_ < 0) {
    error_ = Win32FromErrno(errno);
    return error_;
  }
  temp_ = pattern;
  // Held until the temporary is renamed or removed: marks it as in use for other writers.
  ::flock(fd_, LOCK_EX | LOCK_NB);
  // mkstemp creates 0600; user files get the usual mode under the umask.
  mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd_, 0666 & ~mask);
  return ERROR_SUCCESS;
}

bool AtomicFileWriter::Write(const void* data, std::size_t size) {
  if (error_ != ERROR_SUCCESS) return false;
  if (fd_ < 0 && Open() != ERROR_SUCCESS) return false;
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd_, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      error_ = Win32FromErrno(errno);
      return false;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool AtomicFileWriter::Commit() {
  if (committed_) return true;
  if (fd_ < 0 && Open() != ERROR_SUCCESS) return false;
  if (error_ != ERROR_SUCCESS) return false;
  // Renamed before it is closed, so that its lock covers it until it has its final name.
  if (::fsync(fd_) != 0 || ::rename(temp_.c_str(), target_.c_str()) != 0) {
    error_ = Win32FromErrno(errno);
    return false;
  }
  committed_ = true;
  ::close(fd_);  // the data is on disk under its name already
  fd_ = -1;
  fs::path dir = target_.parent_path();
  int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

bool WriteFileAtomically(const fs::path& path, std::string_view data, DWORD* error) {
  AtomicFileWriter w(path);
  bool ok = w.Write(data) && w.Commit();
  if (error) *error = w.Error();
  return ok;
}

bool ReadWholeFile(const fs::path& path, std::string& out, DWORD* error) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = Win32FromErrno(errno);
    return false;
  }
  out.clear();
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (error) *error = Win32FromErrno(errno);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (error) *error = ERROR_SUCCESS;
  return true;
}

std::string FileReadProblem(const fs::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  struct stat info {};
  std::string problem;
  if (::fstat(fd, &info) != 0) {
    problem = std::strerror(errno);
  } else if (S_ISDIR(info.st_mode)) {
    problem = std::strerror(EISDIR);
  } else if (info.st_size == 0) {
    problem = "the file is empty";
  } else {
    char first = 0;
    if (::read(fd, &first, 1) < 0) problem = std::strerror(errno);  // e.g. a folder on some systems
  }
  ::close(fd);
  return problem;
}

}  // namespace platform
