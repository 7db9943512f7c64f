/*
 * Forks a child that runs the body, sends the result back as one byte through a pipe and then
 * sleeps, so that what it holds stays held.
 */
#include "support/child_process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace platform_test {

HoldingChild::HoldingChild(const std::function<bool()>& body) {
  int fds[2];
  if (::pipe(fds) != 0) return;
  pid_ = ::fork();
  if (pid_ == 0) {
    ::close(fds[0]);
    char answer = body() ? 1 : 0;
    (void)!::write(fds[1], &answer, 1);
    for (;;) ::pause();
  }
  ::close(fds[1]);
  char answer = 0;
  ssize_t n;
  // The parent's write end is closed by now, so a child that dies early makes this read return 0
  // instead of blocking.
  do n = ::read(fds[0], &answer, 1);
  while (n < 0 && errno == EINTR);
  ready_ = pid_ > 0 && n == 1 && answer == 1;
  ::close(fds[0]);
}

void HoldingChild::Kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  int status;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  // Makes a second Kill(), such as the destructor's, do nothing.
  pid_ = -1;
}

}  // namespace platform_test
