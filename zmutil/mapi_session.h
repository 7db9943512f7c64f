// CMapiSession: sending mail through the desktop's mail client (xdg-email), which opens its
// composer with the message filled in. There is no mail session on this system: logging on
// only marks the session open. Result codes are those of simple MAPI.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/hresult.h"
#include "zmutil/recipient_list.h"

namespace zmutil {

// Simple MAPI result codes.
inline constexpr std::uint32_t kMapiSuccess = 0;
inline constexpr std::uint32_t kMapiFailure = 2;
inline constexpr std::uint32_t kMapiAttachmentNotFound = 11;
inline constexpr std::uint32_t kMapiInvalidRecips = 25;
inline constexpr std::uint32_t kMapiNotSupported = 26;

struct MailMessage {
  std::vector<MailRecipient> to, cc, bcc;
  std::string subject;
  std::string body;
  std::vector<std::string> attachmentPaths;
  std::vector<std::string> attachmentTitles;
};

// The mail client's path, looked up on PATH the first time it is found and kept for the
// process; empty while there is none.
std::string MailClientPath();

// The simple MAPI code for an exit status of xdg-email.
std::uint32_t MapiCodeFromMailClientExit(int status);

class CMapiSession {
 public:
  bool IsOpen() const { return open_; }
  std::uint32_t LastCode() const { return lastCode_; }
  void Logon();
  void Logoff() { open_ = false; }

  // Starts the mail client with the message and waits for it. Recipients' display names and
  // attachment titles cannot be passed on. HRESULT of the MAPI code; the mail client's
  // absence gives HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND) and nothing is started.
  HRESULT Send(const MailMessage& message);

 private:
  bool open_ = false;
  std::uint32_t lastCode_ = kMapiSuccess;
};

}  // namespace zmutil
