// A processor fault described with the Windows exception code the support team knows
// (ACCESS_VIOLATION, INT_DIVIDE_BY_ZERO, ...) and its faulting address. Crash reports use
// the same text; a fault cannot be thrown as a C++ exception here, so nothing throws one
// from a signal handler.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

// The exception code that means what (signal, si_code) means; 0 for a signal that is not a
// processor fault (SIGABRT, a signal sent by a process).
std::uint32_t ExceptionCodeFromSignal(int signal, int code);

// The name without the "EXCEPTION_" prefix ("ACCESS_VIOLATION"), or null for another code.
const char* ExceptionCodeName(std::uint32_t code);

// "Exception <name> (0x<code, 8 digits>) at address 0x<address>." with at least 8 address
// digits and as many as a 64-bit address needs, or "Unknown exception." for an unlisted
// code. Safe in a signal handler. Returns the length written (at most size - 1).
std::size_t FormatExceptionText(char* buffer, std::size_t size, std::uint32_t code,
                                std::uint64_t address);

class CSeException : public std::exception {
 public:
  CSeException(std::uint32_t code, std::uint64_t address);

  std::uint32_t GetCode() const { return code_; }
  std::uint64_t GetAddress() const { return address_; }
  // Formatted once at construction: each exception owns its text.
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  std::uint32_t code_;
  std::uint64_t address_;
  std::string text_;
};
