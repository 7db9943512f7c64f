// Text built in a fixed buffer without allocation, locale or stdio, so that a signal
// handler may use it. Text that does not fit is cut off; the buffer stays terminated.
#pragma once

#include <cstddef>
#include <cstdint>

template <std::size_t N>
class SignalSafeText {
  static_assert(N > 1);

 public:
  SignalSafeText() { buf_[0] = '\0'; }

  SignalSafeText& Append(const char* text) {
    if (!text) return *this;
    while (*text && len_ + 1 < N) buf_[len_++] = *text++;
    buf_[len_] = '\0';
    return *this;
  }
  SignalSafeText& Append(const char* text, std::size_t length) {
    for (std::size_t i = 0; text && i < length && len_ + 1 < N; ++i) buf_[len_++] = text[i];
    buf_[len_] = '\0';
    return *this;
  }
  SignalSafeText& AppendChar(char c) { return Append(&c, 1); }

  // Decimal, at least minDigits digits (zero-filled).
  SignalSafeText& AppendDec(std::uint64_t value, int minDigits = 1) {
    char digits[24];
    int n = 0;
    do {
      digits[n++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0 && n < 24);
    while (n < minDigits && n < 24) digits[n++] = '0';
    while (n > 0) AppendChar(digits[--n]);
    return *this;
  }
  SignalSafeText& AppendSigned(std::int64_t value) {
    if (value < 0) {
      AppendChar('-');
      return AppendDec(0 - static_cast<std::uint64_t>(value));
    }
    return AppendDec(static_cast<std::uint64_t>(value));
  }
  // Lower-case hexadecimal without prefix, at least minDigits digits.
  SignalSafeText& AppendHex(std::uint64_t value, int minDigits = 1) {
    char digits[16];
    int n = 0;
    do {
      digits[n++] = "0123456789abcdef"[value & 0xF];
      value >>= 4;
    } while (value != 0 && n < 16);
    while (n < minDigits && n < 16) digits[n++] = '0';
    while (n > 0) AppendChar(digits[--n]);
    return *this;
  }

  void Clear() {
    len_ = 0;
    buf_[0] = '\0';
  }
  const char* c_str() const { return buf_; }
  const char* data() const { return buf_; }
  std::size_t size() const { return len_; }

 private:
  char buf_[N];
  std::size_t len_ = 0;
};
