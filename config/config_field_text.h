// The conversion of one configuration field between its bytes in a payload and the text of
// its XML element, following the field's tag (config_section.h). Numbers use the classic
// locale whatever the process locale is.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "config/config_section.h"

// The text of a value that does not convert.
constexpr std::string_view kBadValueText =
    "bad lexical cast: source type value could not be interpreted as target";

// Read direction: converts `text` (already trimmed as the parser delivers it) into the
// tag's field of `payload`. Only the field's bytes change; a bit group changes only its own
// bits. A number must be the whole text and within the type's range, else ConfigFileError
// with kBadValueText and the field unchanged. A text longer than its field is cut to the
// field, which always stays zero-terminated. The user-data block travels as Base64 of its
// 256 bytes and their CRC-32 (least significant byte first); a "Data" text that does not
// decode to such a block with a matching CRC-32 leaves the payload unchanged, without an
// error.
void FieldFromText(const ConfigTag& tag, std::span<std::uint8_t> payload, std::string_view text);

// Write direction: the field's value as element text; nothing when the element keeps the
// text it has (user data whose first two words are zero). A float is written in the "%g"
// form with six significant digits, or with the few more that reading it back as the same
// float takes.
std::optional<std::string> FieldToText(const ConfigTag& tag, std::span<const std::uint8_t> payload);
