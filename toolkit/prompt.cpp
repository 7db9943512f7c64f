#include "toolkit/prompt.h"

#include <utility>

#include "toolkit/id_exception.h"
#include "toolkit/string_lookup.h"
#include "toolkit/ui_hooks.h"

namespace {

ServiceSlot<IPromptService>& Service() {
  static auto* slot = new ServiceSlot<IPromptService>;
  return *slot;
}

std::string CaptionText(std::uint32_t captionId) {
  std::string caption = LoadText(captionId);
  if (caption.empty() && captionId == kPromptCaptionTextId) caption = "QuorinLink";
  return caption;
}

PromptRequest MakeRequest(std::string text, std::uint32_t type, PromptOwner owner,
                          std::uint32_t textId) {
  PromptRequest request;
  request.text = std::move(text);
  request.caption = CaptionText(kPromptCaptionTextId);
  request.type = type;
  request.owner = owner;
  request.textId = textId;
  return request;
}

}  // namespace

std::shared_ptr<IPromptService> SetPromptService(std::shared_ptr<IPromptService> service) {
  return Service().Set(std::move(service));
}

int ShowPrompt(PromptRequest request) {
  auto service = Service().Get();
  if (!service) return 0;
  if (IsUiThread()) return service->Show(request);
  int result = 0;
  // UiSend never runs the call after it returned false, so the references stay valid.
  UiSend([&] { result = service->Show(request); });
  return result;
}

int MessageBoxById(std::uint32_t textId, std::uint32_t type, PromptOwner owner) {
  return ShowPrompt(MakeRequest(LoadText(textId), type, owner, textId));
}

int MessageBoxText(std::string_view text, std::uint32_t type, PromptOwner owner) {
  return ShowPrompt(MakeRequest(std::string(text), type, owner, 0));
}

int MessageBoxNarrowText(std::string_view text, std::uint32_t type, PromptOwner owner) {
  return MessageBoxText(text, type, owner);
}

int MessageBoxWithCaption(std::string_view text, std::uint32_t captionId, std::uint32_t type,
                          PromptOwner owner) {
  PromptRequest request = MakeRequest(std::string(text), type, owner, 0);
  request.caption = CaptionText(captionId);
  return ShowPrompt(std::move(request));
}

std::string ExceptionText(const std::exception& error) {
  if (auto* streaming = dynamic_cast<const StreamingException*>(&error)) {
    return streaming->Message();
  }
  if (auto* identified = dynamic_cast<const IdException*>(&error)) {
    return LoadText(identified->TextId()) + identified->FileContext();
  }
  return error.what();
}

int ShowExceptionMessage(const std::exception& error, std::uint32_t type, PromptOwner owner) {
  if (dynamic_cast<const StreamingException*>(&error) == nullptr) {
    if (auto* identified = dynamic_cast<const IdException*>(&error);
        identified && identified->FileContext().empty()) {
      return MessageBoxById(identified->TextId(), type, owner);
    }
  }
  return MessageBoxText(ExceptionText(error), type, owner);
}
