#include "app/api_error.h"

#include "app/shell_text_ids.h"
#include "comm/target_data_texts.h"
#include "toolkit/prompt.h"
#include "toolkit/string_lookup.h"

namespace {

struct ErrorDescription {
  DWORD code;
  const char* text;
};

// The codes the program's own calls report (platform::Win32FromErrno and the loaders).
constexpr ErrorDescription kDescriptions[] = {
    {ERROR_SUCCESS, "The operation completed successfully."},
    {ERROR_INVALID_FUNCTION, "Incorrect function."},
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified."},
    {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified."},
    {ERROR_TOO_MANY_OPEN_FILES, "The system cannot open the file."},
    {ERROR_ACCESS_DENIED, "Access is denied."},
    {ERROR_INVALID_HANDLE, "The handle is invalid."},
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough memory resources are available to process this command."},
    {ERROR_BAD_FORMAT, "An attempt was made to load a program with an incorrect format."},
    {ERROR_INVALID_DATA, "The data is invalid."},
    {ERROR_OUTOFMEMORY, "Not enough storage is available to complete this operation."},
    {ERROR_READ_FAULT, "The system cannot read from the specified device."},
    {ERROR_GEN_FAILURE, "A device attached to the system is not functioning."},
    {ERROR_SHARING_VIOLATION,
     "The process cannot access the file because it is being used by another process."},
    {ERROR_NOT_SUPPORTED, "The request is not supported."},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect."},
    {ERROR_INVALID_NAME, "The filename, directory name, or volume label syntax is incorrect."},
    {ERROR_MOD_NOT_FOUND, "The specified module could not be found."},
    {ERROR_BAD_EXE_FORMAT, "The file is not a valid resource library."},
    {ERROR_FILENAME_EXCED_RANGE, "The filename or extension is too long."},
    {ERROR_DIRECTORY, "The directory name is invalid."},
};

}  // namespace

std::string SystemErrorText(DWORD code) {
  for (const ErrorDescription& description : kDescriptions)
    if (description.code == code) return description.text;
  return "Unknown error " + std::to_string(code) + ".";
}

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
