// The module's self-test record (instrument file 3, version 1, at most 152 bytes,
// little-endian) and its evaluation into result rows, as the self-test dialog and the
// manufacturing sequence show and count them.
//
//   4  u16 flags             bit 0 OTP failed, bit 1 serial number failed, bit 2 serial
//                            number mismatch, 0x1000 extended results, 0x4000 performance
//   6  4 x u16 pin patterns  levels read back for the four drive patterns
//   14 4 x u16 loopbacks     A/D counts (0..4095) read back from Pwm1..Pwm4
//   24 f32 signal strength   or a code: -1 A/D below minimum, -2 A/D offset, -3 fatal error
//   28 f32 limit             >= 0 expected minimum; < 0 negated expected maximum
//   32 u32 performance flags
//   36 u32 module status
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "comm/instrument_files.h"

constexpr int kSelfTestFileId = kMfcTestDataFile.id;
constexpr std::size_t kSelfTestRecordBytes = kMfcTestDataFile.bytes;

constexpr std::uint16_t kSelfTestOtpFailed = mfc_test_data::kOtpFailed;
constexpr std::uint16_t kSelfTestSerialFailed = mfc_test_data::kSerialFailed;
constexpr std::uint16_t kSelfTestSerialMismatch = mfc_test_data::kSerialMismatch;
constexpr std::uint16_t kSelfTestExtended = mfc_test_data::kExtendedResults;
constexpr std::uint16_t kSelfTestPerformance = mfc_test_data::kPerformanceResult;

struct SelfTestRow {
  bool pass = true;
  std::string test;
  std::string pin;
  std::string function;
  std::string comments;
  bool operator==(const SelfTestRow&) const = default;
};

// The result rows of a record in their fixed order: "Sig Strength", "OTP Memory",
// "Serial Flash", "Serial Number", then with the extended results "Pwm1".."Pwm4" and one
// "PIO" row per digital pin in ascending pin number. A short record reads as zeros past
// its end.
std::vector<SelfTestRow> EvaluateSelfTest(std::span<const std::uint8_t> record);

// The number of rows that did not pass.
int CountSelfTestFailures(std::span<const std::uint8_t> record);

class CQuorinFileMgr;
// Copies the record of file 3 (version 1, converted when the manager holds another one)
// into buffer[0..length), zero-filled first (length 0: 152 bytes); false when the manager
// holds no valid record of it.
bool ReadSelfTestRecord(CQuorinFileMgr& files, std::uint8_t* buffer, std::size_t length = 0);
