#include "zmutil/obj_ftp.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/registry.h"
#include "platform/text.h"
#include "zmutil/obj_zlib.h"

namespace zmutil {

namespace {

// A unique temporary file "QZW......" in the user's temporary folder, created 0600.
class TemporaryFile {
 public:
  TemporaryFile() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/QZWXXXXXX";
    fd_ = ::mkstemp(pattern.data());
    if (fd_ >= 0) path_ = pattern;
  }
  ~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  bool Ok() const { return fd_ >= 0; }
  int Fd() const { return fd_; }
  const std::string& Path() const { return path_; }

 private:
  int fd_ = -1;
  std::string path_;
};

std::string ReadSettingText(const char* name) {
  std::string value;
  platform::RegGetString(platform::HKEY_CURRENT_USER, kFtpSettingsKey, name, &value);
  return value;
}

DWORD ReadSettingDword(const char* name, DWORD fallback) {
  DWORD value = fallback;
  platform::RegGetDword(platform::HKEY_CURRENT_USER, kFtpSettingsKey, name, &value);
  return value;
}

}  // namespace

CMyFtpUtil::CMyFtpUtil(FtpSessionOptions options, IObjFtpProgress* callback)
    : CFtpUtil(std::move(options)), callback_(callback) {
  if (callback_) callback_->AddRef();
}

CMyFtpUtil::~CMyFtpUtil() {
  if (callback_) callback_->Release();
}

std::int32_t CMyFtpUtil::Progress(std::uint32_t soFar, std::uint32_t total) {
  return callback_ ? callback_->Progress(soFar, total) : 1;
}

CObjFtp::CObjFtp() { LoadDefaults(); }

CObjFtp::~CObjFtp() {
  session_.reset();  // closes the connection before the callback goes
  if (progress_) progress_->Release();
}

void CObjFtp::LoadDefaults() {
  server_ = ReadSettingText("Server");
  user_ = ReadSettingText("User");
  password_ = ReadSettingText("Password");
}

std::string CObjFtp::LastErrorText() const {
  return session_ ? session_->LastErrorText() : std::string();
}

HRESULT CObjFtp::IsOnline() {
  if (!session_) return S_FALSE;
  return CFtpUtil::IsComputerOnline() ? S_OK : S_FALSE;
}

HRESULT CObjFtp::SetServer(const char* connection, IObjFtpProgress* progress) {
  if (progress) progress->AddRef();
  if (progress_) progress_->Release();
  progress_ = progress;
  session_.reset();
  if (!connection) {
    LoadDefaults();
    return S_OK;
  }
  const std::string_view text(connection);
  const auto colon = text.find(':');
  const auto at = text.find('@');
  if (colon == std::string_view::npos || at == std::string_view::npos || colon > at) return E_FAIL;
  user_ = text.substr(0, colon);
  password_ = text.substr(colon + 1, at - colon - 1);
  server_ = text.substr(at + 1);
  return S_OK;
}

bool CObjFtp::ConnectOnDemand() {
  if (session_ && session_->IsConnected()) return true;
  if (!session_) {
    FtpSessionOptions options;
    options.server = server_;
    // "host:port": the port is a parameter of the connection, 21 or the setting otherwise.
    options.port = static_cast<std::uint16_t>(ReadSettingDword("Port", 21));
    if (const auto colon = server_.rfind(':'); colon != std::string::npos) {
      const auto port = platform::ParseNumber<std::uint16_t>(server_.substr(colon + 1));
      if (port && *port > 0) {
        options.server = server_.substr(0, colon);
        options.port = *port;
      }
    }
    options.user = user_;
    options.password = password_;
    options.passive = ReadSettingDword("Passive", 0) != 0;
    options.timeoutSeconds = static_cast<long>(ReadSettingDword("TimeoutSeconds", 60));
    session_ = std::make_shared<CMyFtpUtil>(std::move(options), progress_);
  }
  return session_->Connect();
}

HRESULT CObjFtp::SetCurrentDirectory(const char* path) {
  if (!path || std::string_view(path).size() > 259) return E_FAIL;
  if (!ConnectOnDemand()) return E_FAIL;
  std::string_view rest(path);
  if (!CFtpUtil::IsSafeName(std::string(rest))) return E_FAIL;
  while (!rest.empty()) {
    const auto sep = rest.find('\\');
    const std::string part(rest.substr(0, sep));
    rest = sep == std::string_view::npos ? std::string_view() : rest.substr(sep + 1);
    if (part.empty()) continue;
    if (!session_->ChangeDirectory(part)) return E_FAIL;
  }
  return S_OK;
}

HRESULT CObjFtp::GetCurrentDirectory(const char** path) {
  if (!path) return E_POINTER;
  *path = nullptr;
  if (!ConnectOnDemand()) return E_FAIL;
  if (!session_->PrintDirectory(directory_)) return E_FAIL;
  *path = directory_.c_str();
  return S_OK;
}

HRESULT CObjFtp::FindFiles(FtpFileEntry* entries, std::uint32_t* count, const char* pattern) {
  if (!count || !pattern) return E_FAIL;
  if (!ConnectOnDemand()) return E_FAIL;
  if (!CFtpUtil::IsSafeName(pattern)) return E_FAIL;
  found_.clear();
  std::vector<FtpListingEntry> all;
  if (!session_->List(all)) return E_FAIL;
  for (FtpListingEntry& entry : all)
    if (::fnmatch(pattern, entry.name.c_str(), FNM_PERIOD) == 0) found_.push_back(std::move(entry));
  const std::uint32_t room = *count;
  *count = static_cast<std::uint32_t>(found_.size());
  for (std::uint32_t i = 0; entries && i < room && i < found_.size(); ++i) {
    entries[i].lastWriteTime = found_[i].fileTime;
    entries[i].sizeLow = static_cast<std::uint32_t>(found_[i].size);
    entries[i].sizeHigh = 0;
    entries[i].name = found_[i].name.c_str();
  }
  return S_OK;
}

HRESULT CObjFtp::Download(const char* remote, const char* local) {
  if (!remote || !local) return E_FAIL;
  if (!ConnectOnDemand()) return E_FAIL;
  std::string target = local;
  std::error_code ec;
  if (std::filesystem::is_directory(target, ec)) {
    // A folder receives the file under the remote name's last part.
    std::string name = remote;
    if (const auto sep = name.find_last_of("\\/"); sep != std::string::npos)
      name = name.substr(sep + 1);
    target = (std::filesystem::path(target) / name).string();
  }
  TemporaryFile temporary;
  if (!temporary.Ok()) return E_FAIL;
  if (!session_->DownloadTo(remote, temporary.Fd())) return E_FAIL;
  CObjZlib zlib(&AnyStreamId);
  return zlib.UncompressFile(temporary.Path().c_str(), target.c_str());
}

HRESULT CObjFtp::Upload(const char* local, const char* remote, FtpUploadForm form) {
  if (!local) return E_FAIL;
  if (!ConnectOnDemand()) return E_FAIL;
  std::string name;
  if (remote) {
    name = remote;
  } else {
    name = local;
    if (const auto sep = name.find_last_of('/'); sep != std::string::npos)
      name = name.substr(sep + 1);
  }
  if (!CFtpUtil::IsSafeName(name)) return E_FAIL;
  TemporaryFile compressed;
  std::string source = local;
  if (form == FtpUploadForm::kCompressed) {
    if (!compressed.Ok()) return E_FAIL;
    CObjZlib zlib(&AnyStreamId);
    if (HRESULT hr = zlib.CompressFile(local, compressed.Path().c_str(), nullptr, 0); FAILED(hr))
      return hr;
    source = compressed.Path();
  }
  const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return E_FAIL;
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    ::close(fd);
    return E_FAIL;
  }
  const bool sent = session_->UploadFrom(fd, static_cast<std::uint64_t>(info.st_size), name);
  ::close(fd);
  return sent ? S_OK : E_FAIL;
}

HRESULT CObjFtp::ReadRemoteFile(const char* remote, void* buffer, std::uint32_t size,
                                std::uint32_t* read) {
  if (!remote || (!buffer && size)) return E_FAIL;
  if (!ConnectOnDemand()) return E_FAIL;
  std::uint32_t got = 0;
  if (!session_->ReadFile(remote, buffer, size, got)) return E_FAIL;
  if (read) {
    *read = got;
    return S_OK;
  }
  return got == size ? S_OK : E_FAIL;
}

HRESULT CObjFtp::RenameRemoteFile(const char* oldName, const char* newName) {
  if (!oldName || !newName) return E_FAIL;
  if (!ConnectOnDemand()) return E_FAIL;
  return session_->Rename(oldName, newName) ? S_OK : E_FAIL;
}

HRESULT CObjFtp::DeleteRemoteFile(const char* name) {
  if (!name) return E_FAIL;
  if (!ConnectOnDemand()) return E_FAIL;
  return session_->Delete(name) ? S_OK : E_FAIL;
}

}  // namespace zmutil
