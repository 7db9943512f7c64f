#include "app/api_error.h"

#include "app/shell_text_ids.h"
#include "comm/target_data_texts.h"
#include "toolkit/prompt.h"
#include "toolkit/string_lookup.h"

std::string ApiErrorText(std::string_view operation, DWORD code) {
  const std::string text = SystemErrorText(code);
  return FormatText(LoadText(kTextApiError),
                    {operation, static_cast<long long>(code), std::string_view(text)});
}

void ShowApiError(std::string_view operation, std::string_view subject) {
  std::string text = ApiErrorText(operation, platform::GetLastError());
  if (!subject.empty()) text += "\n" + std::string(subject);
  MessageBoxWithCaption(text, kTextError, MB_OK);
}
