#include "config/xml_config_file.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include <pugixml.hpp>

#include "config/config_field_text.h"
#include "config/config_file_error.h"
#include "config/linearization_table.h"
#include "config/xml_tree_printer.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "toolkit/prompt.h"

namespace {

enum class Direction { Read, Write };

// Messages with a part taken from the file are formatted into 200 characters.
constexpr std::size_t kMessageLimit = 199;
// An element value is read as at most this many characters.
constexpr std::size_t kValueLimit = 2047;

constexpr unsigned kParseOptions =
    pugi::parse_default | pugi::parse_declaration | pugi::parse_comments | pugi::parse_pi;

// Cut to kMessageLimit bytes without splitting a UTF-8 sequence.
std::string BoundedMessage(std::string text) {
  if (text.size() <= kMessageLimit) return text;
  std::size_t cut = kMessageLimit;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  text.resize(cut);
  return text;
}

[[noreturn]] void Fail(std::string text) { throw ConfigFileError(BoundedMessage(std::move(text))); }

// The message, then the file it concerns and why, so that the operator knows which file.
[[noreturn]] void FailAbout(std::string text, const std::filesystem::path& path,
                            const std::string& reason) {
  std::string message = BoundedMessage(std::move(text)) + "\n" + path.string();
  if (!reason.empty()) message += "\n" + reason;
  throw ConfigFileError(message);
}

// A file with a zero byte is not text: some other kind of file, not a damaged configuration.
bool IsText(std::string_view content) { return content.find('\0') == std::string_view::npos; }

// Parses from the first '<' on (a byte-order mark or anything else before it is ignored).
// False for text that is not well-formed: a cut or damaged file must not load as whatever
// part of it the parser could make sense of. A text without any element is fine.
bool ParseXml(std::string_view text, pugi::xml_document& document,
              std::size_t* damagedAt = nullptr) {
  const std::size_t first = text.find('<');
  if (first == std::string_view::npos) return true;
  text.remove_prefix(first);
  const pugi::xml_parse_result result =
      document.load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_utf8);
  if (damagedAt) *damagedAt = first + static_cast<std::size_t>(result.offset);
  return result.status == pugi::status_ok || result.status == pugi::status_no_document_element;
}

// The leading decimal number of a text as the C library's strtol and atoi read it: blanks,
// a sign, digits; 0 when there are none; clamped to 32 bits.
int LeadingInt(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = std::min<long long>(value * 10 + (text[i] - '0'), static_cast<long long>(INT_MAX) + 1);
  }
  if (negative) value = -value;
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

pugi::xml_attribute FindAttributeNoCase(const pugi::xml_node& node, std::string_view name) {
  for (const pugi::xml_attribute& attribute : node.attributes()) {
    if (platform::EqualsNoCase(attribute.name(), name)) return attribute;
  }
  return {};
}

int RootVersion(const pugi::xml_node& root) {
  const pugi::xml_attribute version = FindAttributeNoCase(root, "version");
  return version ? LeadingInt(version.value()) : -1;
}

// The value as the parser delivers it: white space (characters 1 to 32) trimmed, each
// inner run of it one blank, at most kValueLimit characters.
std::string ElementValue(std::string_view raw) {
  std::string value;
  bool pendingBlank = false;
  for (char c : raw) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 1 && byte <= 32) {
      pendingBlank = !value.empty();
      continue;
    }
    if (pendingBlank) value += ' ';
    pendingBlank = false;
    value += c;
    if (value.size() >= kValueLimit) break;
  }
  value.resize(std::min(value.size(), kValueLimit));
  return value;
}

bool IsText(const pugi::xml_node& node) {
  return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

void ProcessField(const ConfigSection& section, pugi::xml_node element,
                  std::span<std::uint8_t> payload, Direction direction) {
  const ConfigTag* tag = FindConfigTag(section, element.name());
  if (tag == nullptr) Fail(std::string("Undefined file tag: '") + element.name() + "'");
  if (direction == Direction::Read) {
    if (!element.first_child()) element.append_child(pugi::node_pcdata);
    const pugi::xml_node text = element.first_child();
    if (text.next_sibling() || !IsText(text)) {
      Fail("Could not read the xml_node value (not a leaf node)");
    }
    FieldFromText(*tag, payload, ElementValue(text.value()));
  } else {
    pugi::xml_node text = element.first_child();
    if (!text || text.next_sibling() || !IsText(text)) {
      Fail("Could not write the xml_node value (not a leaf node)");
    }
    if (std::optional<std::string> value = FieldToText(*tag, payload))
      text.set_value(value->c_str());
  }
}

void ProcessFileNode(CXmlConfigFile& file, pugi::xml_node node, Direction direction) {
  const pugi::xml_attribute idAttribute = FindAttributeNoCase(node, "fileid");
  const pugi::xml_attribute versionAttribute = FindAttributeNoCase(node, "version");
  const int fileId = idAttribute ? LeadingInt(idAttribute.value()) : -1;
  const int version = versionAttribute ? LeadingInt(versionAttribute.value()) : 0;
  if (fileId < 0) Fail(std::string("FileNode '") + node.name() + "': missing or invalid FileID");

  const ConfigSection* section = FindConfigSection(fileId);
  if (section == nullptr) return;  // a file the format does not know passes through untouched
  if (section->expectedVersion != kNoVersionCheck && version != section->expectedVersion) {
    MessageBoxNarrowText(
        BoundedMessage("Incompatible file version(" + platform::FormatInt(version) +
                       " expected: " + platform::FormatInt(section->expectedVersion) + ") for " +
                       std::string(section->name) + "."),
        MB_OK);
  }

  const std::span<std::uint8_t> payload = file.Section(fileId);
  try {
    for (pugi::xml_node element : node.children()) {
      if (element.type() == pugi::node_element) ProcessField(*section, element, payload, direction);
    }
  } catch (const std::exception& error) {
    // Shown at once; the fields before it keep their effect and the next node goes on.
    MessageBoxNarrowText(error.what(), MB_OK);
  }
  if (direction == Direction::Read) SealFileRecord(file.GetRecord(fileId).get());
}

void ProcessFileNodes(CXmlConfigFile& file, pugi::xml_node root, Direction direction) {
  for (pugi::xml_node node : root.children()) {
    if (node.type() == pugi::node_element) ProcessFileNode(file, node, direction);
  }
}

std::string ExportToString(CXmlConfigFile& file, const char* templateText,
                           std::string_view newline) {
  if (templateText == nullptr) Fail("Unable to parse xml string");
  pugi::xml_document document;
  if (!ParseXml(templateText, document)) Fail("Unable to parse xml string");
  if (pugi::xml_node root = document.first_child()) ProcessFileNodes(file, root, Direction::Write);
  std::string text;
  PrintXmlTree(document, text, newline);
  return text;
}

}  // namespace

bool CXmlConfigFile::LoadFile(const std::filesystem::path& path) {
  std::string content;
  if (!platform::ReadWholeFile(path, content) || content.empty()) {
    FailAbout("Unable to open xml file", path, platform::FileReadProblem(path));
  }
  if (!IsText(content)) FailAbout("Invalid file format", path, "not a configuration file");
  pugi::xml_document document;
  std::size_t damagedAt = 0;
  if (!ParseXml(content, document, &damagedAt)) {
    FailAbout("Invalid file format", path, "damaged at byte " + std::to_string(damagedAt));
  }
  const pugi::xml_node root = document.first_child();
  if (!root) FailAbout("Invalid file format", path, "not a configuration file");
  if (RootVersion(root) < 1 && MessageBoxById(kOldXmlFileQuestionId, MB_YESNO) != IDYES)
    return false;
  ProcessFileNodes(*this, root, Direction::Read);
  return true;
}

void CXmlConfigFile::LoadText(const char* text) {
  if (text == nullptr) Fail("Unable to parse xml string");
  pugi::xml_document document;
  if (!ParseXml(text, document)) Fail("Unable to parse xml string");
  if (const pugi::xml_node root = document.first_child())
    ProcessFileNodes(*this, root, Direction::Read);
}

void CXmlConfigFile::ExportText(std::ostream& out, const char* templateText,
                                std::string_view newline) {
  out << ExportToString(*this, templateText, newline);
}

void CXmlConfigFile::SaveFile(const std::filesystem::path& path, const char* templateText) {
  const std::string text = ExportToString(*this, templateText, "\r\n");
  platform::AtomicFileWriter writer(path);
  if (DWORD opened = writer.Open(); opened != ERROR_SUCCESS) {
    FailAbout("Unable to open file for write", path, platform::Win32ErrorText(opened));
  }
  if (!writer.Write(text) || !writer.Commit()) {
    FailAbout("Unable to open file for write", path, platform::Win32ErrorText(writer.Error()));
  }
}

void CXmlConfigFile::ImportFile(int fileId, const std::filesystem::path& path) {
  if (fileId == kTransmitWaveformFileId)
    Fail("Transmit waveform may not be loaded in the .xml group");
  if (fileId != kLinearTableFileId) Fail("Unable to load file");
  std::string content;
  if (!platform::ReadWholeFile(path, content) || content.empty()) {
    FailAbout("Unable to open external file", path, platform::FileReadProblem(path));
  }
  const FlashFileRecordPtr record = BuildLinearizationRecord(ParseLinearizationCsv(content));
  if (!IsValidFileRecord(record.get())) Fail("Unexpected error reading linearization table");
  slots_[kLinearTableFileId] = record;
}

FlashFileRecordPtr CXmlConfigFile::GetRecord(int fileId) const {
  if (fileId < 0 || fileId >= kFileIdCount) Fail("Invalid file id");
  return slots_[static_cast<std::size_t>(fileId)];
}

std::span<std::uint8_t> CXmlConfigFile::Section(int fileId) {
  const ConfigSection* section = FindConfigSection(fileId);
  if (section == nullptr) Fail("Invalid file id");
  FlashFileRecordPtr& slot = slots_[static_cast<std::size_t>(fileId)];
  if (!slot || FileRecordPayloadBytes(slot.get()) < section->payloadBytes ||
      FileRecordPayload(slot.get()) == nullptr) {
    slot = CreateFileRecord(fileId, section->payloadBytes, section->layoutVersion);
    SealFileRecord(slot.get());
  }
  return {FileRecordPayload(slot.get()), section->payloadBytes};
}

bool CXmlConfigFile::SetSection(int fileId, std::span<const std::uint8_t> bytes) {
  const ConfigSection* section = FindConfigSection(fileId);
  if (section == nullptr) Fail("Invalid file id");
  if (bytes.size() != section->payloadBytes) return false;
  FlashFileRecordPtr& slot = slots_[static_cast<std::size_t>(fileId)];
  if (slot && slot->Version() != section->layoutVersion) slot.reset();
  const std::span<std::uint8_t> payload = Section(fileId);
  std::copy(bytes.begin(), bytes.end(), payload.begin());
  SealFileRecord(slot.get());
  return true;
}
