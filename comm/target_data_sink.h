// Where the instrument protocol's replies go: the instrument data object implements this,
// and the reply parsers of ScanItemQuorin see only it, so they can be tested without the
// data object. Every call comes on the communication worker thread, with data the parser
// has already checked against the bytes received.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

class CQuorinFileMgr;

class ITargetDataSink {
 public:
  virtual ~ITargetDataSink() = default;

  // 0x657F: the unit information as received (52 or 48 bytes are the known forms). Its
  // result is the parse result: false refuses the reply.
  virtual bool SetUnitInfo(std::span<const std::uint8_t> data) = 0;
  // 0x6603: `entries` holds count directory entries of 8 bytes (entry i for file id i).
  virtual void StoreDirectory(std::span<const std::uint8_t> entries, std::size_t count) = 0;
  // 0x6601: file index 0-19 (the one asked for) and the record block, exactly as many bytes
  // as its length word claims (2n + 10). Its check word is not yet tested. False when the
  // record fails its check word or cannot be stored: the reply is then refused, as a reply
  // the instrument garbled must not pass for a file read.
  virtual bool StoreFile(int index, std::span<const std::uint8_t> record) = 0;
  // 0x660F: the key and the data bytes after it (at least 0 bytes).
  virtual void StoreBlock(std::uint16_t key, std::span<const std::uint8_t> bytes) = 0;
  // 0x6620: the sequence number of the first value and the values (at least one).
  virtual void SetHistData(std::uint16_t sequence, std::span<const float> values) = 0;
  // 0x6621: selector, header word (bits 12-15 clock code, 0-11 capture start) and the
  // sample words as little-endian 16-bit values. For an interleaved 8-bit waveform (selector
  // low nibble other than 0 and 1) each word holds the upstream byte in its low half (first
  // on the line) and the downstream byte in its high half.
  virtual void SetA2dData(std::uint16_t selector, std::uint16_t header,
                          std::span<const std::int16_t> samples) = 0;

  // The two words a history request sends: the next sequence number expected and the kind
  // of data (the display-quantity code). Read when the request is built.
  struct HistoryRequest {
    std::uint16_t sequence = 0;
    std::uint16_t kind = 0;
  };
  virtual HistoryRequest HistoryRequestWords() = 0;

  // The manager of the connected instrument's files: a write-file request without a manager
  // of its own sends the record from this one. May be empty.
  virtual std::shared_ptr<CQuorinFileMgr> CurrentFileMgr() = 0;
};

// The process-wide sink the scan items use. The data object installs itself before it
// starts the worker and removes itself (null) after the worker has ended; returns the
// previous sink. Without a sink the replies are refused.
ITargetDataSink* SetTargetDataSink(ITargetDataSink* sink);
ITargetDataSink* GetTargetDataSink();
