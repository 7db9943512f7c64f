#include "zmutil/ftp_util.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

#include "zmutil/zm_trace.h"

namespace zmutil {

namespace {

constexpr std::size_t kChunk = 4096;
constexpr std::size_t kMaxListingBytes = 64u << 20;

std::once_flag g_curlInit;
std::mutex g_onlineLock;
std::function<bool()> g_onlineCheck;

bool DefaultOnlineCheck() {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return false;
  bool online = false;
  for (ifaddrs* a = list; a && !online; a = a->ifa_next) {
    if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK)) continue;
    if (!(a->ifa_flags & IFF_UP) || !(a->ifa_flags & IFF_RUNNING)) continue;
    online = a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6;
  }
  ::freeifaddrs(list);
  return online;
}

std::string EncodeSegment(std::string_view segment) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : segment) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

bool IsServerSideFailure(CURLcode code) {
  switch (code) {
    case CURLE_QUOTE_ERROR:
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_LOGIN_DENIED:
    case CURLE_UPLOAD_FAILED:
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_WEIRD_PASS_REPLY:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_FTP_COULDNT_SET_TYPE:
    case CURLE_FTP_COULDNT_RETR_FILE:
    case CURLE_FTP_PORT_FAILED:
    case CURLE_FTP_COULDNT_USE_REST:
    case CURLE_FTP_PRET_FAILED:
    case CURLE_FTP_BAD_FILE_LIST:
    case CURLE_PARTIAL_FILE: return true;
    default: return false;
  }
}

// The path of a 257 reply ("257 "/a/b" is the current directory"), quotes doubled inside.
bool ParsePwdReply(const std::string& reply, std::string& path) {
  if (reply.compare(0, 3, "257") != 0) return false;
  const auto open = reply.find('"');
  if (open == std::string::npos) return false;
  std::string result;
  for (std::size_t i = open + 1; i < reply.size(); ++i) {
    if (reply[i] == '"') {
      if (i + 1 < reply.size() && reply[i + 1] == '"') {
        result += '"';
        ++i;
        continue;
      }
      path = result;
      return !path.empty();
    }
    result += reply[i];
  }
  return false;
}

}  // namespace

CFtpUtil::CFtpUtil(FtpSessionOptions options) : options_(std::move(options)) {
  std::call_once(g_curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CFtpUtil::~CFtpUtil() { Close(); }

std::int32_t CFtpUtil::Progress(std::uint32_t, std::uint32_t) { return 1; }

bool CFtpUtil::IsSafeName(const std::string& name) {
  return name.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
}

bool CFtpUtil::IsComputerOnline() {
  std::lock_guard lock(g_onlineLock);
  return g_onlineCheck ? g_onlineCheck() : DefaultOnlineCheck();
}

void CFtpUtil::SetOnlineCheck(std::function<bool()> check) {
  std::lock_guard lock(g_onlineLock);
  g_onlineCheck = std::move(check);
}

void CFtpUtil::Close() {
  if (curl_) curl_easy_cleanup(curl_);
  curl_ = nullptr;
  connected_ = false;
}

std::string CFtpUtil::Absolute(const std::string& name) const {
  std::string path = name;
  std::replace(path.begin(), path.end(), '\\', '/');
  if (!path.empty() && path.front() == '/') return path;
  std::string base = directory_;
  if (base.empty() || base.back() != '/') base += '/';
  return base + path;
}

std::string CFtpUtil::UrlOf(const std::string& absolutePath, UrlKind kind) const {
  // "%2F" first makes the path absolute on the server, whatever the login folder is.
  std::string path = "/%2F";
  std::size_t start = 1;
  while (start <= absolutePath.size()) {
    std::size_t end = absolutePath.find('/', start);
    if (end == std::string::npos) end = absolutePath.size();
    if (end > start) {
      if (path.back() != 'F' || path.size() != 4) path += '/';
      path += EncodeSegment(std::string_view(absolutePath).substr(start, end - start));
    }
    start = end + 1;
  }
  if (kind == UrlKind::kDirectory) path += '/';
  std::string url;
  CURLU* u = curl_url();
  if (!u) return url;
  char* text = nullptr;
  const std::string port = std::to_string(options_.port);
  if (curl_url_set(u, CURLUPART_SCHEME, "ftp", 0) == CURLUE_OK &&
      curl_url_set(u, CURLUPART_HOST, options_.server.c_str(), 0) == CURLUE_OK &&
      curl_url_set(u, CURLUPART_PORT, port.c_str(), 0) == CURLUE_OK &&
      curl_url_set(u, CURLUPART_PATH, path.c_str(), 0) == CURLUE_OK &&
      curl_url_get(u, CURLUPART_URL, &text, 0) == CURLUE_OK) {
    url = text;
  }
  curl_free(text);
  curl_url_cleanup(u);
  return url;
}

std::size_t CFtpUtil::OnHeader(char* data, std::size_t size, std::size_t count, void* self) {
  auto* session = static_cast<CFtpUtil*>(self);
  std::string line(data, size * count);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  if (!line.empty()) {
    session->lastReply_ = line;
    if (session->replies_.size() < 256) session->replies_.push_back(line);
  }
  return size * count;
}

void CFtpUtil::Prepare(const std::string& url) {
  curl_easy_reset(curl_);  // keeps the open control connection
  curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, "ftp");
  curl_easy_setopt(curl_, CURLOPT_USERNAME, options_.user.c_str());
  curl_easy_setopt(curl_, CURLOPT_PASSWORD, options_.password.c_str());
  curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
  if (!options_.passive) curl_easy_setopt(curl_, CURLOPT_FTPPORT, "-");
  curl_easy_setopt(curl_, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
  curl_easy_setopt(curl_, CURLOPT_PATH_AS_IS, 1L);
  curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT, options_.timeoutSeconds);
  curl_easy_setopt(curl_, CURLOPT_SERVER_RESPONSE_TIMEOUT, options_.timeoutSeconds);
  curl_easy_setopt(curl_, CURLOPT_ACCEPTTIMEOUT_MS, options_.timeoutSeconds * 1000);
  curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_TIME, options_.timeoutSeconds);
  curl_easy_setopt(curl_, CURLOPT_BUFFERSIZE, static_cast<long>(kChunk));
  curl_easy_setopt(curl_, CURLOPT_HEADERFUNCTION, &CFtpUtil::OnHeader);
  curl_easy_setopt(curl_, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(curl_, CURLOPT_ERRORBUFFER, curlError_);
  curlError_[0] = '\0';
  replies_.clear();
}

bool CFtpUtil::Perform(const char*) {
  const CURLcode code = curl_easy_perform(curl_);
  if (code == CURLE_OK) return true;
  RecordError(code);
  return false;
}

void CFtpUtil::RecordError(CURLcode code) {
  lastError_ = static_cast<std::uint32_t>(code);
  std::string text;
  if (IsServerSideFailure(code) && !lastReply_.empty()) {
    text = lastReply_;
  } else if (curlError_[0]) {
    text = curlError_;
  } else if (const char* message = curl_easy_strerror(code); message && *message) {
    text = message;
  } else {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "Error = %d, 0x%x", static_cast<int>(code),
                  static_cast<unsigned>(code));
    text = buffer;
  }
  text = text.substr(0, sizeof errorText_ - 1);
  std::memcpy(errorText_, text.c_str(), text.size() + 1);
  TraceError("FtpUtil: " + text + "\n");
}

bool CFtpUtil::Connect() {
  if (!IsComputerOnline()) {
    TraceError("This computer does not appear to be online\n");
    return false;
  }
  Close();
  const bool serverOk =
      !options_.server.empty() &&
      std::none_of(options_.server.begin(), options_.server.end(), [](unsigned char c) {
        return c <= 0x20 || c == 0x7F || c == '/' || c == '@' || c == '\\';
      });
  if (!serverOk || !IsSafeName(options_.user) || !IsSafeName(options_.password)) {
    lastError_ = static_cast<std::uint32_t>(CURLE_URL_MALFORMAT);
    std::snprintf(errorText_, sizeof errorText_, "No usable FTP server name or user");
    TraceError(std::string("FtpUtil: ") + errorText_ + "\n");
    return false;
  }
  curl_ = curl_easy_init();
  if (!curl_) return false;
  Prepare(UrlOf("/", UrlKind::kDirectory));
  curl_easy_setopt(curl_, CURLOPT_NOBODY, 1L);
  if (!Perform("connect")) {
    Close();
    return false;
  }
  char* entry = nullptr;
  if (curl_easy_getinfo(curl_, CURLINFO_FTP_ENTRY_PATH, &entry) == CURLE_OK && entry &&
      *entry == '/')
    directory_ = entry;
  connected_ = true;
  return true;
}

bool CFtpUtil::RunCommands(const std::vector<std::string>& commands) {
  for (const std::string& c : commands)
    if (!IsSafeName(c)) return false;
  curl_slist* list = nullptr;
  for (const std::string& c : commands) list = curl_slist_append(list, c.c_str());
  Prepare(UrlOf("/", UrlKind::kDirectory));
  curl_easy_setopt(curl_, CURLOPT_NOBODY, 1L);
  curl_easy_setopt(curl_, CURLOPT_QUOTE, list);
  const bool ok = Perform("commands");
  curl_easy_setopt(curl_, CURLOPT_QUOTE, nullptr);
  curl_slist_free_all(list);
  return ok;
}

bool CFtpUtil::ChangeDirectory(const std::string& part) {
  if (!IsSafeName(part)) return false;
  if (!RunCommands({"CWD " + directory_, "CWD " + part, "PWD"})) return false;
  std::string now;
  for (auto it = replies_.rbegin(); it != replies_.rend(); ++it)
    if (ParsePwdReply(*it, now)) {
      directory_ = now;
      return true;
    }
  return false;
}

bool CFtpUtil::PrintDirectory(std::string& directory) {
  if (!RunCommands({"CWD " + directory_, "PWD"})) return false;
  for (auto it = replies_.rbegin(); it != replies_.rend(); ++it)
    if (ParsePwdReply(*it, directory)) {
      directory_ = directory;
      return true;
    }
  return false;
}

namespace {
struct TextSink {
  std::string text;
  bool tooLong = false;
};
std::size_t CollectText(char* data, std::size_t size, std::size_t count, void* user) {
  auto* sink = static_cast<TextSink*>(user);
  const std::size_t n = size * count;
  if (sink->text.size() + n > kMaxListingBytes) {
    sink->tooLong = true;
    return 0;
  }
  sink->text.append(data, n);
  return n;
}
}  // namespace

bool CFtpUtil::List(std::vector<FtpListingEntry>& entries) {
  TextSink sink;
  Prepare(UrlOf(directory_, UrlKind::kDirectory));
  curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &CollectText);
  curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &sink);
  if (!Perform("list")) return false;
  entries = ParseFtpListing(sink.text, static_cast<std::int64_t>(std::time(nullptr)));
  return true;
}

namespace {
struct DownloadState {
  CFtpUtil* session;
  int file;
  std::uint64_t received = 0;
  std::uint32_t total = 0;
  bool localFailed = false;
};
std::size_t WriteDownload(char* data, std::size_t size, std::size_t count, void* user) {
  auto* state = static_cast<DownloadState*>(user);
  const std::size_t n = size * count;
  if (!state->session->Progress(static_cast<std::uint32_t>(state->received), state->total))
    return 0;
  std::size_t put = 0;
  while (put < n) {
    ssize_t w = ::write(state->file, data + put, n - put);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      state->localFailed = true;  // a full disk must not look like a complete download
      return 0;
    }
    put += static_cast<std::size_t>(w);
  }
  state->received += n;
  return n;
}
}  // namespace

bool CFtpUtil::DownloadTo(const std::string& remote, int localFile) {
  if (!IsSafeName(remote)) return false;
  const std::string url = UrlOf(Absolute(remote), UrlKind::kFile);
  Prepare(url);
  curl_easy_setopt(curl_, CURLOPT_NOBODY, 1L);
  if (!Perform("size")) return false;
  curl_off_t length = 0;
  curl_easy_getinfo(curl_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  DownloadState state{this, localFile};
  state.total = length > 0 ? static_cast<std::uint32_t>(length) : 0;
  Prepare(url);
  curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &WriteDownload);
  curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &state);
  if (!Perform("download")) return false;
  // The last question comes once the data has ended, as before every read.
  if (!Progress(static_cast<std::uint32_t>(state.received), state.total)) {
    RecordError(CURLE_ABORTED_BY_CALLBACK);
    return false;
  }
  return true;
}

namespace {
struct UploadState {
  CFtpUtil* session;
  int file;
  std::uint64_t sent = 0;
  std::uint32_t total = 0;
  bool readFailed = false;
};
std::size_t ReadUpload(char* data, std::size_t size, std::size_t count, void* user) {
  auto* state = static_cast<UploadState*>(user);
  const std::size_t want = std::min(size * count, kChunk);
  ssize_t n = 0;
  do {
    n = ::read(state->file, data, want);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    // A read error is not the end of the file: the upload fails instead of publishing a
    // truncated file.
    state->readFailed = true;
    return CURL_READFUNC_ABORT;
  }
  if (n == 0) return 0;
  if (!state->session->Progress(static_cast<std::uint32_t>(state->sent), state->total))
    return CURL_READFUNC_ABORT;
  state->sent += static_cast<std::uint64_t>(n);
  return static_cast<std::size_t>(n);
}
}  // namespace

bool CFtpUtil::UploadFrom(int localFile, std::uint64_t size, const std::string& remote) {
  if (!IsSafeName(remote)) return false;
  const std::string target = Absolute(remote);
  const std::string temporary = target + ".tmp";
  UploadState state{this, localFile};
  state.total = static_cast<std::uint32_t>(size);
  Prepare(UrlOf(temporary, UrlKind::kFile));
  curl_easy_setopt(curl_, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(curl_, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
  curl_easy_setopt(curl_, CURLOPT_READFUNCTION, &ReadUpload);
  curl_easy_setopt(curl_, CURLOPT_READDATA, &state);
  if (!Perform("upload")) {
    // The partial file goes; the error of the upload is what the caller learns.
    const std::uint32_t error = lastError_;
    char text[sizeof errorText_];
    std::memcpy(text, errorText_, sizeof text);
    RunCommands({"DELE " + temporary});
    lastError_ = error;
    std::memcpy(errorText_, text, sizeof text);
    return false;
  }
  // Servers that refuse RNTO onto an existing file need the old one gone first.
  return RunCommands({"*DELE " + target, "RNFR " + temporary, "RNTO " + target});
}

namespace {
struct BufferSink {
  char* buffer;
  std::uint32_t size;
  std::uint32_t used = 0;
};
std::size_t CopyIntoBuffer(char* data, std::size_t size, std::size_t count, void* user) {
  auto* sink = static_cast<BufferSink*>(user);
  const std::size_t n = size * count;
  const std::size_t take = std::min<std::size_t>(n, sink->size - sink->used);
  std::memcpy(sink->buffer + sink->used, data, take);
  sink->used += static_cast<std::uint32_t>(take);
  return take == n ? n : 0;  // a full buffer ends the transfer
}
}  // namespace

bool CFtpUtil::ReadFile(const std::string& remote, void* buffer, std::uint32_t size,
                        std::uint32_t& read) {
  read = 0;
  if (!IsSafeName(remote)) return false;
  BufferSink sink{static_cast<char*>(buffer), size};
  Prepare(UrlOf(Absolute(remote), UrlKind::kFile));
  curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &CopyIntoBuffer);
  curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &sink);
  const CURLcode code = curl_easy_perform(curl_);
  read = sink.used;
  if (code == CURLE_OK || (code == CURLE_WRITE_ERROR && sink.used == size)) {
    if (code != CURLE_OK) Close();  // the aborted transfer leaves the connection unusable
    return true;
  }
  RecordError(code);
  return false;
}

bool CFtpUtil::Rename(const std::string& oldName, const std::string& newName) {
  if (!IsSafeName(oldName) || !IsSafeName(newName)) return false;
  return RunCommands({"RNFR " + Absolute(oldName), "RNTO " + Absolute(newName)});
}

bool CFtpUtil::Delete(const std::string& name) {
  if (!IsSafeName(name)) return false;
  return RunCommands({"DELE " + Absolute(name)});
}

}  // namespace zmutil
