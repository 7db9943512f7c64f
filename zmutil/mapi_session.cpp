#include "zmutil/mapi_session.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>

extern char** environ;

namespace zmutil {

namespace {

std::mutex g_clientLock;
std::string g_clientPath;

bool HasControlCharacter(const std::string& text) {
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

// An address reaches the mail client as an argument of its own: one that looks like an
// option, or that holds line breaks or other control characters, is refused.
bool IsAcceptableAddress(const std::string& address) {
  return !address.empty() && address.front() != '-' && !HasControlCharacter(address);
}

}  // namespace

std::string MailClientPath() {
  std::lock_guard lock(g_clientLock);
  if (!g_clientPath.empty()) return g_clientPath;
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "";
  while (!rest.empty()) {
    const auto colon = rest.find(':');
    const std::string_view folder = rest.substr(0, colon);
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    if (folder.empty()) continue;  // never the current folder
    const std::filesystem::path candidate = std::filesystem::path(folder) / "xdg-email";
    if (candidate.is_absolute() && ::access(candidate.c_str(), X_OK) == 0) {
      g_clientPath = candidate.string();
      break;
    }
  }
  return g_clientPath;
}

std::uint32_t MapiCodeFromMailClientExit(int status) {
  switch (status) {
    case 0: return kMapiSuccess;
    case 2: return kMapiAttachmentNotFound;  // a file does not exist
    case 3: return kMapiNotSupported;        // no mail client found
    default: return kMapiFailure;            // syntax error, action failed, no permission
  }
}

void CMapiSession::Logon() {
  open_ = true;
  lastCode_ = kMapiSuccess;
}

HRESULT CMapiSession::Send(const MailMessage& message) {
  const std::string client = MailClientPath();
  if (client.empty()) return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);

  auto fail = [this](std::uint32_t code) {
    lastCode_ = code;
    return HRESULT_FROM_WIN32(code);
  };
  std::vector<std::string> args{client, "--utf8"};
  for (const auto* list : {&message.to, &message.cc, &message.bcc})
    for (const MailRecipient& r : *list)
      if (!IsAcceptableAddress(r.address)) return fail(kMapiInvalidRecips);
  for (const MailRecipient& r : message.cc) args.insert(args.end(), {"--cc", r.address});
  for (const MailRecipient& r : message.bcc) args.insert(args.end(), {"--bcc", r.address});
  if (!message.subject.empty()) args.insert(args.end(), {"--subject", message.subject});
  if (!message.body.empty()) args.insert(args.end(), {"--body", message.body});
  for (const std::string& path : message.attachmentPaths) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    if (ec || !std::filesystem::is_regular_file(absolute, ec)) return fail(kMapiAttachmentNotFound);
    args.insert(args.end(), {"--attach", absolute.string()});
  }
  for (const MailRecipient& r : message.to) args.push_back(r.address);

  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (::posix_spawn(&pid, client.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
    return fail(kMapiFailure);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return fail(kMapiFailure);
  }
  const std::uint32_t code =
      WIFEXITED(status) ? MapiCodeFromMailClientExit(WEXITSTATUS(status)) : kMapiFailure;
  if (code == kMapiSuccess) return S_OK;
  return fail(code);
}

}  // namespace zmutil
