// The streams of a snapshot file (.qfd) and their byte layouts. All streams lie in the root
// storage; all numbers are little-endian. Records are read and written through these
// codecs, never by copying structs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

inline constexpr std::string_view kSystemIdStream = "SystemID";        // 52-byte UnitInfo
inline constexpr std::string_view kA2dDataStream = "A2dData";          // A/D capture
inline constexpr std::string_view kHistDataStream = "HistData";        // history values
inline constexpr std::string_view kDescriptionStream = "Description";  // SnapshotDescription

// "QuorinFile_%d": the stream of one instrument file.
std::string FileStreamName(int fileId);

// The 12 bytes before a record in a file stream: "QFLE", the file id and the record's size.
struct FileStreamHeader {
  static constexpr std::size_t kBytes = 12;
  // Readers take a size of 1 to 15999 bytes.
  static constexpr std::uint32_t kSizeLimit = 16000;

  std::array<char, 4> tag{'Q', 'F', 'L', 'E'};
  std::uint32_t fileId = 0;
  std::uint32_t size = 0;  // 2n + 10, the whole record

  // The tag is "QFLE" and 0 < size < 16000.
  bool IsAcceptable() const;
  std::array<std::uint8_t, kBytes> Encode() const;
  static FileStreamHeader Decode(std::span<const std::uint8_t, kBytes> bytes);
};

// The 20-byte header of "A2dData"; 2 x count 16-bit samples follow, upstream first.
struct A2dStreamHeader {
  static constexpr std::size_t kBytes = 20;  // the last 8 are reserved (written as zero)

  std::int32_t count = 0;         // samples per direction
  std::int32_t captureStart = 0;  // microseconds, 12 bits used
  std::int32_t clockCode = 0;     // 4 bits used

  std::array<std::uint8_t, kBytes> Encode() const;
  static A2dStreamHeader Decode(std::span<const std::uint8_t, kBytes> bytes);
};

// The 20-byte header of "HistData"; count 32-bit floats follow, oldest first.
struct HistStreamHeader {
  static constexpr std::size_t kBytes = 20;  // the last 8 are reserved (written as zero)

  std::int32_t count = 0;
  std::int32_t fillCount = 0;  // entries the history buffer had received
  std::int32_t dataType = 0;   // the 16-bit history data type, widened

  std::array<std::uint8_t, kBytes> Encode() const;
  static HistStreamHeader Decode(std::span<const std::uint8_t, kBytes> bytes);
};

// The "Description" record: when a data snapshot was made and the operator's comment.
//   offset 0  f64 OLE automation date, local time
//   offset 8  256 UTF-16 code units, zero-terminated, the rest zero
struct SnapshotDescription {
  static constexpr std::size_t kBytes = 520;
  static constexpr std::size_t kCommentUnits = 256;
  static constexpr std::size_t kMaxCommentUnits = kCommentUnits - 1;

  double time = 0;
  std::string comment;  // UTF-8

  // The current local time and the comment's first 255 UTF-16 units (a character that
  // would be cut in half is left out).
  static SnapshotDescription Now(std::string_view comment = {});

  // A comment longer than the field is cut as Now cuts it.
  std::array<std::uint8_t, kBytes> Encode() const;
  // The comment ends at the first zero unit, or after 256 units when there is none.
  static SnapshotDescription Decode(std::span<const std::uint8_t, kBytes> bytes);
};

// The comment's UTF-16 form, at most `units` code units, never ending in half a pair.
std::u16string CutUtf16(std::string_view utf8, std::size_t units);
