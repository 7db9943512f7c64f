/*
 * Builds a configuration whose bytes a test can predict, and supplies the path, file and text
 * helpers around it. FillKnownConfiguration writes through the spans that the file object hands
 * out, so the values land directly in its sections, and it seals the seven records at the end.
 * Bytes that it does not set keep what the file object already held, so the result also depends on
 * the state in which the caller passes it.
 */
#include "support/known_configuration.h"

#include <bit>
#include <cstring>
#include <fstream>
#include <iterator>

#include "config/xml_config_file.h"

namespace {

const std::filesystem::path kTestsDir =
    std::filesystem::path(QUORIN_SOURCE_DIR) / "config" / "tests";

}  // namespace

std::filesystem::path ConfigTestDataPath(const std::string& name) {
  return kTestsDir / "data" / name;
}

std::filesystem::path ConfigResourcePath(const std::string& name) {
  return kTestsDir.parent_path() / "resources" / name;
}

std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Stops at the first zero byte or after `size` bytes, so a field filled to its end without a
// terminator is still read correctly. The caller keeps offset + size inside the span.
std::string GetText(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t size) {
  const char* first = reinterpret_cast<const char*>(bytes.data() + offset);
  return std::string(first, strnlen(first, size));
}

// Copies the terminating zero as well, so the field needs one byte more than the text: "gal/min"
// at offset 8 takes bytes 8 to 15.
void PutText(std::span<std::uint8_t> bytes, std::size_t offset, const std::string& text) {
  std::memcpy(bytes.data() + offset, text.c_str(), text.size() + 1);
}

void FillKnownConfiguration(CXmlConfigFile& file) {
  std::span<std::uint8_t> sysParam = file.GetSysParam();
  platform::WriteLe16(sysParam, 0, 0x0021);   // SysParamFlags
  platform::WriteLe16(sysParam, 2, 2000);     // RxBufSize
  platform::WriteLe16(sysParam, 4, 1);        // TransducerType
  platform::WriteLe16(sysParam, 16, 0xFFFF);  // PushbuttonDelayToReset -1
  platform::WriteLe16(sysParam, 18, 2);       // CentroidMode

  std::span<std::uint8_t> auxParam = file.GetSysAuxParam();
  platform::WriteLe16(auxParam, 2, 0xF305);  // Com1 address 5, baud 3, bits 12-15 set
  platform::WriteLe16(auxParam, 4, 0xAB0A);  // Com1TxDelay 10
  platform::WriteLe16(auxParam, 6, 0x027E);  // Com2 address 126, baud 2

  std::span<std::uint8_t> sysConfig = file.GetSysConfig();
  platform::WriteLe16(sysConfig, 0, 0x0011);
  platform::WriteLe16(sysConfig, 4, 2);
  platform::WriteLe16(sysConfig, 6, 4);
  PutText(sysConfig, 8, "gal/min");
  platform::WriteLeFloat(sysConfig, 28, 1.0f);         // written as 1
  platform::WriteLeFloat(sysConfig, 32, -1.23457e7f);  // exponent form
  platform::WriteLeFloat(sysConfig, 36, 0.00001f);     // exponent form
  platform::WriteLeFloat(sysConfig, 40, 0.0001f);
  platform::WriteLeFloat(sysConfig, 44, 2.5f);
  platform::WriteLe16(sysConfig, 52, 3);
  platform::WriteLe16(sysConfig, 62, static_cast<std::uint16_t>(-25));
  platform::WriteLe16(sysConfig, 64, 25);
  platform::WriteLe16(sysConfig, 66, 80);
  PutText(sysConfig, 82, "gal");
  platform::WriteLeFloat(sysConfig, 104, 0.1666666667f);  // more than six digits: 0.16666667
  platform::WriteLeFloat(sysConfig, 116, 4910.5f);
  platform::WriteLe16(sysConfig, 128, 0xFFFF);  // TransducerMount -1
  platform::WriteLeFloat(sysConfig, 152, 0.1f);

  std::span<std::uint8_t> auxCfg = file.GetSysAuxCfg();
  platform::WriteLe16(auxCfg, 2, 3);
  platform::WriteLe16(auxCfg, 6, 0x0402);  // divide fine 2, coarse 4
  platform::WriteLeFloat(auxCfg, 8, 0.98f);
  platform::WriteLeFloat(auxCfg, 28, 9.5f);

  std::span<std::uint8_t> output = file.GetSysOutput();
  // 0x32 in the high byte is 50; the low byte 0xC2 is bit 7 (0x80) plus 0x42, which is 66.
  platform::WriteLe16(output, 4, 0x32C2);  // PwmFreqMode 66, bit 7 set, FreqDuty 50
  platform::WriteLe16(output, 18, 10000);
  platform::WriteLe16(output, 20, 0xC016);  // Dig1Mode 22, reverse polarity, bit 15
  platform::WriteLeFloat(output, 24, 150.25f);

  std::span<std::uint8_t> hardware = file.GetHrdwrConfig();
  platform::WriteLe16(hardware, 4, 4095);
  platform::WriteLe16(hardware, 24, static_cast<std::uint16_t>(-300));

  std::span<std::uint8_t> userData = file.GetUserData();
  // The sequence 1, 8, 15 and so on wraps at 256: index 36 gives 253 and index 37 gives 4.
  // Neighbouring bytes differ, so a shifted copy shows.
  for (std::size_t i = 0; i < userData.size(); ++i)
    userData[i] = static_cast<std::uint8_t>(i * 7 + 1);

  // Comes last, so that each record is sealed with its final bytes; a field written after this
  // would change a sealed record.
  for (int fileId : {10, 5, 6, 4, 7, 19, 9}) SealFileRecord(file.GetRecord(fileId).get());
}
