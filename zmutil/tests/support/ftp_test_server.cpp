#include "support/ftp_test_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "platform/tests/support/spawned_program.h"

extern char** environ;

FtpTestServer::FtpTestServer(const std::string& name, std::vector<std::string> options) {
  dir_ = std::filesystem::path(::testing::TempDir()) /
         ("ftp_" + name + "_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir_);
  root_ = dir_ / "root";
  log_ = dir_ / "commands.log";
  std::filesystem::create_directories(root_);
  std::ofstream(log_).flush();
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  const std::string serverLog = (dir_ / "server.txt").string();
  posix_spawn_file_actions_addopen(&actions, 2, serverLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  std::vector<std::string> args{"/usr/bin/python3", QUORIN_ZMUTIL_TEST_SUPPORT "/ftp_server.py",
                                root_.string(), log_.string()};
  args.insert(args.end(), options.begin(), options.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  if (spawned != 0) {
    pid_ = -1;
    ::close(pipeFds[0]);
    return;
  }
  // The ready line names the port.
  std::string line;
  pollfd p{pipeFds[0], POLLIN, 0};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    if (::poll(&p, 1, 100) <= 0) continue;
    char buf[64];
    const ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
    if (n <= 0) break;
    line.append(buf, static_cast<std::size_t>(n));
  }
  ::close(pipeFds[0]);
  if (line.rfind("PORT ", 0) == 0) port_ = std::atoi(line.c_str() + 5);
}

FtpTestServer::~FtpTestServer() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    // A server that does not end within seconds is killed: a test must not hang on it.
    int status = 0;
    test_support::WaitOrKill(pid_, std::chrono::seconds(5), &status);
  }
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

std::string FtpTestServer::Connection(const std::string& password) const {
  return std::string(kUser) + ":" + password + "@127.0.0.1:" + std::to_string(port_);
}

std::string FtpTestServer::CommandLog() const {
  std::ifstream in(log_);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}
