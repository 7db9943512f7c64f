// The plug-in host over real plug-in libraries (tests/libs/hmi_plugin_fake.cpp, built
// beside the test programs): each case copies the libraries it wants into a folder of its
// own inside the program folder and enumerates that.
#include "config/hmi_plugin_host.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "config/hmi_plugin_dialogs.h"
#include "config/quorin_hmi_data.h"
#include "platform/paths.h"
#include "sim/testing/private_registry.h"
#include "toolkit/scripted_prompt.h"
#include "toolkit/sys_settings.h"

namespace fs = std::filesystem;

namespace {

[[maybe_unused]] ::testing::Environment* const kRegistry =
    ::testing::AddGlobalTestEnvironment(new PrivateRegistryEnvironment);

constexpr const char* kFixed = "QuorinHmiTestFixed.so";
constexpr const char* kXmlEdit = "QuorinHmiTestXmlEdit.so";
constexpr const char* kPair = "QuorinHmiTestPair.so";
constexpr const char* kNoConfig = "QuorinHmiTestNoConfig.so";
constexpr const char* kOld = "QuorinHmiTestOld.so";
constexpr const char* kUnversioned = "QuorinHmiTestUnversioned.so";

constexpr GUID kFixedId = platform::MakeGuid("{DEAAE92E-292B-477D-AFF6-FF9050BA49D9}");
constexpr GUID kPairAId = platform::MakeGuid("{0A0A0A0A-0000-4000-8000-00000000000A}");
constexpr GUID kPairBId = platform::MakeGuid("{0B0B0B0B-0000-4000-8000-00000000000B}");
constexpr GUID kForeignId = platform::MakeGuid("{12345678-1234-4234-8234-123456789ABC}");

// A folder inside the program folder holding copies of some of the test plug-ins.
class PluginFolder {
 public:
  explicit PluginFolder(const std::vector<std::string>& libraries) {
    static std::atomic<int> counter{0};
    path_ = platform::ProgramDir() /
            ("hmi-plugins-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::create_directories(path_);
    for (const std::string& name : libraries)
      fs::copy_file(platform::ProgramDir() / name, path_ / name);
  }
  ~PluginFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

// File 9 whose payload starts with the identifier of the editor that configured it.
FlashFileRecordPtr UserDataOf(const GUID& id, std::size_t payloadBytes = 256) {
  FlashFileRecordPtr record = CreateFileRecord(9, payloadBytes, 1);
  const auto bytes = platform::GuidToBytes(id);
  std::memcpy(FileRecordPayload(record.get()), bytes.data(), std::min(bytes.size(), payloadBytes));
  SealFileRecord(record.get());
  return record;
}

class ScriptedPluginDialogs : public IHmiPluginDialogs {
 public:
  std::optional<HmiEditorChoice> ChooseEditor(const std::vector<std::string>& names) override {
    editorLists.push_back(names);
    if (onChooseEditor) onChooseEditor();
    return editorAnswer;
  }
  std::optional<int> ChooseWizard(const std::vector<std::string>& names) override {
    wizardLists.push_back(names);
    return wizardAnswer;
  }
  void WarnAdvancedEditor() override { ++warnings; }

  std::optional<HmiEditorChoice> editorAnswer;
  std::optional<int> wizardAnswer;
  std::function<void()> onChooseEditor;
  std::vector<std::vector<std::string>> editorLists;
  std::vector<std::vector<std::string>> wizardLists;
  int warnings = 0;
};

class HmiPluginHostTest : public testing::Test {
 protected:
  HmiPluginHostTest()
      : prompt_(std::make_shared<ScriptedPrompt>(IDOK)),
        promptScope_(prompt_),
        dialogs_(std::make_shared<ScriptedPluginDialogs>()),
        dialogsScope_(dialogs_) {}

  // A host over copies of `libraries`, on a module whose file 9 is `userData`.
  CHmiPluginHost& Host(const std::vector<std::string>& libraries,
                       FlashFileRecordPtr userData = nullptr) {
    folder_.emplace(libraries);
    userData_ = std::move(userData);
    host_.emplace(folder_->Path(), [this] { return userData_; });
    host_->EnsurePluginList();
    return *host_;
  }

  // The name the bound library gives its first editor.
  static std::string BoundName(const HmiPluginBinding& binding) {
    HmiPluginInfo info{};
    return binding.GetInfo(0, &info) == 0 && info.name ? info.name : "";
  }

  std::shared_ptr<ScriptedPrompt> prompt_;
  PromptServiceScope promptScope_;
  std::shared_ptr<ScriptedPluginDialogs> dialogs_;
  HmiPluginDialogsScope dialogsScope_;
  std::optional<PluginFolder> folder_;
  FlashFileRecordPtr userData_;
  std::optional<CHmiPluginHost> host_;
};

struct EntryShape {
  std::string fileName;
  int index;
  std::string name;
  std::string wizardName;
  GUID id;
};

std::vector<EntryShape> ShapeOf(const std::vector<HmiPluginEntry>& entries) {
  std::vector<EntryShape> shape;
  for (const HmiPluginEntry& e : entries) {
    EXPECT_EQ(e.hasWizard, !e.wizardName.empty()) << e.name;
    shape.push_back({e.fileName, e.index, e.name, e.wizardName, e.id});
  }
  return shape;
}

bool operator==(const EntryShape& a, const EntryShape& b) {
  return a.fileName == b.fileName && a.index == b.index && a.name == b.name &&
         a.wizardName == b.wizardName && a.id == b.id;
}

void PrintTo(const EntryShape& e, std::ostream* os) {
  *os << "{" << e.fileName << ", " << e.index << ", " << e.name << ", " << e.wizardName << ", "
      << platform::FormatGuid(e.id) << "}";
}

const EntryShape kFixedEntry{kFixed, 0, "Fixed Transducer Configuration", "Fixed Transducer",
                             kFixedId};
const EntryShape kXmlEditEntry{kXmlEdit, 0, "Direct Module File Editor (Advanced)", "",
                               kDirectFileEditorId};
const EntryShape kEmptyEntry{"", 0, "", "", GUID_NULL};

TEST_F(HmiPluginHostTest, ListShapes) {
  struct Case {
    const char* what;
    std::vector<std::string> libraries;
    std::vector<EntryShape> entries;
  };
  const std::vector<Case> cases = {
      {"editor and advanced editor", {kXmlEdit, kFixed}, {kFixedEntry, kXmlEditEntry}},
      {"editor only: an empty advanced entry", {kFixed}, {kFixedEntry, kEmptyEntry}},
      {"advanced editor only", {kXmlEdit}, {kXmlEditEntry}},
      {"two editors of one library; a library without editor export is skipped",
       {kPair, kNoConfig},
       {{kPair, 0, "Pair Editor A", "Pair Wizard A", kPairAId},
        {kPair, 1, "Pair Editor B", "", kPairBId},
        kEmptyEntry}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CHmiPluginHost& host = Host(c.libraries);
    EXPECT_EQ(ShapeOf(host.Entries()), c.entries);
    EXPECT_TRUE(host.VersionMessage().empty()) << host.VersionMessage();
    host.EnsurePluginList();  // built once
    EXPECT_EQ(host.Entries().size(), c.entries.size());
  }
}

TEST_F(HmiPluginHostTest, AFolderWithoutPluginsIsSearchedAgainAndFails) {
  CHmiPluginHost& host = Host({});
  EXPECT_TRUE(host.Entries().empty());
  HmiPluginBinding binding;
  EXPECT_EQ(host.SelectConfigEditor(kHmiSelectNormal, binding), E_FAIL);
  EXPECT_EQ(host.SelectConfigWizard(binding), E_FAIL);

  fs::copy_file(platform::ProgramDir() / kFixed, folder_->Path() / kFixed);
  host.EnsurePluginList();
  EXPECT_EQ(ShapeOf(host.Entries()), (std::vector<EntryShape>{kFixedEntry, kEmptyEntry}));
}

TEST_F(HmiPluginHostTest, VersionRule) {
  struct Case {
    unsigned a, b, c, d;
    bool accepted;
  };
  const Case cases[] = {{4, 10, 2004, 906, true},  {4, 10, 2004, 905, false},
                        {4, 10, 2005, 0, true},    {4, 10, 2026, 1231, true},
                        {4, 11, 2004, 906, false}, {4, 9, 2030, 0, false},
                        {3, 10, 2004, 906, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(IsAcceptedPluginVersion(c.a << 16 | c.b, c.c << 16 | c.d), c.accepted)
        << c.a << "." << c.b << "." << c.c << "." << c.d;
  }
  VS_FIXEDFILEINFO version{};
  version.dwFileVersionMS = 4u << 16 | 10u;
  version.dwFileVersionLS = 2004u << 16 | 905u;
  EXPECT_EQ(PluginVersionLine("QuorinHmiX.so", &version),
            "QuorinHmiX.so: Version 4.10.2004.0905 Expected Version 4.10.2004.0906");
  EXPECT_EQ(PluginVersionLine("QuorinHmiX.so", nullptr),
            "QuorinHmiX.so: No Version Information Found");
}

// The program folder holds every test plug-in: name order, and the two bad versions joined
// into one message that blocks every editor command but no wizard.
TEST_F(HmiPluginHostTest, ProgramFolderWithBadVersions) {
  CHmiPluginHost host;
  host.EnsurePluginList();
  std::vector<std::string> files;
  for (const HmiPluginEntry& e : host.Entries()) files.push_back(e.fileName);
  EXPECT_EQ(files, (std::vector<std::string>{kFixed, kOld, kPair, kPair, kUnversioned, kXmlEdit}));
  const std::string message =
      "QuorinHmiTestOld.so: Version 4.10.2004.0905 Expected Version 4.10.2004.0906\n"
      "QuorinHmiTestUnversioned.so: No Version Information Found";
  EXPECT_EQ(host.VersionMessage(), message);

  for (int mode : {kHmiSelectNormal, kHmiSelectAdvanced, kHmiSelectForgetDefault}) {
    HmiPluginBinding binding;
    EXPECT_EQ(host.SelectConfigEditor(mode, binding), 1);
    EXPECT_FALSE(binding.IsComplete());
  }
  ASSERT_EQ(prompt_->AskedCount(), 3u);
  EXPECT_EQ(prompt_->Asked()[0].text, message);
  EXPECT_EQ(prompt_->Asked()[0].type & MB_TYPEMASK, MB_OK);
  EXPECT_TRUE(dialogs_->editorLists.empty());

  dialogs_->wizardAnswer = 2;
  HmiPluginBinding binding;
  EXPECT_EQ(host.SelectConfigWizard(binding), S_OK);
  EXPECT_EQ(dialogs_->wizardLists,
            (std::vector<std::vector<std::string>>{
                {"Fixed Transducer", "Pair Wizard A", "Unversioned Wizard"}}));
  EXPECT_EQ(BoundName(binding), "Unversioned Editor");
}

TEST_F(HmiPluginHostTest, EditorSelection) {
  struct Case {
    const char* what;
    std::vector<std::string> libraries;
    std::optional<GUID> moduleId;  // nothing: no file 9
    int mode;
    std::optional<HmiEditorChoice> dialogAnswer;
    HRESULT result;
    std::string bound;                     // the bound library's first editor
    std::vector<std::string> dialogNames;  // empty: no dialog
    int warnings;
  };
  const std::string fixed = "Fixed Transducer Configuration";
  const std::string advanced = "Direct Module File Editor (Advanced)";
  const std::vector<Case> cases = {
      {"unconfigured module: the editor",
       {kFixed, kXmlEdit},
       std::nullopt,
       kHmiSelectNormal,
       {},
       S_OK,
       fixed,
       {},
       0},
      {"module set up by the editor",
       {kFixed, kXmlEdit},
       kFixedId,
       kHmiSelectNormal,
       {},
       S_OK,
       fixed,
       {},
       0},
      {"module set up by the advanced editor",
       {kFixed, kXmlEdit},
       kDirectFileEditorId,
       kHmiSelectNormal,
       {},
       S_OK,
       advanced,
       {},
       1},
      {"Shift: the advanced editor",
       {kFixed, kXmlEdit},
       kFixedId,
       kHmiSelectAdvanced,
       {},
       S_OK,
       advanced,
       {},
       1},
      {"Shift without advanced editor",
       {kFixed},
       std::nullopt,
       kHmiSelectAdvanced,
       {},
       E_FAIL,
       "",
       {},
       0},
      {"only the advanced editor",
       {kXmlEdit},
       std::nullopt,
       kHmiSelectNormal,
       {},
       S_OK,
       advanced,
       {},
       1},
      {"editor only: the dialog shows an empty line",
       {kFixed},
       std::nullopt,
       kHmiSelectNormal,
       HmiEditorChoice{0, false},
       S_OK,
       fixed,
       {fixed, ""},
       0},
      {"editor only: the empty line fails",
       {kFixed},
       kForeignId,
       kHmiSelectNormal,
       HmiEditorChoice{1, false},
       E_FAIL,
       "",
       {fixed, ""},
       0},
      {"editor only: cancelled",
       {kFixed},
       kForeignId,
       kHmiSelectNormal,
       std::nullopt,
       1,
       "",
       {fixed, ""},
       0},
      {"foreign module: the dialog leaves the advanced editor out",
       {kPair, kXmlEdit},
       kForeignId,
       kHmiSelectNormal,
       HmiEditorChoice{1, false},
       S_OK,
       "Pair Editor A",
       {"Pair Editor A", "Pair Editor B"},
       0},
      {"module set up by the second editor of a library",
       {kPair, kXmlEdit},
       kPairBId,
       kHmiSelectNormal,
       {},
       S_OK,
       "Pair Editor A",
       {},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs_->editorLists.clear();
    dialogs_->warnings = 0;
    dialogs_->editorAnswer = c.dialogAnswer;
    Host(c.libraries, c.moduleId ? UserDataOf(*c.moduleId) : nullptr);
    HmiPluginBinding binding;
    EXPECT_EQ(host_->SelectConfigEditor(c.mode, binding), c.result);
    EXPECT_EQ(binding.IsComplete(), c.result == S_OK);
    EXPECT_EQ(BoundName(binding), c.bound);
    if (c.dialogNames.empty()) {
      EXPECT_TRUE(dialogs_->editorLists.empty());
    } else {
      EXPECT_EQ(dialogs_->editorLists, std::vector<std::vector<std::string>>{c.dialogNames});
    }
    EXPECT_EQ(dialogs_->warnings, c.warnings);
  }
  EXPECT_EQ(prompt_->AskedCount(), 0u);
}

// Ctrl forgets the default editor, and saves that, before the operator chooses; the
// "Set as default" box stores the chosen one.
TEST_F(HmiPluginHostTest, CtrlForgetsTheDefaultEditorFirst) {
  GetSysSettings().quorinHmiGuid = kPairAId;
  ASSERT_TRUE(GetSysSettings().SaveToRegistry());
  Host({kFixed, kXmlEdit}, UserDataOf(kForeignId));

  GUID storedWhenAsked = kPairAId;
  dialogs_->onChooseEditor = [&] { storedWhenAsked = CSysSettings().quorinHmiGuid; };
  dialogs_->editorAnswer = HmiEditorChoice{0, true};
  HmiPluginBinding binding;
  EXPECT_EQ(
      host_->SelectConfigEditor(HmiSelectionModeForKeys({.shift = false, .ctrl = true}), binding),
      S_OK);
  EXPECT_EQ(storedWhenAsked, GUID_NULL);
  EXPECT_EQ(dialogs_->editorLists,
            std::vector<std::vector<std::string>>{{"Fixed Transducer Configuration"}});
  EXPECT_EQ(CSysSettings().quorinHmiGuid, kFixedId);

  EXPECT_EQ(HmiSelectionModeForKeys({}), kHmiSelectNormal);
  EXPECT_EQ(HmiSelectionModeForKeys({.shift = true, .ctrl = true}), kHmiSelectAdvanced);
}

TEST_F(HmiPluginHostTest, WizardSelection) {
  struct Case {
    const char* what;
    std::vector<std::string> libraries;
    FlashFileRecordPtr userData;
    std::optional<int> questionAnswer;  // nothing: no question
    std::optional<int> dialogAnswer;
    HRESULT result;
    std::string bound;
    std::vector<std::string> dialogNames;
  };
  const std::vector<Case> cases = {
      {"unconfigured module",
       {kFixed, kXmlEdit},
       nullptr,
       std::nullopt,
       {},
       S_OK,
       "Fixed Transducer Configuration",
       {}},
      {"file 9 starting with 16 zero bytes",
       {kFixed},
       UserDataOf(GUID_NULL),
       std::nullopt,
       {},
       S_OK,
       "Fixed Transducer Configuration",
       {}},
      {"configured module, answered No", {kFixed}, UserDataOf(kFixedId), IDNO, {}, 1, "", {}},
      {"configured module, answered Yes",
       {kFixed},
       UserDataOf(kFixedId),
       IDYES,
       {},
       S_OK,
       "Fixed Transducer Configuration",
       {}},
      {"a file 9 of 15 words names nobody",
       {kFixed},
       UserDataOf(kFixedId, 30),
       std::nullopt,
       {},
       S_OK,
       "Fixed Transducer Configuration",
       {}},
      {"no library offers a wizard",
       {kXmlEdit},
       UserDataOf(kFixedId),
       std::nullopt,
       {},
       E_FAIL,
       "",
       {}},
      {"two wizards: the second",
       {kFixed, kPair},
       nullptr,
       std::nullopt,
       1,
       S_OK,
       "Pair Editor A",
       {"Fixed Transducer", "Pair Wizard A"}},
      {"two wizards: cancelled",
       {kFixed, kPair},
       nullptr,
       std::nullopt,
       std::nullopt,
       1,
       "",
       {"Fixed Transducer", "Pair Wizard A"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto prompt = std::make_shared<ScriptedPrompt>(c.questionAnswer.value_or(IDCANCEL));
    PromptServiceScope scope(prompt);
    dialogs_->wizardLists.clear();
    dialogs_->wizardAnswer = c.dialogAnswer;
    Host(c.libraries, c.userData);
    HmiPluginBinding binding;
    EXPECT_EQ(host_->SelectConfigWizard(binding), c.result);
    EXPECT_EQ(BoundName(binding), c.bound);
    ASSERT_EQ(prompt->AskedCount(), c.questionAnswer ? 1u : 0u);
    if (c.questionAnswer) {
      EXPECT_EQ(prompt->Asked()[0].text, kWizardOverwriteQuestion);
      EXPECT_EQ(prompt->Asked()[0].type, MB_YESNO | MB_DEFBUTTON2);
    }
    if (c.dialogNames.empty()) {
      EXPECT_TRUE(dialogs_->wizardLists.empty());
    } else {
      EXPECT_EQ(dialogs_->wizardLists, std::vector<std::vector<std::string>>{c.dialogNames});
    }
  }
}

TEST_F(HmiPluginHostTest, ModuleConfigurationIdentifier) {
  FlashFileRecordPtr shortBlock = UserDataOf(kFixedId);
  shortBlock = std::make_shared<FlashFileRecord>(
      std::vector<std::uint8_t>(shortBlock->Data(), shortBlock->Data() + 20));  // claims 128 words
  const struct {
    const char* what;
    FlashFileRecordPtr record;
    GUID expected;
  } cases[] = {
      {"no file 9", nullptr, GUID_NULL},
      {"16 words", UserDataOf(kPairBId, 32), kPairBId},
      {"15 words", UserDataOf(kPairBId, 30), GUID_NULL},
      {"a block shorter than its length word", shortBlock, GUID_NULL},
  };
  for (const auto& c : cases) {
    CHmiPluginHost host(platform::ProgramDir(), [&] { return c.record; });
    EXPECT_EQ(host.GetModuleConfigGuid(), c.expected) << c.what;
  }
}

// The bound exports run on a data set; a missing export fails instead of being called.
TEST_F(HmiPluginHostTest, BindingRunsTheExports) {
  Host({kFixed, kXmlEdit});
  HmiPluginBinding binding;
  ASSERT_EQ(host_->SelectConfigWizard(binding), S_OK);
  CQuorinHmiData data(binding.module, nullptr);
  EXPECT_EQ(binding.RunWizard(nullptr, &data), 0);
  const FlashFileRecord* userData = data.FindSection(9);
  ASSERT_TRUE(IsValidFileRecord(userData));
  EXPECT_EQ(
      platform::GuidFromBytes(std::span<const std::uint8_t, 16>(FileRecordPayload(userData), 16)),
      kFixedId);
  EXPECT_EQ(FileRecordPayload(userData)[16], 'W');
  EXPECT_EQ(binding.RunConfig(nullptr, nullptr), E_INVALIDARG);

  ASSERT_EQ(host_->SelectConfigEditor(kHmiSelectAdvanced, binding), S_OK);
  EXPECT_EQ(binding.RunConfig(nullptr, &data), 0);
  EXPECT_EQ(FileRecordPayload(data.FindSection(9))[16], 'C');
  EXPECT_EQ(binding.RunWizard(nullptr, &data), E_NOTIMPL);

  const HmiPluginBinding none;
  HmiPluginInfo info{};
  EXPECT_EQ(none.GetInfo(0, &info), E_FAIL);
  EXPECT_EQ(none.RunConfig(nullptr, &data), E_FAIL);
  EXPECT_EQ(none.RunWizard(nullptr, &data), E_NOTIMPL);
}

}  // namespace
