// CFtpUtil: one FTP session over libcurl. The control connection is kept between
// operations; the server's current directory is followed by the session (CWD and PWD sent
// as commands), and every transfer names its file by absolute path. A failing step keeps
// its error and the server's last reply, and traces "FtpUtil: <text>".
//
// Names that reach the server (paths, file names, patterns) holding CR, LF or NUL are
// refused before anything is sent; a server name holding "/", "@", blanks or control
// characters is refused too. The password is never traced.
#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "zmutil/ftp_listing.h"

namespace zmutil {

struct FtpSessionOptions {
  std::string server;  // host, optionally ":port"
  std::string user;
  std::string password;
  std::uint16_t port = 21;
  bool passive = false;  // active mode (PORT) unless the settings ask for passive
  long timeoutSeconds = 60;
};

class CFtpUtil {
 public:
  explicit CFtpUtil(FtpSessionOptions options);
  virtual ~CFtpUtil();
  CFtpUtil(const CFtpUtil&) = delete;
  CFtpUtil& operator=(const CFtpUtil&) = delete;

  // Non-zero goes on with a transfer, 0 aborts it.
  virtual std::int32_t Progress(std::uint32_t soFar, std::uint32_t total);

  bool IsConnected() const { return connected_; }
  bool Connect();
  void Close();

  bool ChangeDirectory(const std::string& part);
  bool PrintDirectory(std::string& directory);
  bool List(std::vector<FtpListingEntry>& entries);
  // Into an open local file descriptor.
  bool DownloadTo(const std::string& remote, int localFile);
  // From an open local file descriptor, under `remote`.tmp, renamed to `remote` when done.
  bool UploadFrom(int localFile, std::uint64_t size, const std::string& remote);
  bool ReadFile(const std::string& remote, void* buffer, std::uint32_t size, std::uint32_t& read);
  bool Rename(const std::string& oldName, const std::string& newName);
  bool Delete(const std::string& name);

  std::uint32_t LastError() const { return lastError_; }
  const char* LastErrorText() const { return errorText_; }

  // True when a name may be sent to the server.
  static bool IsSafeName(const std::string& name);

  // Whether the computer reports a network connection (an interface that is up, not the
  // loopback, with an address). Tests that talk to a server on 127.0.0.1 replace it.
  static bool IsComputerOnline();
  static void SetOnlineCheck(std::function<bool()> check);

 private:
  std::string Absolute(const std::string& name) const;
  enum class UrlKind { kFile, kDirectory };
  std::string UrlOf(const std::string& absolutePath, UrlKind kind) const;
  void Prepare(const std::string& url);
  bool Perform(const char* what);
  bool RunCommands(const std::vector<std::string>& commands);
  void RecordError(CURLcode code);

  static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self);

  FtpSessionOptions options_;
  CURL* curl_ = nullptr;
  bool connected_ = false;
  std::string directory_ = "/";
  std::string lastReply_;
  std::vector<std::string> replies_;
  char curlError_[CURL_ERROR_SIZE] = {};
  std::uint32_t lastError_ = 0;
  char errorText_[1024] = {};
};

}  // namespace zmutil
