// The configuration data set over an instrument data object that holds a known set of
// files (no communication): sections, typed access, XML and snapshot files, defaults,
// automatic saves and snapshots.
#include "config/quorin_hmi_data.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <thread>

#include "comm/target_data_mgr.h"
#include "config/config_file_dialogs.h"
#include "config/config_section.h"
#include "config/hmi_section.h"
#include "config/snapshot_file.h"
#include "config/xml_config_file.h"
#include "platform/compound_file.h"
#include "platform/module.h"
#include "platform/paths.h"
#include "sim/testing/private_registry.h"
#include "support/known_configuration.h"
#include "support/scripted_config_file_dialogs.h"
#include "support/test_records.h"
#include "toolkit/program_strings.h"
#include "toolkit/scripted_prompt.h"
#include "toolkit/ui_queue.h"

namespace fs = std::filesystem;

namespace {

// The initializer runs before main, which registers the environment in time for the first test.
// GoogleTest takes ownership of the object.
[[maybe_unused]] ::testing::Environment* const kRegistry =
    ::testing::AddGlobalTestEnvironment(new PrivateRegistryEnvironment);

using Bytes = std::vector<std::uint8_t>;

// Copies the bytes out so that records compare by content, not by address. Tests that loop over
// every file id also pass null for absent files, so they rely on FileRecordBlock accepting it.
Bytes BlockOf(const FlashFileRecord* record) {
  const auto block = FileRecordBlock(record);
  return Bytes(block.begin(), block.end());
}

// A record without a payload gives an empty vector, so a missing section shows up as a failed
// comparison instead of a null read.
Bytes PayloadOf(const FlashFileRecord* record) {
  const std::uint8_t* payload = FileRecordPayload(record);
  return payload ? Bytes(payload, payload + FileRecordPayloadBytes(record)) : Bytes{};
}

class QuorinHmiDataTest : public testing::Test {
 protected:
  QuorinHmiDataTest()
      : prompt_(std::make_shared<ScriptedPrompt>(IDYES)),
        promptScope_(prompt_),
        dialogs_(std::make_shared<ScriptedConfigFileDialogs>()),
        dialogsScope_(dialogs_) {
    // The process id keeps test programs running at the same time apart, and the counter keeps the
    // tests within one process apart.
    static std::atomic<int> counter{0};
    dir_ = fs::temp_directory_path() /
           ("hmi-data-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::create_directories(dir_);
    ::setenv("QUORIN_DATA_DIR", (dir_ / "data").c_str(), 1);
    // Files 4, 6, 9 and 10 of the known configuration (every byte stands for a value its
    // XML names), and file 12, which XML does not carry.
    data_.SetUnitInfo(MakeUnitInfo().Bytes());
    // The known configuration is local to the constructor; data_ gets copies of its records, so
    // nothing is shared with it afterwards.
    CXmlConfigFile known;
    FillKnownConfiguration(known);
    for (int id : {4, 6, 9, 10}) data_.SetRecord(id, CopyFileRecord(known.GetRecord(id).get()));
    data_.SetRecord(12, MakeRecord(12, 64, 1, 12));
  }
  ~QuorinHmiDataTest() override {
    ::unsetenv("QUORIN_DATA_DIR");
    // The error_code overload reports a failed removal here instead of throwing out of the
    // destructor.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Returned by value, so a call such as LoadFromFile(File(...).c_str()) works: the temporary path
  // lives until the full expression ends.
  fs::path File(const std::string& name, const std::string& text) const {
    const fs::path path = dir_ / name;
    WriteFileBytes(path, text);
    return path;
  }

  // The reference for "unchanged": the bytes data_ holds for this file at the time of the call.
  Bytes InstrumentBlock(int fileId) const {
    return BlockOf(data_.GetFileMgr()->GetRecord(fileId).get());
  }

  // Members are built in this order and destroyed in reverse, so each scope is installed after its
  // service exists and removed before the fixture lets go of that service.
  std::shared_ptr<ScriptedPrompt> prompt_;
  PromptServiceScope promptScope_;
  std::shared_ptr<ScriptedConfigFileDialogs> dialogs_;
  ConfigFileDialogsScope dialogsScope_;
  fs::path dir_;
  CTargetDataMgr data_;
};

TEST_F(QuorinHmiDataTest, StartsAsACopyOfTheInstrument) {
  CQuorinHmiData set(nullptr, &data_);
  EXPECT_EQ(*set.GetUnitInfo(), data_.GetUnitInfo());
  // The loop covers absent files as well: a file missing on the instrument must be missing in the
  // data set too.
  for (int id = 0; id < kFileIdCount; ++id) {
    EXPECT_EQ(BlockOf(set.FindSection(id)), InstrumentBlock(id)) << "file " << id;
  }
  // Sections are the data set's own.
  FileRecordPayload(set.FindSection(6))[0] ^= 0xFF;
  // The edit above makes the record's check word stale; it has to be refreshed before the record
  // counts as valid again.
  set.RefreshChecksums();
  EXPECT_TRUE(IsValidFileRecord(set.FindSection(6)));
  EXPECT_NE(BlockOf(set.FindSection(6)), InstrumentBlock(6));
  // ModuleSet still has the bytes as they came from the instrument, so edits stay distinguishable
  // from the original.
  EXPECT_EQ(BlockOf(set.ModuleSet()->GetRecord(6).get()), InstrumentBlock(6));

  // Starts at 7 so that a 0 afterwards proves the call wrote the flag.
  std::uint8_t flag = 7;
  set.IsManufacturingSupport(&flag);
  EXPECT_EQ(flag, 0);
  EXPECT_TRUE(set.CanEditData(nullptr));

  // Without an identification the data set reports a default UnitInfo. Without any data object it
  // has no sections, and a download returns false.
  CTargetDataMgr unidentified;
  CQuorinHmiData blank(nullptr, &unidentified);
  EXPECT_EQ(*blank.GetUnitInfo(), UnitInfo());
  CQuorinHmiData none(nullptr, nullptr);
  EXPECT_EQ(none.FindSection(6), nullptr);
  EXPECT_FALSE(none.DownloadToModule(DownloadForce::kAlways, FlashErase::kEraseFirst));
}

TEST_F(QuorinHmiDataTest, FindCreateAndSetSection) {
  CQuorinHmiData set(nullptr, &data_);
  EXPECT_EQ(set.FindSection(5), nullptr);
  for (int id : {-1, 20, 127}) {
    EXPECT_EQ(set.FindSection(id), nullptr) << id;
    EXPECT_EQ(set.CreateSection(id, 10, 1), nullptr) << id;
  }
  // Each call has one argument out of range, the size or the version, and the rest acceptable, so
  // the null result can be pinned on that argument.
  EXPECT_EQ(set.CreateSection(5, 8194, 1), nullptr);
  EXPECT_EQ(set.CreateSection(5, 10, 256), nullptr);

  // Create replaces whatever is there with a zero-filled, sealed record.
  FlashFileRecord* created = set.CreateSection(10, 56, 1);
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(set.FindSection(10), created);
  EXPECT_TRUE(IsValidFileRecord(created));
  EXPECT_EQ(created->FileId(), 10);
  EXPECT_EQ(created->Version(), 1);
  EXPECT_EQ(PayloadOf(created), Bytes(56, 0));

  // Set reseals the caller's record when asked and stores a copy of it.
  FlashFileRecordPtr mine = MakeRecord(7, 52, 1, 3);
  FileRecordPayload(mine.get())[0] ^= 0x55;
  // Confirms that the flipped byte broke the record; only then does the check after SetSection
  // show that the caller's own record was resealed.
  ASSERT_FALSE(IsValidFileRecord(mine.get()));
  set.SetSection(mine.get(), SectionCheck::kRecompute);
  EXPECT_TRUE(IsValidFileRecord(mine.get()));
  EXPECT_NE(set.FindSection(7), mine.get());
  EXPECT_EQ(BlockOf(set.FindSection(7)), BlockOf(mine.get()));
  // A change to the caller's record after the call must not reach the stored section.
  FileRecordPayload(mine.get())[1] ^= 0x55;
  EXPECT_NE(PayloadOf(set.FindSection(7)), PayloadOf(mine.get()));

  // Without the flag the record is stored as it is, check word and all.
  FlashFileRecordPtr unsealed = MakeRecord(7, 52, 1, 8);
  FileRecordPayload(unsealed.get())[0] ^= 0x55;
  // Takes the whole buffer, check word included, because a reseal would alter just that part.
  const Bytes raw(unsealed->Data(), unsealed->Data() + unsealed->BufferSize());
  set.SetSection(unsealed.get(), SectionCheck::kKeep);
  EXPECT_EQ(Bytes(set.FindSection(7)->Data(),
                  set.FindSection(7)->Data() + set.FindSection(7)->BufferSize()),
            raw);

  // A record of no section's id, a short block and null change nothing.
  FlashFileRecordPtr foreign = CreateFileRecord(25, 4, 1);
  // Id 25 belongs to no section and the second record is only two bytes long. Both calls ask for
  // recomputing, so the refusal must come before any use of such a record.
  set.SetSection(foreign.get(), SectionCheck::kRecompute);
  FlashFileRecord tiny(Bytes{0x44, 0x54});
  set.SetSection(&tiny, SectionCheck::kRecompute);
  set.SetSection(nullptr, SectionCheck::kRecompute);
  EXPECT_EQ(BlockOf(set.FindSection(9)), InstrumentBlock(9));
}

TEST_F(QuorinHmiDataTest, TypedSectionAccess) {
  CQuorinHmiData set(nullptr, &data_);
  // Present and long enough: its own payload.
  EXPECT_EQ(CSysConfigSection(&set).Access(SectionAccess::kExisting),
            FileRecordPayload(set.FindSection(6)));
  // Missing: null, or a new zero-filled section of the minimum size and version.
  EXPECT_EQ(CSysOutputSection(&set).Access(SectionAccess::kExisting), nullptr);
  // File 7 is absent in the fixture, so kCreate has to make it: 52 zero bytes, version 1.
  std::uint8_t* output = CSysOutputSection(&set).Access(SectionAccess::kCreate);
  ASSERT_NE(output, nullptr);
  EXPECT_EQ(set.FindSection(7)->Version(), 1);
  EXPECT_EQ(PayloadOf(set.FindSection(7)), Bytes(52, 0));
  // Too short: replaced, its content lost.
  set.SetSection(MakeRecord(4, 20, 2).get(), SectionCheck::kRecompute);
  // The record has 20 payload bytes where this section needs 40. kExisting refuses it, while
  // kCreate puts 40 zero bytes in its place instead of extending it.
  EXPECT_EQ(CSysAuxCfgSection(&set).Access(SectionAccess::kExisting), nullptr);
  ASSERT_NE(CSysAuxCfgSection(&set).Access(SectionAccess::kCreate), nullptr);
  EXPECT_EQ(set.FindSection(4)->Version(), 2);
  EXPECT_EQ(PayloadOf(set.FindSection(4)), Bytes(40, 0));
  EXPECT_EQ(CSysParamSection(nullptr).Access(SectionAccess::kCreate), nullptr);
}

// XML files change the seven sections they name, and only those.
TEST_F(QuorinHmiDataTest, LoadXmlFiles) {
  const std::string sysConfigOnly =
      "<OruLinkCfgFile Version=\"53\">\n<SystemConfiguration FileID=\"6\" Version=\"1\">\n"
      "<CoarseSamplingRate>2</CoarseSamplingRate>\n</SystemConfiguration>\n</OruLinkCfgFile>\n";
  {
    CQuorinHmiData set(nullptr, &data_);
    EXPECT_TRUE(set.LoadFromFile(File("sysconfig.XML", sysConfigOnly).c_str()));
    // Bytes no tag names are zero, as in the freshly read record.
    Bytes expected(160, 0);
    // The tag sets the byte at offset 4. The other 159 must be zero although the instrument's file
    // 6 had values there: a section named in the XML is rebuilt from zeros, not merged with the
    // old one.
    expected[4] = 2;
    EXPECT_EQ(PayloadOf(set.FindSection(6)), expected);
    EXPECT_TRUE(IsValidFileRecord(set.FindSection(6)));
    for (int id : {4, 9, 10, 12})
      EXPECT_EQ(BlockOf(set.FindSection(id)), InstrumentBlock(id)) << id;
    // Sections that the XML does not name are not created either.
    for (int id : {5, 7, 19}) EXPECT_EQ(set.FindSection(id), nullptr) << id;
  }
  {
    CQuorinHmiData set(nullptr, &data_);
    const std::string unknownOnly =
        "<OruLinkCfgFile Version=\"53\"><Other FileID=\"12\" "
        "Version=\"1\"><X>1</X></Other></OruLinkCfgFile>";
    // The XML is well formed but names none of the seven sections. That counts as a failed load,
    // yet shows no message, as the count at the end confirms.
    EXPECT_FALSE(set.LoadFromFile(File("unknown.xml", unknownOnly).c_str()));
    EXPECT_EQ(BlockOf(set.FindSection(12)), InstrumentBlock(12));
  }
  EXPECT_EQ(prompt_->AskedCount(), 0u);
}

TEST_F(QuorinHmiDataTest, LoadASnapshotReplacesEverySection) {
  // The snapshot holds just files 5 and 6, so the loop over every id also proves that 4, 9, 10 and
  // 12 disappear from the data set instead of surviving next to the loaded files.
  QuorinFileMgrPtr saved = CQuorinFileMgr::CreateFileMgr(MakeUnitInfo().Bytes());
  saved->SetRecord(5, MakeRecord(5, 22, 1, 55));
  saved->SetRecord(6, MakeRecord(6, 160, 1, 66));
  const fs::path path = dir_ / "saved.qfd";
  SaveFileSetSnapshot(path, *saved);

  CQuorinHmiData set(nullptr, &data_);
  EXPECT_TRUE(set.LoadFromFile(path.c_str()));
  for (int id = 0; id < kFileIdCount; ++id) {
    EXPECT_EQ(BlockOf(set.FindSection(id)), BlockOf(saved->GetRecord(id).get())) << "file " << id;
  }

  // A file that is no snapshot: shown, and the sections stay.
  CQuorinHmiData other(nullptr, &data_);
  EXPECT_FALSE(other.LoadFromFile(File("damaged.qfd", "not a compound file").c_str()));
  EXPECT_EQ(prompt_->AskedCount(), 1u);
  EXPECT_EQ(BlockOf(other.FindSection(9)), InstrumentBlock(9));
}

// Save asks for the file in the remembered folder; Shift chooses the XML form. Both forms
// hold the sections as edited.
TEST_F(QuorinHmiDataTest, SaveToFileInBothForms) {
  CQuorinHmiData set(nullptr, &data_);
  FileRecordPayload(set.FindSection(10))[2] = 0x42;
  // Reseals the record after the edit above, so the saved forms are made from a valid section.
  set.RefreshChecksums();

  dialogs_->answer = (dir_ / "saved.qfd").string();
  EXPECT_TRUE(set.SaveToFile());
  const QuorinFileMgrPtr snapshot = LoadFileSetSnapshot(dir_ / "saved.qfd");
  EXPECT_EQ(BlockOf(snapshot->GetRecord(10).get()), BlockOf(set.FindSection(10)));
  // File 12 has no XML form, but a snapshot carries it.
  EXPECT_EQ(BlockOf(snapshot->GetRecord(12).get()), InstrumentBlock(12));
  EXPECT_EQ(UnitInfo(snapshot->UnitInfoBytes()), data_.GetUnitInfo());

  dialogs_->keys.shift = true;
  dialogs_->answer = (dir_ / "saved.xml").string();
  EXPECT_TRUE(set.SaveToFile());
  const std::string xml = ReadFileBytes(dir_ / "saved.xml");
  // rfind with position 0 matches only at the very start, so this tests how the file begins, line
  // end included.
  EXPECT_EQ(xml.rfind("<OruLinkCfgFile Version=\"53\">\r\n", 0), 0u);
  for (const ConfigSection& section : ConfigSections()) {
    EXPECT_NE(xml.find("<" + std::string(section.element) + " FileID=\"" +
                       std::to_string(section.fileId)),
              std::string::npos)
        << section.element;
  }
  EXPECT_NE(xml.find("help=\"0-Geometric, 1-Gravity, 2=Average\""), std::string::npos);
  // Built over null, so whatever it holds after the load can only have come from the XML file.
  CQuorinHmiData reread(nullptr, nullptr);
  EXPECT_TRUE(reread.LoadFromFile((dir_ / "saved.xml").c_str()));
  // File 6 holds floats of more digits than the XML keeps.
  for (int id : {4, 9, 10}) {
    EXPECT_EQ(BlockOf(reread.FindSection(id)), BlockOf(set.FindSection(id))) << "file " << id;
  }
  EXPECT_EQ(PayloadOf(reread.FindSection(7)), Bytes(52, 0));  // written from zeros

  // Two saves, two dialogs, in the order made. The remembered folder, filter and extension are
  // what the data set passed to each.
  ASSERT_EQ(dialogs_->asked.size(), 2u);
  EXPECT_TRUE(dialogs_->asked[0].save);
  EXPECT_EQ(dialogs_->asked[0].defaultExtension, "qfd");
  EXPECT_EQ(dialogs_->asked[0].filter, kSnapshotConfigFilter);
  EXPECT_EQ(dialogs_->asked[1].defaultExtension, "xml");
  EXPECT_EQ(dialogs_->asked[1].filter, kXmlConfigFilter);
  EXPECT_EQ(dialogs_->asked[1].folderKey, "ConfigFilesDir");

  // No answer stands for a cancelled dialog. Both calls then return false without a message, and
  // the null path is what makes LoadFromFile ask.
  dialogs_->answer.reset();
  EXPECT_FALSE(set.SaveToFile());
  EXPECT_FALSE(set.LoadFromFile(nullptr));
  EXPECT_EQ(dialogs_->asked.back().filter, kOpenConfigFilter);
  EXPECT_FALSE(dialogs_->asked.back().save);
  EXPECT_EQ(prompt_->AskedCount(), 0u);
}

// Saving without Shift writes a snapshot whatever the name typed, and loading tells the
// two kinds apart by their content.
TEST_F(QuorinHmiDataTest, AFileLoadsByWhatItIsNotByItsName) {
  CQuorinHmiData set(nullptr, &data_);
  FileRecordPayload(set.FindSection(10))[2] = 0x42;
  set.RefreshChecksums();
  dialogs_->answer = (dir_ / "snapshot.xml").string();
  ASSERT_TRUE(set.SaveToFile());
  dialogs_->keys.shift = true;
  dialogs_->answer = (dir_ / "text.qfd").string();
  ASSERT_TRUE(set.SaveToFile());
  // Makes sure the two files really contradict their names before either is loaded; otherwise the
  // loop below would prove nothing.
  ASSERT_TRUE(platform::CompoundFile::HasSignature(dir_ / "snapshot.xml"));
  ASSERT_EQ(ReadFileBytes(dir_ / "text.qfd").rfind("<OruLinkCfgFile", 0), 0u);

  for (const char* name : {"snapshot.xml", "text.qfd"}) {
    CQuorinHmiData loaded(nullptr, nullptr);
    ASSERT_TRUE(loaded.LoadFromFile((dir_ / name).c_str())) << name;
    for (int id : {4, 9, 10})
      EXPECT_EQ(BlockOf(loaded.FindSection(id)), BlockOf(set.FindSection(id))) << name << id;
  }
  EXPECT_EQ(prompt_->AskedCount(), 0u);
}

// Each message about a file keeps the program's text and adds the file and the reason.
TEST_F(QuorinHmiDataTest, FileMessagesNameTheFileAndTheReason) {
  // The expected texts below are the program's own strings, so these have to be installed before
  // the first message is built.
  InstallProgramStrings();
  QuorinFileMgrPtr saved = CQuorinFileMgr::CreateFileMgr(MakeUnitInfo().Bytes());
  saved->SetRecord(6, MakeRecord(6, 160, 1, 66));
  SaveFileSetSnapshot(dir_ / "good.qfd", *saved);
  const std::string good = ReadFileBytes(dir_ / "good.qfd");
  std::string damaged = good;
  damaged.resize(600);  // the header says more sectors than the file holds

  struct Case {
    const char* name;
    std::string bytes;  // written to <name>; nothing written for "missing"
    const char* text;
    std::string reason;
  };
  // The explicit length 16 is needed because the picture's bytes contain zeros, at which a plain
  // literal would end. The cut XML is 49 bytes long, so byte 48, counted from 0, is its last.
  const std::vector<Case> cases = {
      {"damaged.qfd", damaged, "Unable to open file", "the file is damaged"},
      {"picture.qfd", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "Invalid file format",
       "not a configuration file"},
      {"notes.qfd", "just some words", "Invalid file format", "not a configuration file"},
      {"cut.xml", "<OruLinkCfgFile Version=\"53\"><SystemConfiguration", "Invalid file format",
       "damaged at byte 48"},
      {"empty.qfd", "", "Unable to open file", "the file is empty"},
      {"missing.qfd", "", "Unable to open file", "No such file or directory"},
      {"locked.qfd", good, "Unable to open file", "Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = dir_ / c.name;
    if (std::string(c.name) != "missing.qfd") WriteFileBytes(path, c.bytes);
    if (std::string(c.name) == "locked.qfd") {
      // Permissions do not stop root, so the load would succeed and the expected message would not
      // come.
      if (::geteuid() == 0) continue;  // root reads any file
      fs::permissions(path, fs::perms::none);
    }
    CQuorinHmiData set(nullptr, &data_);
    // The prompt is shared by the whole loop and its count keeps growing, so each case looks for
    // exactly one more message.
    const std::size_t before = prompt_->AskedCount();
    EXPECT_FALSE(set.LoadFromFile(path.c_str()));
    ASSERT_EQ(prompt_->AskedCount(), before + 1);
    // The message has three lines: the program's text, the full path and the reason.
    EXPECT_EQ(prompt_->Asked().back().text,
              std::string(c.text) + "\n" + path.string() + "\n" + c.reason);
    EXPECT_EQ(BlockOf(set.FindSection(9)), InstrumentBlock(9)) << "nothing is lost";
  }
}

TEST_F(QuorinHmiDataTest, XmlTextRoundTripAndErrors) {
  CQuorinHmiData set(nullptr, &data_);
  const std::string first = set.GetXmlText();
  // Text handed over in memory has bare line feeds, unlike a saved XML file, whose lines end in a
  // carriage return and line feed.
  EXPECT_EQ(first.find('\r'), std::string::npos);
  EXPECT_NE(first.find("<SystemParameters FileID=\"10\""), std::string::npos);

  CQuorinHmiData other(nullptr, nullptr);
  EXPECT_TRUE(other.LoadXmlText(first.c_str()));
  for (int id : {4, 9, 10})
    EXPECT_EQ(BlockOf(other.FindSection(id)), BlockOf(set.FindSection(id))) << id;
  const std::string second = other.GetXmlText();
  // Text made from what was just read must match exactly, file 6 included: digits dropped by the
  // first writing are already gone, so a second pass loses nothing more.
  EXPECT_EQ(second, first);

  EXPECT_FALSE(other.LoadXmlText(nullptr));
  EXPECT_FALSE(other.LoadXmlText(""));
  // One message for the two failed calls together: null and empty text both return false, but only
  // one of them shows a box.
  ASSERT_EQ(prompt_->AskedCount(), 1u);
  EXPECT_EQ(prompt_->Asked()[0].text, "Unable to parse xml string");
}

TEST_F(QuorinHmiDataTest, DefaultConfiguration) {
  // Both modules are declared before the data sets that use their base addresses, so they are
  // destroyed after them.
  platform::Module plugin;
  ASSERT_EQ(plugin.Load(platform::ProgramDir() / "QuorinHmiTestFixed.so"), ERROR_SUCCESS);
  platform::Module withoutTemplate;
  ASSERT_EQ(withoutTemplate.Load(platform::ProgramDir() / "QuorinHmiTestPair.so"), ERROR_SUCCESS);

  // The reference for the program's defaults, made by loading the rendered template through the
  // ordinary XML path.
  CQuorinHmiData defaults(nullptr, nullptr);
  ASSERT_TRUE(defaults.LoadXmlText(RenderConfigTemplate().c_str()));

  // A module without a template of its own: the program's defaults.
  CQuorinHmiData plain(withoutTemplate.Base(), nullptr);
  EXPECT_TRUE(plain.LoadDefaultConfig());
  for (int id : {10, 6, 5, 4, 7, 9, 19}) {
    EXPECT_EQ(BlockOf(plain.FindSection(id)), BlockOf(defaults.FindSection(id))) << id;
  }
  CQuorinHmiData onlyNamed(withoutTemplate.Base(), nullptr);
  // With no name given and no template in the module, kNamedOnly must not fall back on the
  // program's defaults; the data set stays empty.
  EXPECT_FALSE(onlyNamed.LoadDefaultConfig(nullptr, CQuorinHmiData::DefaultTemplates::kNamedOnly));
  EXPECT_EQ(onlyNamed.FindSection(6), nullptr);

  // A plug-in's own template comes after the program's, and shapes its XML text.
  CQuorinHmiData own(plugin.Base(), nullptr);
  EXPECT_TRUE(own.LoadDefaultConfig());
  // The value is stored low byte first: 220 at offset 2 and 5 at offset 3 give 220 + 5 * 256 =
  // 1500.
  EXPECT_EQ(
      FileRecordPayload(own.FindSection(10))[2] | FileRecordPayload(own.FindSection(10))[3] << 8,
      1500);
  // Section 6 is not in the plug-in's template, so the program's default has to remain.
  EXPECT_EQ(BlockOf(own.FindSection(6)), BlockOf(defaults.FindSection(6)));
  const std::string text = own.GetXmlText();
  EXPECT_NE(text.find("<RxBufSize help=\"plug-in default\">1500</RxBufSize>"), std::string::npos);
  // The text follows the plug-in's template: section 6 is in the data set but is not written out.
  EXPECT_EQ(text.find("SystemConfiguration"), std::string::npos);
  EXPECT_FALSE(
      own.LoadDefaultConfig("NO_SUCH_TEMPLATE", CQuorinHmiData::DefaultTemplates::kNamedOnly));
  EXPECT_EQ(prompt_->AskedCount(), 0u);
}

TEST_F(QuorinHmiDataTest, AutoSaveNamesItsFileAfterTheUnit) {
  // Matches the end of the name, two groups of six digits and the extension. The part in front is
  // checked separately, as it depends on the unit.
  const std::regex time("_[0-9]{6}_[0-9]{6}\\.qfd$");
  auto withSerial = [](std::uint8_t fill) {
    std::array<std::uint8_t, UnitInfo::kBytes> bytes{};
    const UnitInfo unit = MakeUnitInfo();
    const auto valid = unit.Bytes();
    std::copy(valid.begin(), valid.end(), bytes.begin());
    // The end is exclusive, so bytes 17 to 22 are overwritten. Filled with 0x12 they must appear
    // as "12121212"; filled with 0xFF they count as no serial number and give "Not_Valid".
    std::fill(bytes.begin() + 17, bytes.begin() + 23, fill);
    return bytes;
  };
  const struct {
    const char* what;
    std::optional<std::array<std::uint8_t, UnitInfo::kBytes>> unit;  // nothing: no identification
    std::string prefix;
  } cases[] = {
      {"no unit information", std::nullopt, "00000000"},
      {"serial number", withSerial(0x12), "12121212"},
      {"no serial number", withSerial(0xFF), "Not_Valid"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CTargetDataMgr data;
    if (c.unit) {
      ASSERT_TRUE(data.SetUnitInfo(*c.unit));
    }
    data.SetRecord(6, MakeRecord(6, 160, 1, 6));
    CQuorinHmiData set(nullptr, &data);
    std::string path;
    ASSERT_TRUE(set.AutoSave(path));
    // The fixture sets QUORIN_DATA_DIR to this data folder but does not create it, so AutoSave
    // must make both levels itself.
    EXPECT_EQ(fs::path(path).parent_path(), dir_ / "data" / "AutoSave");
    const std::string name = fs::path(path).filename().string();
    EXPECT_EQ(name.rfind(c.prefix, 0), 0u) << name;
    EXPECT_TRUE(std::regex_search(name, time)) << name;
    EXPECT_EQ(BlockOf(LoadFileSetSnapshot(path)->GetRecord(6).get()),
              BlockOf(data.GetFileMgr()->GetRecord(6).get()));
  }
  EXPECT_EQ(prompt_->AskedCount(), 0u);
}

TEST_F(QuorinHmiDataTest, AutoSaveAndSnapshotReportFailures) {
  CQuorinHmiData set(nullptr, &data_);
  // No folder can be made where a file stands.
  fs::create_directories(dir_ / "data");
  // A plain file with the folder's name blocks its creation even for root, which removing write
  // permission would not do.
  WriteFileBytes(dir_ / "data" / "AutoSave", "in the way");
  std::string path;
  EXPECT_FALSE(set.AutoSave(path));
  ASSERT_EQ(prompt_->AskedCount(), 1u);
  EXPECT_EQ(prompt_->Asked()[0].textId, 18284u);

  // A snapshot's failure is its result alone: the remote caller is told, no box waits.
  fs::create_directories(dir_ / "folder.qfd");
  // One path lies in a folder that does not exist, the other is itself a folder.
  for (const fs::path& bad : {dir_ / "missing" / "x.qfd", dir_ / "folder.qfd"}) {
    EXPECT_FALSE(set.WriteSnapshot(bad.c_str())) << bad;
  }
  EXPECT_FALSE(set.WriteSnapshot(nullptr));
  // Still the one message from AutoSave: none of the three failed snapshots added another.
  EXPECT_EQ(prompt_->AskedCount(), 1u);
  const fs::path target = dir_ / "written.qfd";
  EXPECT_TRUE(set.WriteSnapshot(target.c_str()));
  EXPECT_EQ(BlockOf(LoadFileSetSnapshot(target)->GetRecord(10).get()), InstrumentBlock(10));
}

// A load asked for from another thread runs on the user-interface thread, its file dialog
// included.
TEST_F(QuorinHmiDataTest, LoadFromAnotherThreadRunsOnTheUiThread) {
  // The dispatcher hands calls from other threads to this queue, and the test's own thread plays
  // the user-interface thread by draining it.
  auto queue = std::make_shared<UiQueue>();
  UiDispatcherScope dispatcher(queue);
  CQuorinHmiData set(nullptr, &data_);
  dialogs_->answer =
      File("other.xml",
           "<OruLinkCfgFile Version=\"53\"><SystemParameters FileID=\"10\" Version=\"1\">"
           "<RxBufSize>1200</RxBufSize></SystemParameters></OruLinkCfgFile>")
          .string();
  std::atomic<bool> done{false};
  // A plain bool is enough: the worker writes it before setting done, and it is read here only
  // after join.
  bool loaded = false;
  std::thread ipc([&] {
    loaded = set.LoadFromFile(nullptr);
    done = true;
  });
  // Must come before join. The worker waits for its load to run on this thread, so joining first
  // would leave both waiting. The five seconds bound a load that does not finish.
  EXPECT_TRUE(queue->DrainUntil([&] { return done.load(); }, std::chrono::seconds(5)));
  ipc.join();
  EXPECT_TRUE(loaded);
  EXPECT_EQ(dialogs_->askedOnUiThread, std::vector<bool>{true});
  // Low byte first again: 176 + 4 * 256 = 1200.
  EXPECT_EQ(
      FileRecordPayload(set.FindSection(10))[2] | FileRecordPayload(set.FindSection(10))[3] << 8,
      1200);
}

}  // namespace
