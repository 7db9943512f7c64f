/*
 * Settles the message text while the exception is built, so what() only returns a stored pointer
 * and cannot throw.
 */
#include "comm/hresult_error.h"

#include <cstdio>

namespace {

std::string HResultText(HRESULT hr) {
  switch (hr) {
    case E_FAIL: return "Unspecified error";
    case E_INVALIDARG: return "The parameter is incorrect.";
    case E_OUTOFMEMORY:
      return "Not enough memory resources are available to complete this operation.";
    case E_ABORT: return "Operation aborted";
    case E_UNEXPECTED: return "Catastrophic failure";
    default: break;
  }
  char text[32];
  // Always eight hex digits, so 17 of the 32 bytes with the terminator: 0x80070005 gives "Error
  // 0x80070005".
  std::snprintf(text, sizeof text, "Error 0x%08X", static_cast<unsigned>(hr));
  return text;
}

}  // namespace

HResultError::HResultError(HRESULT hr, std::string detail)
    : hr_(hr), what_(detail.empty() ? HResultText(hr) : std::move(detail)) {}
