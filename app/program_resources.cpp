/*
 * Reads an edition bundle from disk, registers its bytes with Qt under the edition root and
 * answers text, resource and picture requests from it. LoadEditionResources drives the sequence:
 * read, check, swap under the mutex, cache the strings, then install the toolkit's lookups.
 * Strings are answered from the cached map, everything else from Qt's resource tree. One
 * process-wide bundle object holds the state, and its mutex guards both the bytes and the map.
 * Pictures fall back to the program's own resources; edition icons do not.
 */
#include "app/program_resources.h"

#include <QFile>
#include <QPainter>
#include <QResource>
#include <QSvgRenderer>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>

#include "app/rcc_data_check.h"
#include "platform/elf_notes.h"
#include "platform/paths.h"
#include "toolkit/resource_data.h"
#include "toolkit/string_lookup.h"

namespace {

constexpr char kEditionRoot[] = "/edition";
// 64 MiB, 67108864 bytes; a bundle file of exactly this size is still accepted.
constexpr std::uintmax_t kMaxBundleBytes = 64u << 20;
constexpr std::uint32_t kFirstEditionString = 1;
constexpr std::uint32_t kLastEditionString = 5;
// Larger drawings are scaled down to this many pixels a side.
constexpr int kMaxPictureSide = 4096;

struct EditionBundle {
  std::mutex mutex;
  // Qt uses these bytes in place and does not copy them, so they must neither move nor change
  // while registered. Holding the string by pointer lets ownership change hands without moving it.
  std::unique_ptr<std::string> data;  // registered with Qt while set
  std::map<std::uint32_t, std::string> strings;
};

// Never destroyed: Qt's resource list may still refer to the data while the process ends.
EditionBundle& Edition() {
  static auto* bundle = new EditionBundle;
  return *bundle;
}

// Records the code as the last error and returns it, so that a failure path can do both in one
// statement.
DWORD Fail(DWORD code) {
  platform::SetLastError(code);
  return code;
}

const uchar* Bytes(const std::string& data) { return reinterpret_cast<const uchar*>(data.data()); }

// The bundle a program file carries as its resource note ("RCC", "EDITION").
DWORD ReadCarriedBundle(const std::filesystem::path& path, std::string& rcc) {
  // Tells a file that was read well but has no matching note from one that was found; the first
  // gives ERROR_BAD_EXE_FORMAT.
  bool found = false;
  const DWORD read = platform::ForEachFileNote(path, [&](const platform::ElfNote& note) {
    if (note.owner != platform::kQuorinNoteOwner || note.type != platform::kResourceNoteType)
      return true;
    // The note holds type, NUL, name, NUL, then the data. For "RCC", NUL, "EDITION", NUL the type
    // ends at 3 and the name at 11, so the bundle starts at 12. A note lacking either NUL is
    // passed over.
    const std::size_t typeEnd = note.desc.find('\0');
    const std::size_t nameEnd =
        typeEnd == std::string_view::npos ? typeEnd : note.desc.find('\0', typeEnd + 1);
    if (nameEnd == std::string_view::npos) return true;
    if (ResourceId::KeyOf(note.desc.substr(0, typeEnd)) != "RCC" ||
        ResourceId::KeyOf(note.desc.substr(typeEnd + 1, nameEnd - typeEnd - 1)) != "EDITION")
      return true;
    rcc.assign(note.desc.substr(nameEnd + 1));
    found = true;
    return false;
  });
  if (read != ERROR_SUCCESS) return read;
  return found ? ERROR_SUCCESS : ERROR_BAD_EXE_FORMAT;
}

// Decides by the first four bytes: an ELF file is searched for its note, "qres" is read whole, and
// other content is refused.
DWORD ReadBundle(const std::filesystem::path& path, std::string& rcc) {
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  if (!std::filesystem::exists(status)) return ERROR_MOD_NOT_FOUND;
  // Folders, devices and pipes are no bundles (and a pipe would never end).
  if (!std::filesystem::is_regular_file(status)) return ERROR_BAD_EXE_FORMAT;
  char magic[4] = {};
  {
    std::ifstream file(path, std::ios::binary);
    if (!file) return ERROR_ACCESS_DENIED;
    // A file shorter than four bytes fails here too.
    if (!file.read(magic, sizeof magic)) return ERROR_BAD_EXE_FORMAT;
  }
  const std::string_view kind(magic, sizeof magic);
  if (kind ==
      "\x7f"
      "ELF")
    return ReadCarriedBundle(path, rcc);
  if (kind != "qres") return ERROR_BAD_EXE_FORMAT;
  // Checked before reading, so that an oversized file is never brought into memory.
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) return platform::Win32FromErrno(error.value());
  if (size > kMaxBundleBytes) return ERROR_BAD_EXE_FORMAT;
  DWORD code = ERROR_SUCCESS;
  if (!platform::ReadWholeFile(path, rcc, &code)) return code;
  return ERROR_SUCCESS;
}

// "strings/1.txt" becomes ":/edition/strings/1.txt".
QString EditionPath(const QString& relative) {
  return QStringLiteral(":") + QLatin1String(kEditionRoot) + QLatin1Char('/') + relative;
}

std::optional<std::string> ReadQtResource(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = file.readAll();
  return bytes.toStdString();
}

// Drops one "\n" and then one "\r", so "Title\r\n" becomes "Title" while "Title\n\n" keeps its
// first line end.
std::string WithoutLineEnd(std::string text) {
  if (!text.empty() && text.back() == '\n') text.pop_back();
  if (!text.empty() && text.back() == '\r') text.pop_back();
  return text;
}

// A picture file of that stem: "<stem>.png", else the drawing "<stem>.svg".
QPixmap PictureAt(const QString& stem) {
  const QString png = stem + QStringLiteral(".png");
  if (QFile::exists(png)) {
    QPixmap picture(png);
    if (!picture.isNull()) return picture;
  }
  // Also reached when the PNG exists but cannot be decoded. A null picture is returned if the
  // drawing fails as well, which callers take as the sign to fall back.
  QSvgRenderer drawing(stem + QStringLiteral(".svg"));
  if (!drawing.isValid() || drawing.defaultSize().isEmpty()) return {};
  // The drawing's own size sets the picture's size. One of 8192 by 2048 is scaled to 4096 by 1024,
  // keeping its proportions.
  QSize size = drawing.defaultSize();
  if (size.width() > kMaxPictureSide || size.height() > kMaxPictureSide)
    size.scale(kMaxPictureSide, kMaxPictureSide, Qt::KeepAspectRatio);
  QPixmap picture(size);
  // A new pixmap has undefined contents, so areas the drawing leaves bare must be cleared first.
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  drawing.render(&painter);
  return picture;
}

void InstallLookups() {
  SetEditionTextLookup([](std::uint32_t id) { return EditionText(id); });
  SetEditionResourceLookup(
      [](std::string_view typeKey, std::string_view nameKey) -> std::shared_ptr<const std::string> {
        // Held until the bytes are copied out, so that the bundle cannot be unregistered halfway
        // through the read. The result is a copy and outlives the bundle.
        std::lock_guard lock(Edition().mutex);
        if (!Edition().data) return nullptr;
        const QString relative = QString::fromStdString(std::string(typeKey)) + QLatin1Char('/') +
                                 QString::fromStdString(std::string(nameKey));
        auto bytes = ReadQtResource(EditionPath(relative));
        return bytes ? std::make_shared<const std::string>(std::move(*bytes)) : nullptr;
      });
}

}  // namespace

// Reading and checking work on a local string before the mutex is taken, so a bad file leaves the
// loaded edition untouched.
DWORD LoadEditionResources(const std::filesystem::path& path) {
  auto data = std::make_unique<std::string>();
  if (const DWORD code = ReadBundle(path, *data); code != ERROR_SUCCESS) return Fail(code);
  if (!IsSoundRccData(*data)) return Fail(ERROR_INVALID_DATA);

  EditionBundle& edition = Edition();
  {
    std::lock_guard lock(edition.mutex);
    // Both bundles use the same root, so the old one is taken out before the new one goes in. If
    // Qt refuses the new data, the old bytes, still owned here, are registered again.
    if (edition.data) QResource::unregisterResource(Bytes(*edition.data), kEditionRoot);
    if (!QResource::registerResource(Bytes(*data), kEditionRoot)) {
      if (edition.data) QResource::registerResource(Bytes(*edition.data), kEditionRoot);
      return Fail(ERROR_INVALID_DATA);
    }
    // Frees the previous bundle's bytes, which Qt no longer refers to at this point.
    edition.data = std::move(data);
    edition.strings.clear();
    // A string absent from the bundle gets no entry, so EditionText returns nothing for it; an
    // empty file still counts as a text.
    for (std::uint32_t id = kFirstEditionString; id <= kLastEditionString; ++id) {
      auto text = ReadQtResource(EditionPath(QStringLiteral("strings/%1.txt").arg(id)));
      if (text) edition.strings[id] = WithoutLineEnd(std::move(*text));
    }
  }
  InstallLookups();
  return ERROR_SUCCESS;
}

bool HasEditionResources() {
  std::lock_guard lock(Edition().mutex);
  return Edition().data != nullptr;
}

void UnloadEditionResources() {
  // The lookups go first, so that the toolkit stops asking before the data disappears.
  SetEditionTextLookup(nullptr);
  SetEditionResourceLookup(nullptr);
  std::lock_guard lock(Edition().mutex);
  // Must come before the reset below, or Qt would be left pointing at freed memory.
  if (Edition().data) QResource::unregisterResource(Bytes(*Edition().data), kEditionRoot);
  Edition().data.reset();
  Edition().strings.clear();
}

// Returns a copy, so the caller holds nothing that a later load or unload could invalidate.
std::optional<std::string> EditionText(std::uint32_t id) {
  std::lock_guard lock(Edition().mutex);
  const auto it = Edition().strings.find(id);
  if (it == Edition().strings.end()) return std::nullopt;
  return it->second;
}

QPixmap LoadProgramPicture(int id) {
  // Other ids skip the bundle even when it contains a picture with that number.
  if ((id == kBrandingPictureId || id == kTabStripPictureId) && HasEditionResources()) {
    QPixmap picture = PictureAt(EditionPath(QStringLiteral("pictures/%1").arg(id)));
    if (!picture.isNull()) return picture;
  }
  return PictureAt(QStringLiteral(":/app/pictures/%1").arg(id));
}

QIcon LoadEditionIcon(int id) {
  if (!HasEditionResources()) return {};
  const QPixmap picture = PictureAt(EditionPath(QStringLiteral("icons/%1").arg(id)));
  return picture.isNull() ? QIcon() : QIcon(picture);
}
