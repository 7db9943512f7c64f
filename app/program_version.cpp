/*
 * Turns the module's version record into four numbers, formats them as text and cuts the short
 * form from that text. ProgramShortVersion runs the three steps in turn.
 */
#include "app/program_version.h"

#include "toolkit/module_version.h"

FileVersionParts ProgramFileVersion() {
  CModuleVersion version;
  if (!version.ReadModuleVersion(nullptr)) return {3, 10, 0, 0};
  FileVersionParts parts{};
  for (int i = 0; i < 4; ++i)
    parts[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(version.FileVersionPart(i));
  return parts;
}

std::string VersionText(const FileVersionParts& version) {
  CModuleVersion record;
  // Each DWORD packs two numbers, the first in the high word: 4 and 10 give 0x0004000A.
  record.dwFileVersionMS = (DWORD{version[0]} << 16) | version[1];
  record.dwFileVersionLS = (DWORD{version[2]} << 16) | version[3];
  return record.GetFileVersionText();
}

// "Version 3.10.0000.0000" has its dots at 9 and 12, so the result is "0000.0000".
std::string ShortVersionText(std::string_view versionText) {
  const std::size_t first = versionText.find('.');
  if (first == std::string_view::npos) return {};
  const std::size_t second = versionText.find('.', first + 1);
  if (second == std::string_view::npos) return {};
  return std::string(versionText.substr(second + 1));
}

std::string ProgramShortVersion() { return ShortVersionText(VersionText(ProgramFileVersion())); }
