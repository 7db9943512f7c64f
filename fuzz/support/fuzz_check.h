// What a harness asserts beyond "no crash": a parser that breaks its own contract (a
// round trip that changes data, a result outside what its header promises) aborts, so that
// libFuzzer keeps the input and the replay test fails.
#pragma once

namespace fuzz {

[[noreturn]] void CheckFailed(const char* condition, const char* file, int line);

}  // namespace fuzz

#define FUZZ_CHECK(condition) \
  ((condition) ? static_cast<void>(0) : ::fuzz::CheckFailed(#condition, __FILE__, __LINE__))
