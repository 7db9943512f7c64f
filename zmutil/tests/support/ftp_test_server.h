// The tests' FTP server: pyftpdlib (tests/support/ftp_server.py) on 127.0.0.1 on a free
// port, with a temporary root and a command log, stopped by its process id.
#pragma once

#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

class FtpTestServer {
 public:
  static constexpr const char* kUser = "tester";
  static constexpr const char* kPassword = "s3cret-pw";

  explicit FtpTestServer(const std::string& name, std::vector<std::string> options = {});
  ~FtpTestServer();
  FtpTestServer(const FtpTestServer&) = delete;
  FtpTestServer& operator=(const FtpTestServer&) = delete;

  bool Running() const { return port_ > 0; }
  int Port() const { return port_; }
  const std::filesystem::path& Root() const { return root_; }
  // "tester:s3cret-pw@127.0.0.1:<port>"
  std::string Connection(const std::string& password = kPassword) const;
  // The commands received so far, one a line (the password hidden).
  std::string CommandLog() const;

 private:
  std::filesystem::path dir_, root_, log_;
  pid_t pid_ = -1;
  int port_ = 0;
};
