#include "zmutil/obj_email.h"

namespace zmutil {

HRESULT CObjEmail::Logon() {
  session_.Logoff();
  session_.Logon();
  return S_OK;
}

HRESULT CObjEmail::Logoff() {
  if (session_.IsOpen()) {
    session_.Logoff();
    return S_OK;
  }
  return HRESULT_FROM_WIN32(session_.LastCode());
}

HRESULT CObjEmail::NewMessage() {
  message_ = MailMessage{};
  return S_OK;
}

HRESULT CObjEmail::AddRecipients(const char* list, std::int32_t kind) {
  std::vector<MailRecipient>* target = kind == 0   ? &message_.to
                                       : kind == 1 ? &message_.cc
                                       : kind == 2 ? &message_.bcc
                                                   : nullptr;
  const auto parsed = ParseRecipientList(list ? list : "");
  if (target) target->insert(target->end(), parsed.begin(), parsed.end());
  return S_OK;
}

HRESULT CObjEmail::AddAttachment(const char* path, const char* title) {
  if (!path) return E_INVALIDARG;
  message_.attachmentPaths.emplace_back(path);
  message_.attachmentTitles.emplace_back(title ? title : path);
  return S_OK;
}

HRESULT CObjEmail::SetSubjectAndBody(const char* subject, const char* body) {
  message_.subject = subject ? subject : "";
  message_.body = body ? body : "";
  return S_OK;
}

HRESULT CObjEmail::Send(std::uint32_t, std::uintptr_t) { return session_.Send(message_); }

}  // namespace zmutil
