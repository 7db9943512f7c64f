// CObjEmail (object type 200): a message with recipients, subject, body and attachments,
// handed to the desktop's mail client.
#pragma once

#include "zmutil/mapi_session.h"
#include "zmutil/zm_util_objects.h"

namespace zmutil {

class CObjEmail final : public BaseObjT<IObjEmail> {
 public:
  CObjEmail() = default;
  HRESULT Logon() override;
  HRESULT Logoff() override;
  HRESULT NewMessage() override;
  HRESULT AddRecipients(const char* list, std::int32_t kind) override;
  HRESULT AddAttachment(const char* path, const char* title) override;
  HRESULT SetSubjectAndBody(const char* subject, const char* body) override;
  // The composer always opens: a silent send has no counterpart here, and the parent
  // window is not passed on.
  HRESULT Send(std::uint32_t showDialog, std::uintptr_t parentWindow) override;
  ~CObjEmail() override = default;

  const MailMessage& Message() const { return message_; }

 private:
  CMapiSession session_;
  MailMessage message_;
};

}  // namespace zmutil
