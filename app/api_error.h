// Reports a failed system call to the operator: "<operation> failed with error <code>:
// <system text>" under the caption "Error".
#pragma once

#include <string>
#include <string_view>

#include "platform/hresult.h"

using platform::SystemErrorText;

// String 18000 "%s failed with error %d: %s" filled with the operation, the code and its
// system text.
std::string ApiErrorText(std::string_view operation, DWORD code);

// Shows ApiErrorText for the calling thread's last error (platform::GetLastError) in a box
// without owner, caption string 18075, MB_OK; a `subject` (the file the call was about) is
// named on a line of its own after it.
void ShowApiError(std::string_view operation, std::string_view subject = {});
