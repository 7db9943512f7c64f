// A host's configuration data set and object factory for the plug-in's tests: sections
// kept as instrument file records, a scriptable "load a file", a counted "save", and the
// program's special-features object with a features set the test chooses.
#pragma once

#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

#include "comm/flash_file_record.h"
#include "comm/unit_info.h"
#include "config/quorin_hmi_plugin.h"
#include "config/quorin_link_objects.h"
#include "config/tests/support/fake_program_factory.h"
#include "platform/com.h"

// Sections are held by shared pointer in a map the tests can read directly, and the raw pointers
// handed out stay owned by that map. Replacing a section drops the map's hold on the old record,
// so fetch the pointer again after a Put or a load.
class FakeHmiData final : public IQuorinHmiData {
 public:
  void IsManufacturingSupport(std::uint8_t* enabled) override { *enabled = optionFlag; }
  bool CanEditData(HmiParentWindow) override { return true; }
  const UnitInfo* GetUnitInfo() override { return &unitInfo; }
  bool SaveToFile() override {
    ++saves;
    return true;
  }
  // The script receives this object, so it can fill sections with Put as a real load would. With
  // no script set, the load fails.
  bool LoadFromFile(const char*) override { return load ? load(*this) : false; }
  const char* GetXmlText() override { return ""; }
  bool LoadXmlText(const char*) override { return false; }
  // With kRecompute the caller's own record is sealed first and then copied, so the caller sees
  // the new seal as well. The map keeps the copy, and a null record changes nothing.
  void SetSection(FlashFileRecord* record, SectionCheck check) override {
    if (!record) return;
    if (check == SectionCheck::kRecompute) SealFileRecord(record);
    sections[record->FileId()] = std::make_shared<FlashFileRecord>(*record);
  }
  FlashFileRecord* FindSection(int fileId) override {
    const auto it = sections.find(fileId);
    return it == sections.end() ? nullptr : it->second.get();
  }
  FlashFileRecord* CreateSection(int fileId, std::size_t sizeBytes, int version) override {
    if (fileId < 0 || fileId > 19) return nullptr;
    FlashFileRecordPtr record = CreateFileRecord(fileId, sizeBytes, version);
    SealFileRecord(record.get());
    sections[fileId] = record;
    return record.get();
  }
  bool WriteRegister(int, std::uint16_t) override { return true; }

  // A section holding exactly `bytes`.
  void Put(int fileId, const std::vector<std::uint8_t>& bytes, int version = 1) {
    // The file id must lie in 0 to 19, because the pointer from CreateSection is used unchecked.
    // An empty vector skips the memcpy, as its data() may be null.
    FlashFileRecord* record = CreateSection(fileId, bytes.size(), version);
    if (!bytes.empty()) std::memcpy(FileRecordPayload(record), bytes.data(), bytes.size());
  }
  // The payload of a section, empty when there is none.
  std::vector<std::uint8_t> Bytes(int fileId) {
    const FlashFileRecord* record = FindSection(fileId);
    if (!record) return {};
    const std::uint8_t* payload = FileRecordPayload(record);
    return payload ? std::vector<std::uint8_t>(payload, payload + FileRecordPayloadBytes(record))
                   : std::vector<std::uint8_t>();
  }
  void SetFirmware(std::uint16_t year, std::uint16_t monthDay) {
    // Both words go in low byte first: year 2008 is 0x07D8, so byte 12 gets 0xD8 and byte 13 gets
    // 0x07. The other 48 bytes become zero, which replaces whatever the unit info held before.
    std::array<std::uint8_t, 52> bytes{};
    bytes[12] = static_cast<std::uint8_t>(year);
    bytes[13] = static_cast<std::uint8_t>(year >> 8);
    bytes[14] = static_cast<std::uint8_t>(monthDay);
    bytes[15] = static_cast<std::uint8_t>(monthDay >> 8);
    unitInfo = UnitInfo(bytes);
  }

  std::map<int, FlashFileRecordPtr> sections;
  UnitInfo unitInfo;
  std::uint8_t optionFlag = 0;
  std::function<bool(FakeHmiData&)> load;
  int saves = 0;
};
