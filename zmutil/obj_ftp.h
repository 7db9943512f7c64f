// CObjFtp (object type 201): files to and from one FTP server, plain or in the compressed
// format, uploads going up under "<name>.tmp" and taking their name once complete.
//
// Nothing of a server is built in: SetServer gives the server, user and password, or, with
// a null text, the settings under HKEY_CURRENT_USER\Software\Lumaric\ZmUtil\Ftp ("Server",
// "User", "Password" texts; "Port", "Passive", "TimeoutSeconds" DWORDs). A server text may
// end in ":<port>"; the port is 21 otherwise.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "zmutil/ftp_util.h"
#include "zmutil/zm_util_objects.h"

namespace zmutil {

inline constexpr const char* kFtpSettingsKey = "Software\\Lumaric\\ZmUtil\\Ftp";

// The session that hands transfer progress to the caller's callback.
class CMyFtpUtil final : public CFtpUtil {
 public:
  CMyFtpUtil(FtpSessionOptions options, IObjFtpProgress* callback);
  ~CMyFtpUtil() override;
  std::int32_t Progress(std::uint32_t soFar, std::uint32_t total) override;

 private:
  IObjFtpProgress* callback_;
};

class CObjFtp final : public BaseObjT<IObjFtp> {
 public:
  CObjFtp();
  HRESULT IsOnline() override;
  HRESULT SetServer(const char* connection, IObjFtpProgress* progress) override;
  HRESULT SetCurrentDirectory(const char* path) override;
  HRESULT GetCurrentDirectory(const char** path) override;
  HRESULT FindFiles(FtpFileEntry* entries, std::uint32_t* count, const char* pattern) override;
  HRESULT Download(const char* remote, const char* local) override;
  HRESULT Upload(const char* local, const char* remote, FtpUploadForm form) override;
  HRESULT ReadRemoteFile(const char* remote, void* buffer, std::uint32_t size,
                         std::uint32_t* read) override;
  HRESULT RenameRemoteFile(const char* oldName, const char* newName) override;
  HRESULT DeleteRemoteFile(const char* name) override;
  ~CObjFtp() override;

  const std::string& Server() const { return server_; }
  const std::string& User() const { return user_; }
  // The last error text of the session (empty without one).
  std::string LastErrorText() const;

 private:
  void LoadDefaults();
  bool ConnectOnDemand();

  std::shared_ptr<CFtpUtil> session_;
  std::string server_, user_, password_;
  std::string directory_;
  std::vector<FtpListingEntry> found_;
  IObjFtpProgress* progress_ = nullptr;
};

}  // namespace zmutil
