// The instrument's serial protocol as both ends speak it: the program (scan items, worker)
// and the instrument simulator share these numbers, so the two can never drift apart.
//
// Frames are Modbus RTU: address, function, ..., CRC-16 low byte first. Besides the standard
// register functions the instrument has two functions of its own, each followed by a
// sub-command byte; the program names the pair as one 16-bit command word (function in the
// high byte, sub-command in the low byte).
//
//   offset  function 0x65 (short)       function 0x66 (long)
//   0       address                     address
//   1       0x65                        0x66
//   2       sub-command                 sub-command
//   3       data length, 8-bit          reserved, 0 (not examined in replies)
//   4       data                        data length, 16-bit little-endian
//   6                                   data
//
// Replies have the same layout. All numbers inside the data are little-endian (the Modbus
// register frames are big-endian).
#pragma once

#include <cstddef>
#include <cstdint>

namespace quorin {

// --- addresses -------------------------------------------------------------------------
constexpr std::uint8_t kBroadcastAddress = 0;      // acted on, never answered
constexpr std::uint16_t kConfiguredAddress = 127;  // "use the setting ComPortAddress"
constexpr std::uint8_t kMaxUnitAddress = 126;

// --- function codes --------------------------------------------------------------------
constexpr std::uint8_t kFnReadDiscreteInputs = 0x02;
constexpr std::uint8_t kFnReadHoldingRegisters = 0x03;
constexpr std::uint8_t kFnReadInputRegisters = 0x04;
constexpr std::uint8_t kFnWriteSingleCoil = 0x05;
constexpr std::uint8_t kFnWriteSingleRegister = 0x06;
constexpr std::uint8_t kFnShort = 0x65;       // 8-bit data length
constexpr std::uint8_t kFnLong = 0x66;        // 16-bit data length
constexpr std::uint8_t kExceptionBit = 0x80;  // set in a reply's function (or sub-command)

constexpr std::uint16_t kCoilOn = 0xFF00;
constexpr std::uint16_t kCoilOff = 0x0000;

// --- sub-commands ----------------------------------------------------------------------
constexpr std::uint8_t kSubReadFile = 0x01;
constexpr std::uint8_t kSubWriteFile = 0x02;
constexpr std::uint8_t kSubReadDirectory = 0x03;
constexpr std::uint8_t kSubEraseFlash = 0x04;
constexpr std::uint8_t kSubResetTotalizerCommit = 0x0A;  // second step of a totalizer reset
constexpr std::uint8_t kSubReadKeyedBlock = 0x0F;
constexpr std::uint8_t kSubResetTotalizerArm = 0x10;  // first step, data kResetTotalizerWord
constexpr std::uint8_t kSubReadHistory = 0x20;
constexpr std::uint8_t kSubReadA2d = 0x21;
constexpr std::uint8_t kSubSelfTest = 0x72;
constexpr std::uint8_t kSubReadFlashWords = 0x7A;  // flash clone reads, function 0x66
constexpr std::uint8_t kSubPrepareUpgrade = 0x7D;
constexpr std::uint8_t kSubRestart = 0x7E;
constexpr std::uint8_t kSubIdentify = 0x7F;

// --- command words ---------------------------------------------------------------------
constexpr std::uint16_t MakeCommand(std::uint8_t function, std::uint8_t sub) {
  return static_cast<std::uint16_t>((function << 8) | sub);
}
constexpr std::uint8_t CommandFunction(std::uint16_t command) {
  return static_cast<std::uint8_t>(command >> 8);
}
constexpr std::uint8_t CommandSub(std::uint16_t command) {
  return static_cast<std::uint8_t>(command & 0xFF);
}

constexpr std::uint16_t kCmdReadFile = MakeCommand(kFnLong, kSubReadFile);            // 0x6601
constexpr std::uint16_t kCmdWriteFile = MakeCommand(kFnLong, kSubWriteFile);          // 0x6602
constexpr std::uint16_t kCmdReadDirectory = MakeCommand(kFnLong, kSubReadDirectory);  // 0x6603
constexpr std::uint16_t kCmdEraseFlash = MakeCommand(kFnShort, kSubEraseFlash);       // 0x6504
constexpr std::uint16_t kCmdResetTotalizerCommit =
    MakeCommand(kFnShort, kSubResetTotalizerCommit);                                    // 0x650A
constexpr std::uint16_t kCmdReadKeyedBlock = MakeCommand(kFnLong, kSubReadKeyedBlock);  // 0x660F
constexpr std::uint16_t kCmdResetTotalizerArm =
    MakeCommand(kFnShort, kSubResetTotalizerArm);                                        // 0x6510
constexpr std::uint16_t kCmdReadHistory = MakeCommand(kFnLong, kSubReadHistory);         // 0x6620
constexpr std::uint16_t kCmdReadA2d = MakeCommand(kFnLong, kSubReadA2d);                 // 0x6621
constexpr std::uint16_t kCmdSelfTest = MakeCommand(kFnShort, kSubSelfTest);              // 0x6572
constexpr std::uint16_t kCmdReadFlashWords = MakeCommand(kFnLong, kSubReadFlashWords);   // 0x667A
constexpr std::uint16_t kCmdPrepareUpgrade = MakeCommand(kFnShort, kSubPrepareUpgrade);  // 0x657D
constexpr std::uint16_t kCmdRestart = MakeCommand(kFnShort, kSubRestart);                // 0x657E
constexpr std::uint16_t kCmdIdentify = MakeCommand(kFnShort, kSubIdentify);              // 0x657F

// --- guard values ----------------------------------------------------------------------
// The argument that makes the instrument really erase its file flash or restart. The
// erase request carries data only when its argument is the erase guard; the restart
// request always carries its argument. The file transfer erases without a guard and
// restarts with the restart guard; the diagnostics tools erase with the guard and restart
// with 0. The instrument accepts all four forms.
constexpr std::uint16_t kEraseGuard = 0xE5A5;
constexpr std::uint16_t kRestartGuard = 0x5AE5;

constexpr std::uint16_t kResetTotalizerWord = 0xFF00;

// --- frame layout ----------------------------------------------------------------------
constexpr std::size_t kOffAddress = 0;
constexpr std::size_t kOffFunction = 1;
constexpr std::size_t kOffSub = 2;
constexpr std::size_t kOffShortLength = 3;
constexpr std::size_t kOffShortData = 4;
constexpr std::size_t kOffLongReserved = 3;
constexpr std::size_t kOffLongLength = 4;  // 16-bit little-endian
constexpr std::size_t kOffLongData = 6;
constexpr std::size_t kCrcBytes = 2;

// The header bytes before the data of a frame of this function (0 for other functions).
constexpr std::size_t DataOffset(std::uint8_t function) {
  return function == kFnShort ? kOffShortData : function == kFnLong ? kOffLongData : 0;
}

// Standard Modbus request: address, function, two big-endian words.
constexpr std::size_t kModbusRequestBytes = 6;

// The program's frame buffer: request and reply of one exchange, CRC included.
constexpr std::size_t kFrameBufferBytes = 8192;
// The smallest buffer a request builder works in.
constexpr std::size_t kMinRequestCapacity = 32;

// --- instrument file records ----------------------------------------------------------
// The record block of one instrument file, as the file commands carry it:
//   0 u16 magic, 2 u16 descriptor (bits 0-7 version, 8-14 file id, 15 temporary),
//   4 u16 payload length n in words, 6 u16 magic, 8 payload (2n bytes),
//   8 + 2n u16 check word (CRC-16 over all bytes before it, low byte first).
constexpr std::uint16_t kFileRecordMagic = 0x5444;
constexpr std::size_t kOffRecordMagic = 0;
constexpr std::size_t kOffRecordDescriptor = 2;
constexpr std::size_t kOffRecordLength = 4;  // in words
constexpr std::size_t kOffRecordSecondMagic = 6;
constexpr std::size_t kFileRecordHeaderBytes = 8;
constexpr std::size_t kFileRecordOverheadBytes = 10;  // header and check word
constexpr std::uint16_t kFileRecordMaxWords = 4096;
constexpr std::size_t kFileRecordMaxBytes = kFileRecordOverheadBytes + 2 * kFileRecordMaxWords;
constexpr std::uint16_t kFileRecordTemporaryBit = 0x8000;
constexpr int kFileIdCount = 20;  // file ids 0 to 19 of the directory and the file commands

// --- reply contents --------------------------------------------------------------------
// Directory: one 8-byte entry per file id 0..19: u16 0x5444, u16 descriptor, u16 length
// in words, u16 check word. An absent file has another first word (FF FF ...).
constexpr std::size_t kDirectoryEntryBytes = 8;
constexpr std::size_t kDirectoryEntries = 20;

// Identification: the 52-byte unit information (tag "QRNE", version 11), or the older
// 48-byte record (tag "QRNE" or "ORUN", version 10).
constexpr std::size_t kUnitInfoReplyBytes = 52;
constexpr std::size_t kUnitInfoOldReplyBytes = 48;

// A/D waveform replies shorter than this are ignored.
constexpr std::size_t kMinA2dDataBytes = 21;

// Holding register 10: the instrument's turn-around delay before it answers, in ms.
constexpr std::uint16_t kRegTurnAround = 10;

}  // namespace quorin
