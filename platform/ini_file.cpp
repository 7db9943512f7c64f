#include "platform/ini_file.h"

#include <algorithm>
#include <cstring>

#include "platform/paths.h"
#include "platform/text.h"

namespace platform {

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// One line of the file as read; writing keeps every line it does not change.
struct Line {
  enum class Kind { kOther, kSection, kEntry };
  Kind kind = Kind::kOther;
  std::string text;   // the line without its line break
  std::string name;   // section or key name, trimmed
  std::string value;  // entry value, trimmed
  // The line break as read, "\r\n" or "\n" (empty for the file's last line and for lines
  // the writer makes), written back as it was: a stray '\r' before it stays in the text.
  std::string end;
};

struct Parsed {
  std::vector<Line> lines;
  bool crlf = false;
};

Line ParseLine(std::string text) {
  Line line;
  std::string_view t = Trim(text);
  if (!t.empty() && t.front() == '[') {
    std::size_t close = t.find(']');
    if (close != std::string_view::npos) {
      line.kind = Line::Kind::kSection;
      line.name = std::string(Trim(t.substr(1, close - 1)));
    }
  } else if (!t.empty() && t.front() != ';') {
    std::size_t eq = t.find('=');
    if (eq != std::string_view::npos && !Trim(t.substr(0, eq)).empty()) {
      line.kind = Line::Kind::kEntry;
      line.name = std::string(Trim(t.substr(0, eq)));
      line.value = std::string(Trim(t.substr(eq + 1)));
    }
  }
  line.text = std::move(text);
  return line;
}

Parsed Load(const std::filesystem::path& path) {
  Parsed p;
  std::string text;
  if (!ReadWholeFile(path, text)) return p;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    const bool last = end == std::string::npos;
    if (last) end = text.size();
    std::string line = text.substr(pos, end - pos);
    bool cr = false;
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
      cr = true;
      if (p.lines.empty()) p.crlf = true;
    }
    p.lines.push_back(ParseLine(std::move(line)));
    if (!last) p.lines.back().end = cr ? "\r\n" : "\n";
    pos = end + 1;
  }
  return p;
}

// Index of the first section header of that name, or lines.size().
std::size_t FindSection(const std::vector<Line>& lines, std::string_view section) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].kind == Line::Kind::kSection && EqualsNoCase(lines[i].name, section)) return i;
  }
  return lines.size();
}

// One past the section's last line (the next header, or the end).
std::size_t SectionEnd(const std::vector<Line>& lines, std::size_t header) {
  std::size_t i = header + 1;
  while (i < lines.size() && lines[i].kind != Line::Kind::kSection) ++i;
  return i;
}

std::size_t FindEntry(const std::vector<Line>& lines, std::size_t header, std::string_view key) {
  std::size_t end = SectionEnd(lines, header);
  for (std::size_t i = header + 1; i < end; ++i) {
    if (lines[i].kind == Line::Kind::kEntry && EqualsNoCase(lines[i].name, key)) return i;
  }
  return lines.size();
}

// The value as the Win32 functions give it: one pair of enclosing quotes removed.
std::string Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    v = v.substr(1, v.size() - 2);
  }
  return std::string(v);
}

// The key's value, or nothing when the file, section or key is missing.
bool Lookup(const Parsed& p, std::string_view section, std::string_view key, std::string* out) {
  std::size_t header = FindSection(p.lines, section);
  if (header == p.lines.size()) return false;
  std::size_t entry = FindEntry(p.lines, header, key);
  if (entry == p.lines.size()) return false;
  *out = Unquote(p.lines[entry].value);
  return true;
}

std::string DefaultText(std::string_view d) {
  while (!d.empty() && (d.back() == ' ' || d.back() == '\t')) d.remove_suffix(1);
  return std::string(d);
}

DWORD CopyValue(const std::string& v, char* buffer, DWORD size) {
  if (size == 0 || !buffer) return 0;
  DWORD n = static_cast<DWORD>(std::min<std::size_t>(v.size(), size - 1));
  std::memcpy(buffer, v.data(), n);
  buffer[n] = '\0';
  return n;
}

// Names each followed by a zero, then one more zero; cut to end in two zeros.
DWORD CopyList(const std::vector<std::string>& names, char* buffer, DWORD size) {
  if (size == 0 || !buffer) return 0;
  std::string joined;
  for (const auto& n : names) {
    joined += n;
    joined += '\0';
  }
  if (joined.size() + 1 <= size) {
    std::memcpy(buffer, joined.data(), joined.size());
    buffer[joined.size()] = '\0';
    if (joined.empty() && size > 1) buffer[1] = '\0';
    return static_cast<DWORD>(joined.size());
  }
  if (size < 2) {
    buffer[0] = '\0';
    return 0;
  }
  std::memcpy(buffer, joined.data(), size - 2);
  buffer[size - 2] = '\0';
  buffer[size - 1] = '\0';
  return size - 2;
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

bool Fail(DWORD code) {
  SetLastError(code);
  return false;
}

}  // namespace

unsigned IniFile::GetPrivateProfileInt(std::string_view section, std::string_view key,
                                       int defaultValue) const {
  std::string v;
  if (!Lookup(Load(path_), section, key, &v)) return static_cast<unsigned>(defaultValue);
  std::string_view t = Trim(v);
  if (t.empty()) return static_cast<unsigned>(defaultValue);
  bool negative = false;
  if (t.front() == '+' || t.front() == '-') {
    negative = t.front() == '-';
    t.remove_prefix(1);
  }
  unsigned base = 10;
  if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
    base = 16;
    t.remove_prefix(2);
  }
  unsigned result = 0;
  for (char c : t) {
    unsigned d;
    if (c >= '0' && c <= '9') {
      d = static_cast<unsigned>(c - '0');
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      d = static_cast<unsigned>(c - 'a' + 10);
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      d = static_cast<unsigned>(c - 'A' + 10);
    } else {
      break;
    }
    result = result * base + d;  // wraps as the Win32 conversion does
  }
  return negative ? 0u - result : result;
}

DWORD IniFile::GetPrivateProfileString(const char* section, const char* key,
                                       const char* defaultValue, char* buffer, DWORD size) const {
  if (!section) return CopyList(SectionNames(), buffer, size);
  if (!key) return CopyList(KeyNames(section), buffer, size);
  return CopyValue(GetString(section, key, defaultValue ? defaultValue : ""), buffer, size);
}

std::string IniFile::GetString(std::string_view section, std::string_view key,
                               std::string_view defaultValue) const {
  std::string v;
  return Lookup(Load(path_), section, key, &v) ? v : DefaultText(defaultValue);
}

std::vector<std::string> IniFile::SectionNames() const {
  std::vector<std::string> names;
  for (const auto& line : Load(path_).lines) {
    if (line.kind != Line::Kind::kSection) continue;
    bool seen = std::any_of(names.begin(), names.end(),
                            [&](const std::string& n) { return EqualsNoCase(n, line.name); });
    if (!seen) names.push_back(line.name);
  }
  return names;
}

std::vector<std::string> IniFile::KeyNames(std::string_view section) const {
  Parsed p = Load(path_);
  std::vector<std::string> names;
  std::size_t header = FindSection(p.lines, section);
  if (header == p.lines.size()) return names;
  std::size_t end = SectionEnd(p.lines, header);
  for (std::size_t i = header + 1; i < end; ++i) {
    const Line& line = p.lines[i];
    if (line.kind != Line::Kind::kEntry) continue;
    bool seen = std::any_of(names.begin(), names.end(),
                            [&](const std::string& n) { return EqualsNoCase(n, line.name); });
    if (!seen) names.push_back(line.name);
  }
  return names;
}

bool IniFile::WritePrivateProfileString(const char* section, const char* key, const char* value) {
  if (!section) return Fail(ERROR_INVALID_PARAMETER);
  std::string_view sec = Trim(section);
  if (sec.empty() || HasLineBreak(sec) || sec.find(']') != std::string_view::npos) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  std::string_view k = key ? Trim(key) : std::string_view();
  if (key && (k.empty() || HasLineBreak(k) || k.find('=') != std::string_view::npos ||
              k.front() == '[' || k.front() == ';')) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  if (value && HasLineBreak(value)) return Fail(ERROR_INVALID_PARAMETER);

  Parsed p = Load(path_);
  std::vector<Line>& lines = p.lines;
  std::size_t header = FindSection(lines, sec);
  bool changed = false;
  if (!key) {
    if (header < lines.size()) {
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(header),
                  lines.begin() + static_cast<std::ptrdiff_t>(SectionEnd(lines, header)));
      changed = true;
    }
  } else if (!value) {
    std::size_t entry = header < lines.size() ? FindEntry(lines, header, k) : lines.size();
    if (entry < lines.size()) {
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(entry));
      changed = true;
    }
  } else {
    std::string v(Trim(value));
    if (header == lines.size()) {
      if (!lines.empty() && !Trim(lines.back().text).empty()) lines.push_back(ParseLine(""));
      lines.push_back(ParseLine("[" + std::string(sec) + "]"));
      lines.push_back(ParseLine(std::string(k) + "=" + v));
      changed = true;
    } else if (std::size_t entry = FindEntry(lines, header, k); entry < lines.size()) {
      if (lines[entry].value != v) {
        std::string end = std::move(lines[entry].end);
        lines[entry] = ParseLine(lines[entry].name + "=" + v);
        lines[entry].end = std::move(end);
        changed = true;
      }
    } else {
      // After the section's last key, so blank lines and comments before the next
      // section stay where they are.
      std::size_t at = header + 1;
      for (std::size_t i = header + 1; i < SectionEnd(lines, header); ++i) {
        if (lines[i].kind == Line::Kind::kEntry) at = i + 1;
      }
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at),
                   ParseLine(std::string(k) + "=" + v));
      changed = true;
    }
  }
  if (!changed) return true;

  std::string text;
  const char* eol = p.crlf ? "\r\n" : "\n";
  for (const auto& line : lines) {
    text += line.text;
    if (!line.end.empty()) {
      text += line.end;
    } else {
      // A text that ends in '\r' keeps it only before a "\r\n".
      text += !line.text.empty() && line.text.back() == '\r' ? "\r\n" : eol;
    }
  }
  DWORD err = ERROR_SUCCESS;
  if (!WriteFileAtomically(path_, text, &err)) return Fail(err);
  return true;
}

}  // namespace platform
