// What the view tests share: the Qt application (offscreen, set by the test runner), a
// registry file of the test program's own with the program's string table installed, and
// instrument records written byte by byte into a data object.
#pragma once

#include <QWidget>
#include <bit>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class CTargetDataMgr;

// A payload under construction, little-endian.
class PayloadBytes {
 public:
  explicit PayloadBytes(std::size_t size) : bytes_(size, 0) {}
  PayloadBytes& U16(std::size_t at, std::uint16_t v) {
    bytes_.at(at) = static_cast<std::uint8_t>(v);
    bytes_.at(at + 1) = static_cast<std::uint8_t>(v >> 8);
    return *this;
  }
  PayloadBytes& U32(std::size_t at, std::uint32_t v) {
    U16(at, static_cast<std::uint16_t>(v));
    return U16(at + 2, static_cast<std::uint16_t>(v >> 16));
  }
  PayloadBytes& F32(std::size_t at, float v) { return U32(at, std::bit_cast<std::uint32_t>(v)); }
  PayloadBytes& Text(std::size_t at, const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i)
      bytes_.at(at + i) = static_cast<std::uint8_t>(text[i]);
    return *this;
  }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

// Stores the payload as a valid record of the file in the data object's current manager.
void InstallFile(CTargetDataMgr& data, int fileId, const PayloadBytes& payload);
// File 6 with the flow and total unit texts (history kind 0, period `periodMs`).
void InstallUnits(CTargetDataMgr& data, const std::string& flowUnit, const std::string& totalUnit,
                  std::uint16_t periodMs = 50);
// An identification of firmware year.monthday (a new unit: the data object takes a new
// file manager, so install files afterwards).
void IdentifyUnit(CTargetDataMgr& data, std::uint16_t year, std::uint16_t monthDay);

// A window holding a label with each control id, as another window of the program would.
std::unique_ptr<QWidget> WindowWithFields(const std::vector<int>& ids);
std::string FieldText(const QWidget* window, int id);
