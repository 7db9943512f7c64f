#include "toolkit/se_exception.h"

#include <csignal>

#include "toolkit/signal_safe_text.h"

namespace {

struct CodeName {
  std::uint32_t code;
  const char* name;
};

constexpr CodeName kCodeNames[] = {
    {0x80000001u, "GUARD_PAGE"},
    {0x80000002u, "DATATYPE_MISALIGNMENT"},
    {0x80000003u, "BREAKPOINT"},
    {0x80000004u, "SINGLE_STEP"},
    {0xC0000005u, "ACCESS_VIOLATION"},
    {0xC0000006u, "IN_PAGE_ERROR"},
    {0xC0000008u, "INVALID_HANDLE"},
    {0xC000001Du, "ILLEGAL_INSTRUCTION"},
    {0xC0000025u, "NONCONTINUABLE_EXCEPTION"},
    {0xC0000026u, "INVALID_DISPOSITION"},
    {0xC000008Cu, "ARRAY_BOUNDS_EXCEEDED"},
    {0xC000008Du, "FLT_DENORMAL_OPERAND"},
    {0xC000008Eu, "FLT_DIVIDE_BY_ZERO"},
    {0xC000008Fu, "FLT_INEXACT_RESULT"},
    {0xC0000090u, "FLT_INVALID_OPERATION"},
    {0xC0000091u, "FLT_OVERFLOW"},
    {0xC0000092u, "FLT_STACK_CHECK"},
    {0xC0000093u, "FLT_UNDERFLOW"},
    {0xC0000094u, "INT_DIVIDE_BY_ZERO"},
    {0xC0000095u, "INT_OVERFLOW"},
    {0xC0000096u, "PRIV_INSTRUCTION"},
    {0xC00000FDu, "STACK_OVERFLOW"},
};

}  // namespace

std::uint32_t ExceptionCodeFromSignal(int signal, int code) {
  if (code <= 0) return 0;  // sent by a process (SI_USER, SI_TKILL, ...), not a fault
  switch (signal) {
    case SIGSEGV: return 0xC0000005u;
    case SIGBUS: return code == BUS_ADRALN ? 0x80000002u : 0xC0000006u;
    case SIGILL: return code == ILL_PRVOPC || code == ILL_PRVREG ? 0xC0000096u : 0xC000001Du;
    case SIGFPE:
      switch (code) {
        case FPE_INTDIV: return 0xC0000094u;
        case FPE_INTOVF: return 0xC0000095u;
        case FPE_FLTDIV: return 0xC000008Eu;
        case FPE_FLTOVF: return 0xC0000091u;
        case FPE_FLTUND: return 0xC0000093u;
        case FPE_FLTRES: return 0xC000008Fu;
        case FPE_FLTSUB: return 0xC000008Cu;
        default: return 0xC0000090u;
      }
    case SIGTRAP: return 0x80000003u;
    default: return 0;
  }
}

const char* ExceptionCodeName(std::uint32_t code) {
  for (const CodeName& entry : kCodeNames)
    if (entry.code == code) return entry.name;
  return nullptr;
}

std::size_t FormatExceptionText(char* buffer, std::size_t size, std::uint32_t code,
                                std::uint64_t address) {
  if (!buffer || size == 0) return 0;
  SignalSafeText<160> text;
  if (const char* name = ExceptionCodeName(code)) {
    text.Append("Exception ").Append(name).Append(" (0x").AppendHex(code, 8);
    text.Append(") at address 0x").AppendHex(address, 8).Append(".");
  } else {
    text.Append("Unknown exception.");
  }
  std::size_t n = text.size() < size ? text.size() : size - 1;
  for (std::size_t i = 0; i < n; ++i) buffer[i] = text.data()[i];
  buffer[n] = '\0';
  return n;
}

CSeException::CSeException(std::uint32_t code, std::uint64_t address)
    : code_(code), address_(address) {
  char buf[160];
  text_.assign(buf, FormatExceptionText(buf, sizeof buf, code, address));
}
