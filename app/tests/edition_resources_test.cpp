/*
 * Checks the loading of edition bundles, Qt resource files that replace some of the program's
 * texts, pictures and documents. A load reads the file, lets IsSoundRccData judge its structure
 * and then makes it the bundle in use for the lookup functions; a failed load returns an error
 * code and keeps the earlier bundle. The bundle is shared by the whole process, so the fixture
 * unloads it after each test. Cut, altered and handmade bundles test the structure check on its
 * own.
 */
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QResource>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/program_resources.h"
#include "app/rcc_data_check.h"
#include "app/shell_hooks.h"
#include "app/shell_parts.h"
#include "platform/paths.h"
#include "support/app_test_application.h"
#include "toolkit/program_strings.h"
#include "toolkit/prompt.h"
#include "toolkit/resource_data.h"
#include "toolkit/scripted_prompt.h"
#include "toolkit/string_lookup.h"
#include "toolkit/ui/rich_edit_dialog.h"

namespace {

namespace fs = std::filesystem;

// Both folders are macros supplied by the build.
const fs::path kBundles = QUORIN_TEST_BUNDLE_DIR;
const fs::path kData = QUORIN_TEST_DATA_DIR;

std::string ReadFile(const fs::path& path) {
  std::string bytes;
  EXPECT_TRUE(platform::ReadWholeFile(path, bytes)) << path;
  return bytes;
}

// The stream is a temporary, so it is flushed and closed at the end of its statement and the file
// is complete when the path is returned. A file of the same name is overwritten.
fs::path TempFile(const std::string& name, const std::string& bytes) {
  const fs::path path = fs::path(::testing::TempDir()) / name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

class EditionResources : public ::testing::Test {
 protected:
  void SetUp() override { InstallProgramStrings(); }
  void TearDown() override { UnloadEditionResources(); }
};

TEST_F(EditionResources, EveryFormOfQtsResourceCompilerIsAcceptedAndSearchedFirst) {
  for (const char* form : {"zstd", "zlib", "none", "format1", "format2"}) {
    SCOPED_TRACE(form);
    ASSERT_EQ(LoadEditionResources(kBundles / (std::string(form) + ".rcc")), ERROR_SUCCESS);
    EXPECT_TRUE(HasEditionResources());
    // Strings 1 to 5 come from the edition, without the line end of the file.
    EXPECT_EQ(LoadText(1), "MaroviLink (Version: %s)");
    EXPECT_EQ(LoadText(3), "MaroviLink");
    EXPECT_EQ(LoadText(4), "Silver");
    EXPECT_EQ(LoadText(5), "KAVIX=0;NEV=1");
    // Other strings stay the program's even when the bundle has them.
    EXPECT_EQ(LoadText(18045), "Command Line Arg Error");
    // The edition takes over a fixed set of strings, so this one keeps the program's text.
    EXPECT_EQ(LoadText(128), "QuorinLink");
    // Pictures 10 and 11 and the icon come from it; a drawing serves as a picture.
    EXPECT_EQ(LoadProgramPicture(kBrandingPictureId).size(), QSize(200, 100));
    EXPECT_EQ(LoadProgramPicture(kTabStripPictureId).size(), QSize(40, 20));
    EXPECT_FALSE(LoadEditionIcon(kEditionIconId).isNull());
    // ResourceData and the rich-text documents see its other resources.
    const std::string html = "<html><body><p>Edition instructions</p></body></html>\n";
    // The two lookups spell the name with different capitals and find the same document: case does
    // not count.
    EXPECT_EQ(ResourceData("rt_richedit", "Rtf_Kavix_Init").GetAsText(), html);
    EXPECT_EQ(LoadRichTextDocument("rtf_kavix_init"), html);
    UnloadEditionResources();
  }
}

TEST_F(EditionResources, WithoutAnEditionTheProgramsOwnResourcesServe) {
  EXPECT_FALSE(HasEditionResources());
  EXPECT_EQ(LoadText(1), "QuorinLink (Version: %s)");
  EXPECT_EQ(LoadText(5), "KAVIX=1");
  const QPixmap branding = LoadProgramPicture(kBrandingPictureId);
  EXPECT_FALSE(branding.isNull());
  // Shows that the picture is the program's own, since the edition's measures 200 by 100.
  EXPECT_NE(branding.size(), QSize(200, 100));
  EXPECT_FALSE(LoadProgramPicture(kTabStripPictureId).isNull());
  EXPECT_TRUE(LoadEditionIcon(kEditionIconId).isNull());
  EXPECT_TRUE(LoadProgramPicture(99).isNull());
  const auto document = LoadRichTextDocument("RTF_KAVIX_INIT");
  ASSERT_TRUE(document.has_value());
  EXPECT_NE(document->find("Please read carefully"), std::string::npos);
  EXPECT_FALSE(LoadRichTextDocument("NO_SUCH_DOCUMENT").has_value());
}

TEST_F(EditionResources, AProgramFileCarryingABundleServesAsOne) {
  // The path names the running test program, which has a bundle inside it. The loader has to find
  // it within the executable, as it does not start at the first byte.
  ASSERT_EQ(LoadEditionResources("/proc/self/exe"), ERROR_SUCCESS);
  EXPECT_EQ(LoadText(3), "MaroviLink");
  EXPECT_EQ(LoadProgramPicture(kBrandingPictureId).size(), QSize(200, 100));
}

struct FailureCase {
  const char* name;
  std::string bytes;  // written to a file; "missing" names no file
  DWORD code;
};

TEST_F(EditionResources, AFileThatIsNoBundleFailsWithItsCodeAndChangesNothing) {
  std::string damaged = ReadFile(kData / "edition.rcc");
  // The offset is stored high byte first in bytes 8 to 11, so 0x7f in byte 9 makes it at least
  // 0x7f0000, more than eight million.
  damaged[9] = '\x7f';  // tree offset beyond the file
  // The codes separate the stages: no file, a file without a bundle, and a bundle whose structure
  // is broken. The header case gives its length of 8 because the text contains zero bytes, at
  // which a plain literal would end.
  const FailureCase cases[] = {
      {"missing", {}, ERROR_MOD_NOT_FOUND},
      {"text.txt", "KAVIX=1", ERROR_BAD_EXE_FORMAT},
      {"short.bin", "qr", ERROR_BAD_EXE_FORMAT},
      {"damaged.rcc", damaged, ERROR_INVALID_DATA},
      {"header_only.rcc", std::string("qres\0\0\0\3", 8), ERROR_INVALID_DATA},
      {"plain_elf", {}, ERROR_BAD_EXE_FORMAT},  // a program without a bundle
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path path;
    if (std::string(c.name) == "missing")
      path = fs::path(::testing::TempDir()) / "no-such.rcc";
    else if (std::string(c.name) == "plain_elf")
      path = "/bin/true";
    else
      path = TempFile(c.name, c.bytes);
    // Cleared so that the code read afterwards must come from this load.
    platform::SetLastError(0);
    EXPECT_EQ(LoadEditionResources(path), c.code);
    EXPECT_EQ(platform::GetLastError(), c.code);
    EXPECT_FALSE(HasEditionResources());
    // String 3 has no text of its own in the program, so an empty result shows that nothing of the
    // file was taken.
    EXPECT_EQ(LoadText(3), "");
  }
  EXPECT_EQ(LoadEditionResources(::testing::TempDir()), ERROR_BAD_EXE_FORMAT);  // a folder
}

TEST_F(EditionResources, AFailedLoadKeepsTheBundleInUse) {
  ASSERT_EQ(LoadEditionResources(kBundles / "zlib.rcc"), ERROR_SUCCESS);
  // The first four bytes mark the file as a bundle, so the error is invalid data and not a bad
  // format.
  EXPECT_EQ(LoadEditionResources(TempFile("broken.rcc", "qres....")), ERROR_INVALID_DATA);
  EXPECT_EQ(LoadText(3), "MaroviLink");
}

TEST_F(EditionResources, AMissingLibraryIsReportedAsLoadLibraryFailureAndStartUpGoesOn) {
  ShellHooks hooks;
  auto prompt = std::make_shared<ScriptedPrompt>(IDOK);
  PromptServiceScope scope(prompt);
  ShellParts parts(hooks);
  // The failure is shown in a box and the call returns normally, so start-up can continue. Error
  // 126 is ERROR_MOD_NOT_FOUND.
  parts.LoadResourceLibrary("/nonexistent/brand.rcc");
  ASSERT_EQ(prompt->AskedCount(), 1u);
  EXPECT_EQ(prompt->Asked()[0].text,
            "LoadLibrary failed with error 126: The specified module could not be found.\n"
            "/nonexistent/brand.rcc");
  EXPECT_EQ(prompt->Asked()[0].caption, "Error");
  EXPECT_EQ(prompt->Asked()[0].type, MB_OK);
  EXPECT_FALSE(HasEditionResources());

  parts.LoadResourceLibrary((kBundles / "none.rcc").string());
  // The count is still 1: a successful load shows no box.
  EXPECT_EQ(prompt->AskedCount(), 1u);
  EXPECT_EQ(LoadText(3), "MaroviLink");

  const fs::path damaged = TempFile("damaged.rcc", "qres\0\0\0\1 and nothing a bundle holds");
  parts.LoadResourceLibrary(damaged.string());
  ASSERT_EQ(prompt->AskedCount(), 2u);
  EXPECT_EQ(prompt->Asked()[1].text,
            "LoadLibrary failed with error 13: The data is invalid.\n" + damaged.string());
  EXPECT_EQ(LoadText(3), "MaroviLink") << "the bundle in use stays";
}

// Reads every entry the way the program does; under the address sanitizer a read outside
// the data fails the test.
void ReadEverything(const std::string& data) {
  // Qt keeps this pointer and does not copy the data, so the string must stay unchanged until it
  // is unregistered.
  const auto* bytes = reinterpret_cast<const uchar*>(data.data());
  // Qt may refuse the data itself; then there is nothing to read or to unregister.
  if (!QResource::registerResource(bytes, "/damaged")) return;
  QDirIterator it(":/damaged", QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QFile file(it.next());
    if (file.open(QIODevice::ReadOnly)) file.readAll();
  }
  // Unregistering needs the same pointer and root as registering. Without it Qt would go on using
  // the string after the caller has destroyed it.
  QResource::unregisterResource(bytes, "/damaged");
}

TEST_F(EditionResources, DamagedBundlesAreRefusedOrReadSafely) {
  for (const char* form : {"zstd", "format1"}) {
    SCOPED_TRACE(form);
    const std::string good = ReadFile(kBundles / (std::string(form) + ".rcc"));
    ASSERT_TRUE(IsSoundRccData(good));
    // Tries each shorter length from 0 up to one byte less than the file. A refusal is as good as
    // a harmless read, so neither is counted as a failure.
    for (std::size_t size = 0; size < good.size(); ++size) {
      const std::string cut = good.substr(0, size);
      if (IsSoundRccData(cut)) ReadEverything(cut);
    }
    for (std::size_t at = 0; at < good.size(); ++at) {
      // The first value inverts all eight bits of a byte, the second just the lowest, which turns
      // a count of 2 into 3 and so makes a small, plausible error.
      for (const char change : {'\xff', '\x01'}) {
        std::string flipped = good;
        flipped[at] = static_cast<char>(flipped[at] ^ change);
        if (IsSoundRccData(flipped)) ReadEverything(flipped);
      }
    }
  }
}

// A bundle by hand: header, one directory node (the root) pointing at `first` with
// `count` children, in format 1.
std::string RootOnly(std::uint32_t count, std::uint32_t first) {
  // Writes the high byte first, as the format requires: 20 becomes 00 00 00 14 in hex.
  auto be32 = [](std::uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 8), static_cast<char>(v)};
  };
  // The header takes 20 bytes: the mark, the version and the three offsets, which all point right
  // behind it.
  std::string data = "qres" + be32(1) + be32(20) + be32(20) + be32(20);
  // The node takes 14 bytes: name offset, flags with 2 for a directory, child count and first
  // child. The whole bundle is thus 34 bytes long.
  data += be32(0) + std::string("\0\2", 2) + be32(count) + be32(first);
  return data;
}

TEST(RccDataCheck, RefusesARootThatIsNoDirectoryAndPartsOutsideTheData) {
  // Made to pass a check that trusted the root: a file node at the root whose "children"
  // Qt would search far outside the data, and a names offset beyond it.
  const std::string crafted =
      QByteArray::fromHex(
          "71726573000000010000000000000053ff00000000000001008ffffffeff00000000000001008ffffeff0000"
          "000000"
          "0001008fffffffffff0000ff00000000000001008ffffeff00000000000001fffeff000000000000")
          .toStdString();
  // fromHex skips characters that are not hex digits, so the length confirms that the bytes
  // arrived complete.
  ASSERT_EQ(crafted.size(), 87u);
  EXPECT_FALSE(IsSoundRccData(crafted));
  EXPECT_EQ(LoadEditionResources(TempFile("crafted.rcc", crafted)), ERROR_INVALID_DATA);

  std::string fileRoot = RootOnly(0, 0);
  // Flags follow the four-byte name offset of the node, so their low byte is at 25; it changes
  // from 2 to 0.
  fileRoot[20 + 5] = 0;  // the root's flags: not a directory
  EXPECT_FALSE(IsSoundRccData(fileRoot));
  for (const std::size_t header : {8u, 12u, 16u}) {  // tree, data and names offsets
    std::string part = RootOnly(0, 0);
    part[header] = '\x7f';  // far past the end
    EXPECT_FALSE(IsSoundRccData(part)) << header;
    part = RootOnly(0, 0);
    // Changes the low byte of the offset from 20 to 4. The result lies within the data, so a check
    // against the end alone would accept it.
    part[header + 3] = 4;  // inside the header
    EXPECT_FALSE(IsSoundRccData(part)) << header;
  }
}

TEST(RccDataCheck, RefusesLoopsAndChildrenOutsideTheTree) {
  // The unchanged bundle passes, so the refusals below come from the altered values.
  EXPECT_TRUE(IsSoundRccData(RootOnly(0, 0)));
  EXPECT_FALSE(IsSoundRccData(RootOnly(1, 0)));  // the root as its own child
  // The tree has room for node 0 alone; node 1 would start at byte 34, where the data ends.
  EXPECT_FALSE(IsSoundRccData(RootOnly(1, 1)));  // a child past the end
  // First child plus count is 1 + 0xFFFFFFFF, which wraps to 0 in 32 bits and would then look like
  // a range inside the tree.
  EXPECT_FALSE(IsSoundRccData(RootOnly(0xFFFFFFFF, 1)));
  std::string wrongVersion = RootOnly(0, 0);
  // Byte 7 is the low byte of the version, which becomes 9.
  wrongVersion[7] = 9;
  EXPECT_FALSE(IsSoundRccData(wrongVersion));
}

}  // namespace
