/*
 * Puts a text, the shared caption and the caller's type and owner into one prompt request and
 * returns ShowPrompt's result; it also words caught exceptions and builds paths in the program
 * folder.
 */
#include "plugins/fixed/fixed_messages.h"

#include "platform/paths.h"
#include "plugins/fixed/fixed_strings.h"
#include "toolkit/id_exception.h"
#include "toolkit/translated_strings.h"

namespace {

int Show(std::string text, std::uint32_t type, PromptOwner owner, std::uint32_t textId) {
  PromptRequest request;
  request.text = std::move(text);
  request.caption = GetTranslatedString(fixed_text::kMessageCaption);
  request.type = type;
  request.owner = owner;
  request.textId = textId;
  return ShowPrompt(std::move(request));
}

}  // namespace

int ShowMessage(std::uint32_t id, std::uint32_t type, PromptOwner owner) {
  return Show(GetTranslatedString(id), type, owner, id);
}

int ShowTextMessage(std::string_view text, std::uint32_t type, PromptOwner owner) {
  // Text id 0 accompanies a text that was not fetched by id.
  return Show(std::string(text), type, owner, 0);
}

std::string FixedExceptionText(const std::exception& error) {
  // Tested first, so a StreamingException that is also an IdException still shows its composed
  // text.
  if (dynamic_cast<const StreamingException*>(&error) == nullptr) {
    if (auto* identified = dynamic_cast<const IdException*>(&error))
      return GetTranslatedString(identified->TextId());
  }
  return ExceptionText(error);
}

std::filesystem::path ExePath(const char* name) {
  const std::filesystem::path folder = platform::ProgramDir();
  return name ? folder / name : folder;
}
