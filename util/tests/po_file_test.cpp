/*
 * Checks how gettext PO translation files are read, through ParsePoText for text in memory and
 * ReadPoFile for files on disk. Parse and ParseError wrap the in-memory parser under the fixed
 * name test.po, so the expected error messages can be spelled out in full. The file tests write
 * exact bytes into a temporary folder and check what a failed or a successful read leaves in the
 * caller's vector. The last test first has msgfmt accept its files, so what is refused afterwards
 * comes from this reader's narrower grammar.
 */
#include "util/po_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/tests/support/temp_dir.h"
#include "support/run_command.h"
#include "toolkit/id_exception.h"

namespace {

std::vector<PoEntry> Parse(const std::string& text) { return ParsePoText(text, "test.po"); }

// Turns the outcome into a string: the message of the StreamingException, or "no error" when the
// text parses, so an unexpected success shows up as an ordinary mismatch. Another exception type
// passes through and fails the test.
std::string ParseError(const std::string& text) {
  try {
    Parse(text);
  } catch (const StreamingException& e) {
    return e.Message();
  }
  return "no error";
}

// Binary mode keeps CR LF, NUL and invalid bytes exactly as given. The stream is a temporary,
// destroyed at the end of the statement, so the file is flushed and closed before a test reads it.
void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(PoFileTest, EntriesAreReadAsWritten) {
  struct Case {
    const char* what;
    std::string text;
    std::string msgid;
    std::string msgstr;
  };
  // Escapes are expected back undecoded: "\\n" in this source is a backslash and an n, and both
  // characters must return. A real line break inside the quotes is a single character and returns
  // as one, with CR LF reduced to LF.
  const Case cases[] = {
      {"pieces are joined", "msgid \"a\" \"b\"\nmsgstr \"c\"\n", "ab", "c"},
      {"header entry", "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n",
       "", "Content-Type: text/plain; charset=UTF-8\\n"},
      {"a line break inside the quotes stays", "msgid \"one\ntwo\"\nmsgstr \"eins\nzwei\"",
       "one\ntwo", "eins\nzwei"},
      {"escapes stay as written", "msgid \"Tab\\there\\n\" msgstr \"\\\\ \\x41\\101\"",
       "Tab\\there\\n", "\\\\ \\x41\\101"},
      {"an escaped quote at the end stays", "msgid \"say \\\"\"\nmsgstr \"x\"", "say \\\"", "x"},
      {"spaces inside the quotes stay", "msgid \" Value: \"\n\"of \" \"\"\nmsgstr \"\\tWert \"",
       " Value: of ", "\\tWert "},
      {"CR LF lines read as LF", "msgid \"a\r\nb\"\r\nmsgstr \"c\"\r\n", "a\nb", "c"},
      {"a byte-order mark is skipped", "\xEF\xBB\xBFmsgid \"a\"\nmsgstr \"b\"\n", "a", "b"},
      {"a replacement character is text", "msgid \"?\"\nmsgstr \"\xEF\xBF\xBD\"\n", "?",
       "\xEF\xBF\xBD"},
      {"UTF-8 texts", "msgid \"Flow\"\nmsgstr \"Durchfluss \xC3\xBC\"\n", "Flow",
       "Durchfluss \xC3\xBC"},
      {"white space before the first entry", "\n\n  \tmsgid\t\"a\"msgstr\"b\"", "a", "b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<PoEntry> entries = Parse(c.text);
    // A wrong count ends the test here, before entries[0] could index an empty vector.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].msgid, c.msgid);
    EXPECT_EQ(entries[0].msgstr, c.msgstr);
    EXPECT_EQ(entries[0].name, "");
    EXPECT_EQ(entries[0].id, 0);
  }
  // Input without an entry is valid and gives an empty list, not an error.
  EXPECT_TRUE(Parse("").empty());
  EXPECT_TRUE(Parse(" \n\t\r\n").empty());
}

TEST(PoFileTest, CommentsFlagsAndResourceIds) {
  // The entries carry, in turn, a fuzzy flag next to another flag, two resource-id lines, and a
  // malformed resource-id line. Flags and names must not carry over: fuzzy is 0 again in the
  // second entry and the name is empty again in the third.
  std::vector<PoEntry> entries = Parse(
      "# translator's note\n"
      "#: dialog.cpp:12\n"
      "#, fuzzy, c-format\n"
      "msgid \"Flow\"\nmsgstr \"Durchfluss\"\n"
      "\n"
      "#, c-format\n"
      "#. {IDS_FIRST = 7}\n"
      "#. { IDS_SECOND =120 }  \n"
      "msgid \"Port\"\nmsgstr \"Anschluss\"\n"
      "#. {IDS_BROKEN = x}\n"
      "msgid \"Rest\"\nmsgstr \"Ruhe\"\n");
  ASSERT_EQ(entries.size(), 3u);
  // The flag line is missing from the stored comments because it only sets fuzzy; the other two
  // lines are kept with their leading marks.
  EXPECT_EQ(entries[0].comments,
            (std::vector<std::string>{"# translator's note", "#: dialog.cpp:12"}));
  EXPECT_EQ(entries[0].fuzzy, 1);
  EXPECT_EQ(entries[0].name, "");

  EXPECT_EQ(entries[1].fuzzy, 0);            // a flag line without "fuzzy" sets nothing
  EXPECT_TRUE(entries[1].comments.empty());  // and is not stored
  EXPECT_EQ(entries[1].name, "IDS_SECOND");  // the last resource-id line counts
  EXPECT_EQ(entries[1].id, 120);

  // A "#." line without a number is a comment, but its identifier stays collected.
  EXPECT_EQ(entries[2].comments, (std::vector<std::string>{"#. {IDS_BROKEN = x}"}));
  EXPECT_EQ(entries[2].msgid, "IDS_BROKENRest");
  EXPECT_EQ(entries[2].name, "");
}

TEST(PoFileTest, WhatTheGrammarDoesNotTakeIsAParsingError) {
  const std::string entry = "msgid \"a\"\nmsgstr \"b\"\n";
  struct Case {
    const char* what;
    std::string text;
    std::string rest;  // where the message says parsing stopped
  };
  // The rest starts at the beginning of the entry that failed, its comment lines included, not at
  // the offending character: for "\\xg" it is the whole text from msgid on. Entries completed
  // before it are left out, so after one good entry only "garbage" remains. In the unterminated
  // case the string opened before "open" runs on to the quote before b, and the b that follows
  // fits nothing.
  const Case cases[] = {
      {"comment between msgid and msgstr", "msgid \"a\"\n# no\nmsgstr \"b\"\n",
       "msgid \"a\"\n# no\nmsgstr \"b\"\n"},
      {"text after the last msgstr", entry + "garbage", "garbage"},
      {"comment after the last msgstr", entry + "# obsolete\n", "# obsolete\n"},
      {"context", "msgctxt \"menu\"\n" + entry, "msgctxt \"menu\"\n" + entry},
      {"plural",
       "msgid \"file\"\nmsgid_plural \"files\"\nmsgstr[0] \"Datei\"\nmsgstr[1] \"Dateien\"\n",
       "msgid \"file\"\nmsgid_plural \"files\"\nmsgstr[0] \"Datei\"\nmsgstr[1] \"Dateien\"\n"},
      {"text after the resource-id brace", "#. {IDS_A = 1} x\n" + entry,
       "#. {IDS_A = 1} x\n" + entry},
      {"\\x without a digit", "msgid \"\\xg\"\nmsgstr \"b\"", "msgid \"\\xg\"\nmsgstr \"b\""},
      {"\\x above 0x7F", "msgid \"\\x80\"\nmsgstr \"b\"", "msgid \"\\x80\"\nmsgstr \"b\""},
      {"unterminated string", entry + "msgid \"open\nmsgstr \"b\"", "msgid \"open\nmsgstr \"b\""},
      {"missing msgstr", entry + "msgid \"lonely\"\n", "msgid \"lonely\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ParseError(c.text), "Unable to translate file (test.po) - parsing error\n" + c.rest);
  }
  // The accepted side of the limits: \x7F is the highest value taken, one above it fails in the
  // table, and a single hex digit as in \x7 is enough. An empty msgstr still makes an entry.
  EXPECT_EQ(Parse("msgid \"\\x7F\\x7\\101\"\nmsgstr \"\"").size(),
            1u);  // small \x and octal are fine
}

TEST(PoFileTest, DamagedOrMissingFilesFailWithTheirNameAndLeaveTheEntries) {
  TempDir folder;
  // An entry put in beforehand shows whether a failed read touches the vector. The four failures
  // below share it, so damage by one of them would show in the check after the last.
  std::vector<PoEntry> entries(1);
  entries[0].msgid = "kept";

  auto message = [&](const std::filesystem::path& path) {
    try {
      ReadPoFile(path, &entries);
    } catch (const StreamingException& e) {
      return e.Message();
    }
    return std::string("no error");
  };
  EXPECT_EQ(message(folder / "absent.po"),
            "Unable to open input file (" + (folder / "absent.po").string() + ")");
  // Naming a folder instead of a file gives the same message as a missing file.
  EXPECT_EQ(message(folder.path()), "Unable to open input file (" + folder.path().string() + ")");
  // The length 3 is passed because the NUL would otherwise end the literal. The two good lines
  // take 10 + 11 = 21 bytes, so the NUL is byte 21 counted from 0 and passes the UTF-8 check,
  // while 0xFF at byte 22 is the first invalid one.
  WriteFile(folder / "binary.po",
            std::string("msgid \"a\"\nmsgstr \"b\"\n") + std::string("\0\xFF\xFE", 3));
  EXPECT_EQ(message(folder / "binary.po"), "Unable to translate file (" +
                                               (folder / "binary.po").string() +
                                               ") - invalid UTF-8 at byte 22");
  // C0 AF is an overlong two-byte form of "/" (0x2F), which UTF-8 forbids. It follows the seven
  // bytes of msgid, a space and a quote, hence byte 7.
  WriteFile(folder / "overlong.po", "msgid \"\xC0\xAF\"\nmsgstr \"\"");
  EXPECT_NE(message(folder / "overlong.po").find("invalid UTF-8 at byte 7"), std::string::npos);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].msgid, "kept");

  WriteFile(folder / "good.po", "msgid \"a\"\nmsgstr \"b\"\nmsgid \"c\"\nmsgstr \"d\"\n");
  // A successful read replaces the old content: appending to the kept entry would give three
  // entries, not two.
  ReadPoFile(folder / "good.po", &entries);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].msgstr, "d");
  // A null output pointer is allowed; the file is then read without handing its entries over.
  EXPECT_NO_THROW(ReadPoFile(folder / "good.po", nullptr));
}

TEST(PoFileTest, FilesThatGettextAcceptsReadAsTheGrammarSays) {
  TempDir folder;
  // A file as translators write it: header, comments, fuzzy entry, multi-line strings,
  // escapes, resource ids, CR LF line ends.
  const std::string plain =
      "# German translations of QuorinLink.\r\n"
      "msgid \"\"\r\n"
      "msgstr \"\"\r\n"
      "\"Project-Id-Version: QuorinLink 4.10\\n\"\r\n"
      "\"MIME-Version: 1.0\\n\"\r\n"
      "\"Content-Type: text/plain; charset=UTF-8\\n\"\r\n"
      "\"Content-Transfer-Encoding: 8bit\\n\"\r\n"
      "\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\r\n"
      "\r\n"
      "#: main_frame.cpp:40\r\n"
      "msgid \"Flow Rate\"\r\n"
      "msgstr \"Durchfluss\"\r\n"
      "\r\n"
      "#, fuzzy\r\n"
      "msgid \"Sound \"\r\n"
      "\"Speed\"\r\n"
      "msgstr \"Schall\"\r\n"
      "\"geschwindigkeit\"\r\n"
      "\r\n"
      "#. {IDS_PORT = 18001}\r\n"
      "msgid \"Port\\t%d\\n\"\r\n"
      "msgstr \"Anschluss\\t%d\\n\"\r\n"
      "\r\n"
      "msgid \"Say \\\"hello\\\" \\\\ bye\"\r\n"
      "msgstr \"Sag \\\"hallo\\\" \\\\ tsch\xC3\xBCss\"\r\n";
  // What gettext also accepts and the program's reader refuses (its grammar has no
  // contexts or plurals): the file fails as a whole.
  const std::string extended = plain +
                               "\r\nmsgctxt \"menu\"\r\nmsgid \"File\"\r\nmsgstr \"Datei\"\r\n"
                               "\r\nmsgid \"%d file\"\r\nmsgid_plural \"%d files\"\r\n"
                               "msgstr[0] \"%d Datei\"\r\nmsgstr[1] \"%d Dateien\"\r\n";
  WriteFile(folder / "plain.po", plain);
  WriteFile(folder / "extended.po", extended);
  for (const char* name : {"plain.po", "extended.po"}) {
    // The compiled catalogue goes to /dev/null because only the exit status counts. Without msgfmt
    // on the path the shell reports a non-zero status, so the test fails here rather than being
    // skipped.
    CommandResult check =
        RunCommand("msgfmt --check -o /dev/null " + ShellQuoted((folder / name).string()));
    ASSERT_EQ(check.status, 0) << name << ": " << check.output;
  }

  std::vector<PoEntry> entries;
  ReadPoFile(folder / "plain.po", &entries);
  // The header counts as an entry with an empty msgid, followed by Flow Rate, Sound Speed, the
  // port text and the quoted greeting.
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(entries[0].msgid, "");
  EXPECT_EQ(entries[0].comments,
            (std::vector<std::string>{"# German translations of QuorinLink."}));
  // The CR LF line ends lie between the quoted pieces of the header, so joining the pieces must
  // leave no CR behind.
  EXPECT_EQ(entries[0].msgstr.find('\r'), std::string::npos);
  EXPECT_EQ(entries[1].msgstr, "Durchfluss");
  EXPECT_EQ(entries[2].msgid, "Sound Speed");
  EXPECT_EQ(entries[2].msgstr, "Schallgeschwindigkeit");
  EXPECT_EQ(entries[2].fuzzy, 1);
  EXPECT_EQ(entries[3].name, "IDS_PORT");
  EXPECT_EQ(entries[3].id, 18001);
  EXPECT_EQ(entries[3].msgid, "Port\\t%d\\n");
  EXPECT_EQ(entries[4].msgid, "Say \\\"hello\\\" \\\\ bye");

  // This file opens with the same five readable entries; the msgctxt after them is what makes the
  // read throw.
  EXPECT_THROW(ReadPoFile(folder / "extended.po", &entries), StreamingException);
  EXPECT_EQ(entries.size(), 5u);
}

}  // namespace
