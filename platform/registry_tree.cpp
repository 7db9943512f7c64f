/*
 * Turns a tree of registry keys and values into registry-export text and back. Format walks the
 * tree and writes a section per key, choosing for each value the form that Parse can read back to
 * the same type and bytes. Parse goes line by line, keeps the key named by the last section as the
 * target for the values that follow, and builds its result through the same Create, Remove and
 * SetValue calls the tree offers to callers. Sibling keys are kept sorted without regard to case
 * so that lookups can search by halves, while values keep the order in which they were first
 * stored.
 */
#include "platform/registry_tree.h"

#include "platform/byte_codec.h"
#include "platform/text.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

namespace platform {

namespace {

constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";
constexpr std::string_view kHeader4 = "REGEDIT4";
// The same numbers as REG_SZ, REG_BINARY and REG_DWORD. They are also what the file holds between
// the parentheses of hex(n), so changing one would change how existing files are read.
constexpr DWORD kTypeString = 1;
constexpr DWORD kTypeBinary = 3;
constexpr DWORD kTypeDword = 4;
constexpr std::size_t kHexBytesPerLine = 25;

// Ill-formed UTF-8 does not survive the round trip (it becomes U+FFFD).
bool IsValidUtf8(std::string_view s) { return Utf16ToUtf8(Utf8ToUtf16(s)) == s; }

// A REG_SZ whose bytes are text followed by exactly one zero can be written quoted.
bool FitsQuotedForm(std::string_view data) {
  if (data.empty() || data.back() != '\0') return false;
  std::string_view text = data.substr(0, data.size() - 1);
  // The parser works line by line, so a line feed inside quotes would cut the value in two. Any
  // control character, including a zero inside the text, therefore sends the value to the hex
  // form: "ab\0" is quoted, "a\0b\0" is not.
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  }
  return IsValidUtf8(text);
}

void AppendQuoted(std::string& out, std::string_view text) {
  out += '"';
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  out += '"';
}

void AppendHex(std::string& out, std::string_view data) {
  static constexpr char kDigits[] = "0123456789abcdef";
  for (std::size_t i = 0; i < data.size(); ++i) {
    auto b = static_cast<unsigned char>(data[i]);
    // The separator goes before a byte, so the list never ends in a comma. Byte 25 (counting from
    // 0) is the first to start a new line, after a comma and the backslash that tells Parse to go
    // on reading.
    if (i > 0) out += (i % kHexBytesPerLine == 0) ? ",\\\n  " : ",";
    out += kDigits[b >> 4];
    out += kDigits[b & 0xF];
  }
}

std::string FormatHexNumber(DWORD v, int width) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string s;
  // Runs at least once so that 0 gives "0" and not an empty text. The width is only a minimum: 255
  // gives "000000ff" with width 8 and "ff" with width 1.
  do {
    s.insert(s.begin(), kDigits[v & 0xF]);
    v >>= 4;
  } while (v != 0);
  while (static_cast<int>(s.size()) < width) s.insert(s.begin(), '0');
  return s;
}

void AppendValue(std::string& out, const RegistryValue& v) {
  if (v.name.empty()) {
    out += '@';
  } else {
    AppendQuoted(out, v.name);
  }
  out += '=';
  if (v.type == kTypeString && FitsQuotedForm(v.data)) {
    AppendQuoted(out, std::string_view(v.data).substr(0, v.data.size() - 1));
  } else if (v.type == kTypeDword && v.data.size() == 4) {
    out += "dword:" + FormatHexNumber(ReadLe32(AsBytes(v.data), 0), 8);
  } else if (v.type == kTypeBinary) {
    out += "hex:";
    AppendHex(out, v.data);
  } else {
    out += "hex(" + FormatHexNumber(v.type, 1) + "):";
    AppendHex(out, v.data);
  }
  out += '\n';
}

// Calls itself once per level of nesting, so the depth of the tree sets the stack use;
// SplitKeyPath bounds it for parsed trees.
void AppendKey(std::string& out, const RegistryKey& key, const std::string& path) {
  // A key with sub-keys and no values exists through them; an empty leaf needs its line.
  if (!key.Values().empty() || key.Children().empty()) {
    out += '[' + path + "]\n";
    for (const auto& v : key.Values()) AppendValue(out, v);
    out += '\n';
  }
  // A parent skipped above comes back on reading, since Create makes each missing key on the path.
  for (const auto& child : key.Children()) AppendKey(out, child, path + '\\' + child.Name());
}

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

std::string_view Trim(std::string_view s) {
  s = TrimLeft(s);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && EqualsNoCase(s.substr(0, prefix.size()), prefix);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<DWORD> ParseHexNumber(std::string_view s, std::size_t maxDigits) {
  // The digit limit also keeps the shift below from losing bits: 8 digits fill a DWORD exactly.
  // Callers pass 2 for a byte and 8 for a DWORD.
  if (s.empty() || s.size() > maxDigits) return std::nullopt;
  DWORD v = 0;
  for (char c : s) {
    int d = HexDigit(c);
    if (d < 0) return std::nullopt;
    v = (v << 4) | static_cast<DWORD>(d);
  }
  return v;
}

// Reads a quoted text at the start of s (which begins with '"'); \\ and \" are escapes, any
// other backslash stands for itself. Returns the rest of s after the closing quote.
std::optional<std::string_view> ReadQuoted(std::string_view s, std::string* text) {
  text->clear();
  // Starts after the opening quote. For "a\"b"=1 the text becomes a"b and the result is =1. If the
  // closing quote is missing, the result is empty and text holds what was read so far.
  for (std::size_t i = 1; i < s.size(); ++i) {
    char c = s[i];
    if (c == '"') return s.substr(i + 1);
    if (c == '\\' && i + 1 < s.size() && (s[i + 1] == '\\' || s[i + 1] == '"')) c = s[++i];
    *text += c;
  }
  return std::nullopt;
}

bool ParseHexList(std::string_view s, std::string* bytes) {
  bytes->clear();
  s = Trim(s);
  if (s.empty()) return true;
  while (true) {
    std::size_t comma = s.find(',');
    std::string_view item = Trim(s.substr(0, comma));
    // An empty item is accepted only at the very end: "01,02," gives two bytes, while "01,,02"
    // reaches ParseHexNumber with an empty item and fails.
    if (item.empty() && comma == std::string_view::npos) return true;  // trailing comma
    auto b = ParseHexNumber(item, 2);
    if (!b) return false;
    *bytes += static_cast<char>(*b);
    if (comma == std::string_view::npos) return true;
    s = s.substr(comma + 1);
  }
}

// Hands out views into text, so text must outlive them. number is the 1-based number of the line
// last returned, as used in error messages.
struct LineReader {
  std::string_view text;
  std::size_t pos = 0;
  int number = 0;

  bool Next(std::string_view* line) {
    if (pos >= text.size()) return false;
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    *line = text.substr(pos, end - pos);
    if (!line->empty() && line->back() == '\r') line->remove_suffix(1);
    // May step one past the end when the last line has no line feed; the test at the top accepts
    // that. A final line feed does not produce an extra empty line.
    pos = end + 1;
    ++number;
    return true;
  }
};

// The first component becomes the root and the others the parts: R\a\b gives root R and parts a,
// b. An empty component, as in R\\a or R\, is refused, as are more than kMaxRegKeyDepth parts.
bool SplitKeyPath(std::string_view path, std::string* root, std::vector<std::string>* parts) {
  parts->clear();
  std::size_t start = 0;
  bool first = true;
  while (true) {
    std::size_t sep = path.find('\\', start);
    std::string_view part = path.substr(start, sep == std::string_view::npos ? sep : sep - start);
    if (part.empty() || parts->size() >= kMaxRegKeyDepth) return false;
    if (first) {
      *root = std::string(part);
      first = false;
    } else {
      parts->emplace_back(part);
    }
    if (sep == std::string_view::npos) return true;
    start = sep + 1;
  }
}

}  // namespace

const RegistryValue* RegistryKey::FindValue(std::string_view name) const {
  for (const auto& v : values_) {
    if (EqualsNoCase(v.name, name)) return &v;
  }
  return nullptr;
}

// Returns whether anything changed, so storing the same type and data again gives false. Replacing
// a value keeps its place and the case of its first name; a new one goes to the end.
bool RegistryKey::SetValue(std::string_view name, DWORD type, std::string_view data) {
  for (auto& v : values_) {
    if (EqualsNoCase(v.name, name)) {
      if (v.type == type && v.data == data) return false;
      v.type = type;
      v.data = std::string(data);
      return true;
    }
  }
  values_.push_back(RegistryValue{std::string(name), type, std::string(data)});
  return true;
}

bool RegistryKey::DeleteValue(std::string_view name) {
  auto it = std::find_if(values_.begin(), values_.end(),
                         [&](const RegistryValue& v) { return EqualsNoCase(v.name, name); });
  if (it == values_.end()) return false;
  values_.erase(it);
  return true;
}

const RegistryKey* RegistryKey::FindChild(std::string_view name) const {
  // Relies on children_ being sorted by CompareNoCase. lower_bound gives the first name not below
  // the one sought, which may be a different name, hence the equality test after it.
  auto it = std::lower_bound(
      children_.begin(), children_.end(), name,
      [](const RegistryKey& k, std::string_view n) { return CompareNoCase(k.name_, n) < 0; });
  return (it != children_.end() && EqualsNoCase(it->name_, name)) ? &*it : nullptr;
}

RegistryKey* RegistryKey::FindChild(std::string_view name) {
  // Casting const away is allowed here because this overload runs only on a non-const object.
  return const_cast<RegistryKey*>(std::as_const(*this).FindChild(name));
}

RegistryKey& RegistryKey::Child(std::string_view name, bool* created) {
  auto it = std::lower_bound(
      children_.begin(), children_.end(), name,
      [](const RegistryKey& k, std::string_view n) { return CompareNoCase(k.name_, n) < 0; });
  bool isNew = it == children_.end() || !EqualsNoCase(it->name_, name);
  // Inserting at the lower bound keeps the children sorted. It may move the siblings, so
  // references and pointers to them must not be used afterwards.
  if (isNew) it = children_.insert(it, RegistryKey(std::string(name)));
  if (created) *created = isNew;
  return *it;
}

bool RegistryKey::DeleteChild(std::string_view name) {
  const RegistryKey* child = FindChild(name);
  if (!child) return false;
  // The pointer from FindChild is turned into an index, since erase needs an iterator. Later
  // siblings move down, so pointers to them go stale.
  children_.erase(children_.begin() + (child - children_.data()));
  return true;
}

bool RegistryKey::Clear() {
  bool had = !values_.empty() || !children_.empty();
  values_.clear();
  children_.clear();
  return had;
}

const RegistryKey* RegistryTree::Find(std::string_view root,
                                      const std::vector<std::string>& path) const {
  const RegistryKey* key = top_.FindChild(root);
  for (const auto& part : path) {
    // Tested before each step, so a missing root or middle key ends the walk. An empty path gives
    // the root itself.
    if (!key) return nullptr;
    key = key->FindChild(part);
  }
  return key;
}

RegistryKey* RegistryTree::Find(std::string_view root, const std::vector<std::string>& path) {
  return const_cast<RegistryKey*>(std::as_const(*this).Find(root, path));
}

RegistryKey& RegistryTree::Create(std::string_view root, const std::vector<std::string>& path,
                                  bool* created) {
  bool isNew = false;
  RegistryKey* key = &top_.Child(root, &isNew);
  // isNew is overwritten at each step and ends up describing the last component only. Creating
  // R\a\b where R\a exists reports true; asking for R\a alone reports false.
  for (const auto& part : path) key = &key->Child(part, &isNew);
  if (created) *created = isNew;
  return *key;
}

bool RegistryTree::Remove(std::string_view root, const std::vector<std::string>& path) {
  if (path.empty()) return top_.DeleteChild(root);
  std::vector<std::string> parentPath(path.begin(), path.end() - 1);
  RegistryKey* parent = Find(root, parentPath);
  return parent && parent->DeleteChild(path.back());
}

std::string RegistryTree::Format() const {
  std::string out(kHeader);
  out += "\n\n";
  for (const auto& root : top_.Children()) AppendKey(out, root, root.Name());
  return out;
}

bool RegistryTree::Parse(std::string_view text, RegistryTree* out, std::string* error) {
  auto fail = [&](int line, std::string_view why) {
    if (error) *error = "line " + std::to_string(line) + ": " + std::string(why);
    return false;
  };
  // A byte order mark would otherwise be part of the first line and make the exact header
  // comparison fail.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  // Built apart from *out, which is replaced only when the whole text has been read. After a
  // failure *out is as it was.
  RegistryTree tree;
  LineReader reader{text};
  std::string_view line;
  bool sawHeader = false;
  RegistryKey* current = nullptr;
  std::string root;
  std::vector<std::string> parts;
  while (reader.Next(&line)) {
    std::string_view t = Trim(line);
    if (t.empty() || t.front() == ';') continue;
    if (!sawHeader) {
      if (t != kHeader && t != kHeader4) return fail(reader.number, "not a registry file");
      sawHeader = true;
      continue;
    }
    if (t.front() == '[') {
      // The last bracket is taken because a key name may itself contain one: [R\a]b] names the key
      // a]b.
      std::size_t close = t.rfind(']');
      if (close == std::string_view::npos) return fail(reader.number, "section without ']'");
      std::string_view path = t.substr(1, close - 1);
      bool remove = !path.empty() && path.front() == '-';
      if (remove) path.remove_prefix(1);
      if (!SplitKeyPath(path, &root, &parts)) return fail(reader.number, "bad key path");
      if (remove) {
        tree.Remove(root, parts);
        // Removing a key can free or move the one current points to. Clearing it also means a
        // value line directly after a [-key] section is refused.
        current = nullptr;
      } else {
        // A section that appears twice continues the same key, so its values are merged.
        current = &tree.Create(root, parts);
      }
      continue;
    }
    if (t.front() != '"' && t.front() != '@') return fail(reader.number, "unexpected text");
    if (!current) return fail(reader.number, "value outside a key");
    std::string name;
    std::string_view rest;
    // The name stays empty, which is how the default value is stored; AppendValue writes it back
    // as @.
    if (t.front() == '@') {
      rest = t.substr(1);
    } else {
      auto after = ReadQuoted(t, &name);
      if (!after) return fail(reader.number, "value name without closing quote");
      rest = *after;
    }
    rest = TrimLeft(rest);
    if (rest.empty() || rest.front() != '=') return fail(reader.number, "value without '='");
    rest = TrimLeft(rest.substr(1));

    std::string data;
    DWORD type = 0;
    // name=- removes a value set earlier in the text; a name that is not there is ignored.
    if (rest == "-") {
      current->DeleteValue(name);
      continue;
    }
    if (!rest.empty() && rest.front() == '"') {
      auto after = ReadQuoted(rest, &data);
      if (!after || !Trim(*after).empty()) return fail(reader.number, "bad string value");
      // Puts back the closing zero that AppendValue left out, so "ab" is stored as 3 bytes.
      data += '\0';
      type = kTypeString;
    } else if (StartsWithNoCase(rest, "dword:")) {
      auto v = ParseHexNumber(Trim(rest.substr(6)), 8);
      if (!v) return fail(reader.number, "bad dword value");
      AppendLe32(data, static_cast<std::uint32_t>(*v));
      type = kTypeDword;
    } else if (StartsWithNoCase(rest, "hex")) {
      rest.remove_prefix(3);
      type = kTypeBinary;
      if (!rest.empty() && rest.front() == '(') {
        std::size_t close = rest.find(')');
        if (close == std::string_view::npos) return fail(reader.number, "bad hex type");
        auto v = ParseHexNumber(rest.substr(1, close - 1), 8);
        if (!v) return fail(reader.number, "bad hex type");
        // The type is kept whatever the length of the data, so hex(4):01 gives a DWORD value of
        // one byte, just as it was written.
        type = *v;
        rest.remove_prefix(close + 1);
      }
      if (rest.empty() || rest.front() != ':') return fail(reader.number, "bad hex value");
      // A list continues on the next line after a trailing backslash.
      std::string list;
      std::string_view piece = rest.substr(1);
      // Continuation lines advance reader.number, so the first line is kept for error messages.
      int startLine = reader.number;
      while (true) {
        std::string_view part = Trim(piece);
        bool more = !part.empty() && part.back() == '\\';
        if (more) part.remove_suffix(1);
        list += part;
        if (!more) break;
        // Reads the next raw line, past the skipping of blanks and comments in the main loop. A
        // blank line therefore ends the list, and a comment line makes it fail.
        if (!reader.Next(&piece)) return fail(startLine, "hex value cut short");
      }
      if (!ParseHexList(list, &data)) return fail(startLine, "bad hex value");
    } else {
      return fail(reader.number, "unknown value kind");
    }
    current->SetValue(name, type, data);
  }
  // An empty text counts as an empty tree, but one holding only comments does not, as it never
  // showed a header.
  if (!sawHeader && !Trim(text).empty()) return fail(reader.number, "not a registry file");
  *out = std::move(tree);
  return true;
}

}  // namespace platform
