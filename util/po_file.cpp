#include "util/po_file.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <deque>
#include <limits>
#include <optional>
#include <utility>

#include "platform/paths.h"
#include "platform/text.h"
#include "toolkit/id_exception.h"

namespace {

// White space as the wide C library classifies it, fixed here so that the process
// locale cannot change what a file means.
bool IsSpace(char32_t c) {
  switch (c) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000: return true;
    default: return c >= 0x2000 && c <= 0x200A;
  }
}
bool IsDigit(char32_t c) { return c >= '0' && c <= '9'; }
bool IsLetter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
int HexValue(char32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}

std::string ToUtf8(std::u32string_view text) { return platform::Utf32ToUtf8(text); }

// Decodes strict UTF-8 and reads CR LF as LF, as a text-mode read does. The offset of the
// first ill-formed byte, if any.
std::optional<std::size_t> DecodeUtf8(std::string_view bytes, std::u32string& out) {
  std::u32string decoded;
  std::optional<std::size_t> bad = platform::Utf8ToUtf32(bytes, decoded);
  out.clear();
  out.reserve(decoded.size());
  for (std::size_t i = 0; i < decoded.size(); ++i)
    if (!(decoded[i] == '\r' && i + 1 < decoded.size() && decoded[i + 1] == '\n'))
      out += decoded[i];
  return bad;
}

// The parse state the grammar's actions share.
struct PoActions {
  std::deque<std::string> pending;
  PoEntry current;
  std::vector<PoEntry> finished;

  static std::string Stripped(std::u32string_view matched) {
    auto strip = [](char32_t c) {
      return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '"';
    };
    std::size_t begin = 0, end = matched.size();
    while (begin < end && strip(matched[begin])) ++begin;
    while (end > begin && strip(matched[end - 1])) --end;
    return ToUtf8(matched.substr(begin, end - begin));
  }

  std::string Joined() {
    std::string text;
    for (std::string& piece : pending) text += piece;
    pending.clear();
    return text;
  }

  std::string PopPending() {
    if (pending.empty()) return {};
    std::string front = std::move(pending.front());
    pending.pop_front();
    return front;
  }

  void String(std::u32string_view matched) { pending.push_back(Stripped(matched)); }
  void QuotedString(std::u32string_view content) { pending.push_back(ToUtf8(content)); }

  void Comment(std::u32string_view matched) {
    std::string text = Stripped(matched);
    if (text.size() < 2 || text[1] != ',') {
      current.comments.push_back(std::move(text));
    } else if (text.find("fuzzy") != std::string::npos) {
      current.fuzzy = 1;
    }
  }

  void StrId() {
    current.name = PopPending();
    // The leading digits of the number's text, as a signed decimal.
    std::string number = PopPending();
    std::int64_t value = 0;
    const char* first = number.data();
    const char* last = first + number.size();
    if (first != last && *first == '+') ++first;
    std::from_chars(first, last, value);
    if (value > std::numeric_limits<std::int32_t>::max())
      value = std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min())
      value = std::numeric_limits<std::int32_t>::min();
    current.id = static_cast<std::int32_t>(value);
  }

  void MsgId() { current.msgid = Joined(); }

  void MsgStr() {
    current.msgstr = Joined();
    finished.push_back(std::move(current));
    current = PoEntry{};
  }
};

// The grammar, by hand: each rule advances `p` only when it matches, and an action fires
// as soon as its own rule has matched, even when an enclosing rule fails afterwards.
class PoParser {
 public:
  PoParser(std::u32string_view text, PoActions& actions) : s_(text), actions_(actions) {}

  // Where the file rule stopped; the whole text when it consumed everything.
  std::size_t ParseFile() {
    std::size_t p = 0;
    SkipSpace(p);
    while (Entry(p)) {
    }
    return p;
  }

 private:
  void SkipSpace(std::size_t& p) const {
    while (p < s_.size() && IsSpace(s_[p])) ++p;
  }

  bool Literal(std::size_t& p, std::string_view literal) const {
    if (s_.size() - p < literal.size()) return false;
    for (std::size_t k = 0; k < literal.size(); ++k)
      if (s_[p + k] != static_cast<char32_t>(literal[k])) return false;
    p += literal.size();
    return true;
  }

  bool Char(std::size_t& p, char32_t c) const {
    if (p >= s_.size() || s_[p] != c) return false;
    ++p;
    return true;
  }

  bool String(std::size_t& p) {
    std::size_t q = p;
    if (!Char(q, '"')) return false;
    while (q < s_.size() && s_[q] != '"') {
      if (s_[q] != '\\') {
        ++q;
        continue;
      }
      if (q + 1 >= s_.size()) return false;
      char32_t escaped = s_[q + 1];
      if (escaped != 'x' && escaped != 'X') {
        q += 2;
        continue;
      }
      // \x with one or two hexadecimal digits worth at most 0x7F; nothing else.
      int digits = 0, value = 0;
      while (digits < 2 && q + 2 + digits < s_.size() && HexValue(s_[q + 2 + digits]) >= 0) {
        value = value * 16 + HexValue(s_[q + 2 + digits]);
        ++digits;
      }
      if (digits == 0 || value > 0x7F) return false;
      q += 2 + static_cast<std::size_t>(digits);
    }
    const std::size_t contentEnd = q;
    if (!Char(q, '"')) return false;
    SkipSpace(q);
    // The text between the quotes as it stands: spaces at a piece's ends belong to it
    // (translators' tools wrap long texts after a space).
    actions_.QuotedString(s_.substr(p + 1, contentEnd - p - 1));
    p = q;
    return true;
  }

  bool Strings(std::size_t& p) {
    if (!String(p)) return false;
    while (String(p)) {
    }
    return true;
  }

  bool Comment(std::size_t& p) {
    std::size_t q = p;
    if (!Char(q, '#')) return false;
    while (q < s_.size() && s_[q] != '\n' && s_[q] != '\r') ++q;
    if (q < s_.size()) {
      if (s_[q] == '\r' && q + 1 < s_.size() && s_[q + 1] == '\n') ++q;
      ++q;
    }
    SkipSpace(q);
    actions_.Comment(s_.substr(p, q - p));
    p = q;
    return true;
  }

  // A word whose first character passes `first` and the rest `rest`, then white space.
  template <class First, class Rest>
  bool Word(std::size_t& p, First first, Rest rest) {
    std::size_t q = p;
    if (q >= s_.size() || !first(s_[q])) return false;
    ++q;
    while (q < s_.size() && rest(s_[q])) ++q;
    SkipSpace(q);
    actions_.String(s_.substr(p, q - p));
    p = q;
    return true;
  }

  bool Identifier(std::size_t& p) {
    return Word(
        p, [](char32_t c) { return IsLetter(c) || c == '_'; },
        [](char32_t c) { return IsLetter(c) || IsDigit(c) || c == '_'; });
  }

  bool Number(std::size_t& p) { return Word(p, IsDigit, IsDigit); }

  bool ResourceId(std::size_t& p) {
    std::size_t q = p;
    if (!Literal(q, "#.")) return false;
    SkipSpace(q);
    if (!Char(q, '{')) return false;
    SkipSpace(q);
    if (!Identifier(q) || !Char(q, '=')) return false;
    SkipSpace(q);
    if (!Number(q) || !Char(q, '}')) return false;
    SkipSpace(q);
    actions_.StrId();
    p = q;
    return true;
  }

  bool Keyword(std::size_t& p, std::string_view keyword) {
    std::size_t q = p;
    if (!Literal(q, keyword)) return false;
    SkipSpace(q);
    if (!Strings(q)) return false;
    p = q;
    return true;
  }

  bool Entry(std::size_t& p) {
    std::size_t q = p;
    while (ResourceId(q) || Comment(q)) {
    }
    if (!Keyword(q, "msgid")) return false;
    actions_.MsgId();
    if (!Keyword(q, "msgstr")) return false;
    actions_.MsgStr();
    p = q;
    return true;
  }

  std::u32string_view s_;
  PoActions& actions_;
};

}  // namespace

std::vector<PoEntry> ParsePoText(std::string_view bytes, std::string_view name) {
  std::u32string text;
  if (auto bad = DecodeUtf8(bytes, text))
    throw StreamingException() << "Unable to translate file (" << std::string(name)
                               << ") - invalid UTF-8 at byte "
                               << static_cast<std::int32_t>(std::min<std::size_t>(*bad, INT32_MAX));
  std::u32string_view view(text);
  if (!view.empty() && view.front() >= 256) view.remove_prefix(1);  // a byte-order mark

  PoActions actions;
  PoParser parser(view, actions);
  std::size_t stop = parser.ParseFile();
  if (stop != view.size())
    throw StreamingException() << "Unable to translate file (" << std::string(name)
                               << ") - parsing error\n"
                               << ToUtf8(view.substr(stop));
  return std::move(actions.finished);
}

void ReadPoFile(const std::filesystem::path& name, std::vector<PoEntry>* entries) {
  std::string bytes;
  if (!platform::ReadWholeFile(name, bytes))
    throw StreamingException() << "Unable to open input file (" << name.string() << ")";
  std::vector<PoEntry> parsed = ParsePoText(bytes, name.string());
  if (entries) entries->swap(parsed);
}
