// The module's self test as the self-test dialog and the manufacturing sequence run it:
// the command that makes the module test itself and rebuild its record (file 3), and the
// read of that record back into the instrument data object. Runs on the caller's thread
// and waits for the instrument.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "tools/self_test_record.h"

class CTargetDataMgr;

using SelfTestBytes = std::array<std::uint8_t, kSelfTestRecordBytes>;

// Runs the self test (0x6572) and reads file 3 again (0x6601, up to five tries 100 ms
// apart); true once the new record is in.
bool RunModuleSelfTest(CTargetDataMgr& target);
// The record as the data object holds it; nothing when it holds no readable one.
std::optional<SelfTestBytes> ReadModuleSelfTest(CTargetDataMgr& target);
// Runs the self test when the data object holds no record with the extended results yet.
void EnsureModuleSelfTest(CTargetDataMgr& target);
// The failures of the module's record (made first when missing); -1 when it cannot be read.
int CountModuleFailures(CTargetDataMgr& target);
