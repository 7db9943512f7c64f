// What a harness asserts beyond "no crash": a parser that breaks its own contract (a
// round trip that changes data, a result outside what its header promises) aborts, so that
// libFuzzer keeps the input and the replay test fails.
#pragma once

#include <span>
#include <string_view>

namespace fuzz {

[[noreturn]] void CheckFailed(const char* condition, const char* file, int line);

// Whether a view a parser handed out lies inside the bytes it was given (an empty view
// may point anywhere).
template <typename T>
bool IsWithin(std::span<const T> part, std::span<const T> whole) {
  return part.empty() ||
         (part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size());
}
inline bool IsWithin(std::string_view part, std::string_view whole) {
  return IsWithin(std::span<const char>(part), std::span<const char>(whole));
}

}  // namespace fuzz

#define FUZZ_CHECK(condition) \
  ((condition) ? static_cast<void>(0) : ::fuzz::CheckFailed(#condition, __FILE__, __LINE__))
