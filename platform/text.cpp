/*
 * Converts text between UTF-8, UTF-16, UTF-32 and Windows-1252, formats numbers without regard to
 * the process locale, and compares names with ASCII case folded. The conversions pass through
 * single code points: DecodeUtf8 takes them out of UTF-8 and AppendUtf8 writes them. Ill-formed
 * UTF-8 becomes U+FFFD, except in Utf8ToUtf32, which stops and reports where it found it. The
 * formatting functions share ToChars, which repeats the conversion until its buffer is large
 * enough.
 */
#include "platform/text.h"

#include <cstdint>
#include <vector>

namespace platform {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at `pos` and moves past it. An ill-formed sequence moves past
// its longest well-formed start only, so the byte that broke it is read again.
char32_t DecodeUtf8(std::string_view s, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  // The caller must make sure that `pos` is inside the text. At least one byte is consumed in each
  // call, so the loops that call this come to an end.
  unsigned char lead = byte(pos++);
  if (lead < 0x80) return lead;
  int more;
  char32_t cp;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the first continuation byte
  // C0 and C1 are left out because they could only start overlong forms of ASCII; like stray
  // continuation bytes and F5 to FF they reach the last branch.
  if (lead >= 0xC2 && lead <= 0xDF) {
    more = 1, cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    more = 2, cp = lead & 0x0F;
    if (lead == 0xE0) lo = 0xA0;  // overlong
    if (lead == 0xED) hi = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    more = 3, cp = lead & 0x07;
    if (lead == 0xF0) lo = 0x90;  // overlong
    if (lead == 0xF4) hi = 0x8F;  // above U+10FFFF
  } else {
    return kReplacement;
  }
  // The narrowed range holds for the first continuation byte only, so it is reset to 80-BF after
  // each round.
  for (int i = 0; i < more; ++i, lo = 0x80, hi = 0xBF) {
    // Returns without moving past the offending byte: E2 82 'b' gives one U+FFFD, and the 'b' is
    // decoded by the next call. The size is tested first, so nothing is read behind the end.
    if (pos >= s.size() || byte(pos) < lo || byte(pos) > hi) return kReplacement;
    // Each byte adds six bits. For E2 82 AC, cp goes from 0x2 to 0x82 to 0x20AC.
    cp = (cp << 6) | (byte(pos++) & 0x3F);
  }
  return cp;
}

// The limits are the largest values that 7, 11 and 16 payload bits can hold, plus one. U+20AC
// takes the third branch and gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Code points of the bytes 0x80 to 0x9F; the undefined ones keep their own value.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

// Gives the Windows-1252 byte for a code point, or -1 when there is none. U+20AC is found at index
// 0 and gives 0x80; U+0080 itself is not in the table and gives -1, while U+0081 is and gives
// 0x81.
int Cp1252Byte(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (int i = 0; i < 32; ++i)
    if (kCp1252High[i] == cp) return 0x80 + i;
  return -1;
}

unsigned char FoldAscii(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// Shifts the 26 letters that start at `from` to those that start at `to`. Bytes of 0x80 and above
// fall outside the range whether char is signed or not, so UTF-8 sequences stay intact.
std::string MapAscii(std::string_view text, char from, char to) {
  std::string out(text);
  for (char& c : out)
    if (c >= from && c <= static_cast<char>(from + 25)) c = static_cast<char>(c - from + to);
  return out;
}

// Runs to_chars with a growing buffer; the fixed form of a large value needs over 300.
template <typename Convert>
std::string ToChars(Convert convert) {
  std::vector<char> buf(64);
  for (;;) {
    // The conversion may run several times, so `convert` must give the same result on each call.
    // The sizes are 64, 256, 1024 and so on; 1e300 with 17 decimals needs 319 characters and fits
    // on the third try.
    std::to_chars_result r = convert(buf.data(), buf.data() + buf.size());
    if (r.ec == std::errc{}) return std::string(buf.data(), r.ptr);
    buf.resize(buf.size() * 4);
  }
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  // Enough for any input: no byte yields more than one unit, and a four-byte sequence yields two.
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    char32_t cp = DecodeUtf8(utf8, pos);
    if (cp < 0x10000) {
      out += static_cast<char16_t>(cp);
    } else {
      // Splits the 20 bits left after the subtraction: U+1D11E gives 0xD11E, whose upper ten bits
      // make 0xD834 and lower ten 0xDD1E.
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
  }
  return out;
}

// Returns the byte offset of the first ill-formed sequence, or nullopt when the whole text was
// good. After an error `out` keeps what was decoded before it.
std::optional<std::size_t> Utf8ToUtf32(std::string_view utf8, std::u32string& out) {
  out.clear();
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    const std::size_t start = pos;
    char32_t cp = DecodeUtf8(utf8, pos);
    // U+FFFD can also be a genuine character of the text, spelled EF BF BD; only when those bytes
    // are not there does it signal an error.
    if (cp == kReplacement && utf8.substr(start, 3) != "\xEF\xBF\xBD") return start;
    out += cp;
  }
  return std::nullopt;
}

std::string Utf32ToUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t cp : text) AppendUtf8(out, cp);
  return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    char32_t cp = utf16[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      // The ++i also consumes the low half, so the loop does not meet it again as an unpaired one.
      // D834 DD1E gives 0x10000 + 0xD000 + 0x11E = 0x1D11E.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[++i] - 0xDC00);
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = kReplacement;
    }
    AppendUtf8(out, cp);
  }
  return out;
}

std::string Cp1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    auto b = static_cast<unsigned char>(c);
    // Outside 80-9F the byte value is the code point itself.
    AppendUtf8(out, (b >= 0x80 && b <= 0x9F) ? kCp1252High[b - 0x80] : b);
  }
  return out;
}

std::string Utf8ToCp1252(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    // One '?' stands for a whole character, not for each of its bytes. Ill-formed input ends here
    // too, since U+FFFD has no byte in the code page.
    int b = Cp1252Byte(DecodeUtf8(utf8, pos));
    out += static_cast<char>(b < 0 ? '?' : b);
  }
  return out;
}

std::string FormatGeneral(double value, int precision) {
  return ToChars([&](char* first, char* last) {
    // %g treats precision 0 as 1, and printf reads a negative one as absent, meaning six digits;
    // here both become 1.
    return std::to_chars(first, last, value, std::chars_format::general,
                         precision < 1 ? 1 : precision);
  });
}

std::string FormatFixed(double value, int decimals) {
  return ToChars([&](char* first, char* last) {
    return std::to_chars(first, last, value, std::chars_format::fixed, decimals < 0 ? 0 : decimals);
  });
}

// Without a precision, to_chars writes the shortest text that reads back as the same value of that
// type. This is why float has an overload of its own: widened to double, 0.1f would need many more
// digits.
std::string FormatShortest(double value) {
  return ToChars([&](char* first, char* last) { return std::to_chars(first, last, value); });
}

std::string FormatShortest(float value) {
  return ToChars([&](char* first, char* last) { return std::to_chars(first, last, value); });
}

namespace detail {

// Strips the blanks around a number and one leading '+'. The result is a view into the caller's
// text, which must outlive it. Blanks inside are kept, so "1.5 2" comes back whole and the parser
// has to refuse what follows the number.
std::optional<std::string_view> NumberBody(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n\v\f";
  std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return std::nullopt;
  // The second search cannot fail, because the first has already found a character that is not
  // blank.
  text = text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
  // from_chars takes no '+'; a second sign after it ("+-1") is refused.
  if (text.front() == '+') {
    text.remove_prefix(1);
    if (text.empty() || text.front() == '-' || text.front() == '+') return std::nullopt;
  }
  return text;
}

}  // namespace detail

int CompareNoCase(std::string_view a, std::string_view b) {
  std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Compared as unsigned bytes, so that those from 0x80 up sort after ASCII on every platform,
    // whether char is signed there or not.
    unsigned char x = FoldAscii(static_cast<unsigned char>(a[i]));
    unsigned char y = FoldAscii(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  // The common part is equal, so the shorter text sorts first: "level" comes before "Level2".
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  // Texts of different length cannot be equal, since folding never changes the length; testing
  // that first saves the walk.
  return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

std::string ToLowerAscii(std::string_view text) { return MapAscii(text, 'A', 'a'); }
std::string ToUpperAscii(std::string_view text) { return MapAscii(text, 'a', 'A'); }

}  // namespace platform
