// The first generation's output calibration for one wizard run: the output words of file 4
// (version 1) edited in the instrument data object's cache while the cyclic write carries
// them to the instrument, and the record as it was at the start put back unless the
// operator finished.
#pragma once

#include <cstdint>

#include "tools/aux_system_output.h"

class FirstGenOutputCalibration {
 public:
  explicit FirstGenOutputCalibration(CTargetDataMgr& data);
  ~FirstGenOutputCalibration();  // Close() when Start() succeeded

  // Reads file 4 from the instrument and takes the cached record as the start. False when
  // the cache holds no valid version-1 file 4: then nothing is ever written, since a made
  // up record would replace the instrument's whole auxiliary system settings.
  bool Start();
  bool Started() const { return started_; }

  std::uint16_t Word(std::size_t offset) const;
  int RangeIndex() const { return FirstGenRangeIndex(Word(kFirstGenOutputOffset)); }
  void SetRangeIndex(int index);
  const OutputRange& Row() const;
  OutputEnds Ends() const;
  void SetEnds(OutputEnds ends);
  void SetTestValue(int value);

  enum class OutputState { kInactive, kActive };
  // Bit 0 of the mode word and the record's temporary flag follow the state; the record
  // goes into the cache. Inactive: one write with the one-shot item, and the record becomes
  // the one a close keeps.
  void ApplyOutput(OutputState state);
  // The stream stops, the kept record comes back (the finished one after Finish, the
  // start's otherwise) and is written once with the test bit clear.
  void Close();

  const AuxSystemPayload& Payload() const { return payload_; }

 private:
  CTargetDataMgr& data_;
  AuxSystemOutput output_;
  AuxSystemPayload payload_{};
  AuxSystemPayload restore_{};
  bool started_ = false;
};
