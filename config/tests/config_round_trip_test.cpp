// A configuration read from the instrument survives its configuration file: saved as XML
// or as a snapshot, loaded back and downloaded the way the remote load command does it,
// the instrument holds the same bytes again. The data object and its worker talk through
// the real serial port code to the simulated instrument on a pseudo-terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "config/quorin_hmi_data.h"
#include "platform/tests/support/temp_dir.h"
#include "sim/testing/connected_instrument.h"
#include "sim/testing/private_registry.h"
#include "support/known_configuration.h"
#include "support/scripted_config_file_dialogs.h"
#include "toolkit/scripted_prompt.h"
#include "toolkit/ui_queue.h"

namespace {

[[maybe_unused]] ::testing::Environment* const kRegistry =
    ::testing::AddGlobalTestEnvironment(new PrivateRegistryEnvironment);

// The simulator's COM number in this test program's port map.
constexpr int kComPort = 242;

using namespace std::chrono_literals;
using Files = std::map<int, sim::RecordBytes>;

// The files an XML configuration file carries; a snapshot carries every file.
constexpr int kXmlFileIds[] = {4, 5, 6, 7, 9, 10, 19};

bool InXmlFile(int fileId) {
  return std::find(std::begin(kXmlFileIds), std::end(kXmlFileIds), fileId) != std::end(kXmlFileIds);
}

struct FileForm {
  const char* name;
  const char* fileName;
  bool xml;  // saved with Shift held
  // Whether saving what was loaded writes the same bytes again. A snapshot also carries
  // the instrument's run data of the moment it was saved, so it does not.
  bool resavedAlike;
};

void PrintTo(const FileForm& form, std::ostream* out) { *out << form.name; }

const FileForm kForms[] = {
    {"Xml", "configuration.xml", true, true},
    {"Snapshot", "configuration.qfd", false, false},
};

// The same file with other contents: every payload byte inverted (also the bytes no XML
// tag names), file id, version and length kept.
sim::RecordBytes Rewritten(const sim::RecordBytes& record) {
  const auto original = sim::RecordPayload(record);
  std::vector<std::uint8_t> payload(original.begin(), original.end());
  for (std::uint8_t& byte : payload) byte = static_cast<std::uint8_t>(~byte);
  const int version = record[2];  // descriptor bits 0-7
  return sim::BuildFileRecord(sim::RecordFileId(record), version, payload);
}

// Where two records part: "" when they are equal.
std::string Difference(const std::optional<sim::RecordBytes>& held,
                       const sim::RecordBytes& expected) {
  if (!held) return "absent";
  if (held->size() != expected.size()) {
    return std::to_string(held->size()) + " bytes instead of " + std::to_string(expected.size());
  }
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if ((*held)[i] != expected[i]) {
      return "record byte " + std::to_string(i) + " is " + std::to_string((*held)[i]) +
             " instead of " + std::to_string(expected[i]);
    }
  }
  return "";
}

class ConfigRoundTripTest : public testing::TestWithParam<FileForm> {
 protected:
  ConfigRoundTripTest()
      : prompt_(std::make_shared<ScriptedPrompt>(IDOK)),
        promptScope_(prompt_),
        dialogs_(std::make_shared<ScriptedConfigFileDialogs>()),
        dialogsScope_(dialogs_),
        ui_(std::make_shared<UiQueue>()),
        uiScope_(ui_),
        folder_("config-round-trip") {
    // Identified, with every file the instrument holds read into the data object.
    EXPECT_TRUE(link_.Identify()) << "no identification from the simulator";
    EXPECT_TRUE(link_.UploadAll());
    link_.Simulator().ClearTraffic();
  }

  sim::Instrument& Instrument() { return link_.Instrument(); }

  // The instrument's configuration files: ids 4 to 19 as it holds them now.
  Files ConfigurationFiles() {
    Files files;
    for (int id = 4; id < kFileIdCount; ++id) {
      if (std::optional<sim::RecordBytes> record = Instrument().File(id)) files[id] = *record;
    }
    return files;
  }

  // Saves a data set made from the data object, as the save command does.
  void Save(CQuorinHmiData& set, const std::filesystem::path& path) {
    dialogs_->keys = {.shift = GetParam().xml};
    dialogs_->answer = path.string();
    ASSERT_TRUE(set.SaveToFile());
    ASSERT_TRUE(std::filesystem::exists(path));
  }

  // Loads the file into `set` and downloads it with force and erase-first set, from a
  // thread of its own as the remote-control server does; this thread serves the user
  // interface meanwhile.
  bool LoadAndDownload(CQuorinHmiData& set, const std::filesystem::path& path) {
    std::atomic<bool> done{false};
    bool loaded = false, downloaded = false;
    std::thread server([&] {
      loaded = set.LoadFromFile(path.string().c_str());
      downloaded = loaded && set.DownloadToModule(DownloadForce::kAlways, FlashErase::kEraseFirst);
      done = true;
    });
    EXPECT_TRUE(ui_->DrainUntil([&] { return done.load(); }, 8s));
    server.join();
    EXPECT_TRUE(loaded);
    return downloaded;
  }

  std::shared_ptr<ScriptedPrompt> prompt_;
  PromptServiceScope promptScope_;
  std::shared_ptr<ScriptedConfigFileDialogs> dialogs_;
  ConfigFileDialogsScope dialogsScope_;
  std::shared_ptr<UiQueue> ui_;
  UiDispatcherScope uiScope_;
  TempDir folder_;
  ConnectedInstrument link_{kComPort, {}, {.install = false}};
};

// Saved, then loaded over a changed instrument and downloaded (with the hardware
// configuration, Ctrl held), the file restores every file it carries byte for byte; an
// XML file leaves the files it does not carry as the instrument held them. Saving the
// loaded XML file again gives the same file.
TEST_P(ConfigRoundTripTest, DownloadRestoresTheSavedFiles) {
  const Files original = ConfigurationFiles();
  for (int id : kXmlFileIds) ASSERT_TRUE(original.count(id)) << "file " << id;
  const std::filesystem::path saved = folder_ / GetParam().fileName;
  {
    CQuorinHmiData set(nullptr, &link_.Data());
    Save(set, saved);
  }

  // Another configuration in the instrument, and read into the data object, so that
  // whatever the download restores can only have come from the file.
  Files changed;
  for (const auto& [id, record] : original) {
    changed[id] = Rewritten(record);
    Instrument().InstallFile(id, changed[id]);
  }
  ASSERT_TRUE(link_.UploadAll());

  CQuorinHmiData set(nullptr, &link_.Data());
  dialogs_->keys = {.ctrl = true};
  ASSERT_TRUE(LoadAndDownload(set, saved));
  for (const auto& [id, record] : original) {
    const bool carried = !GetParam().xml || InXmlFile(id);
    EXPECT_EQ(Difference(Instrument().File(id), carried ? record : changed[id]), "")
        << "file " << id << (carried ? ", saved in the file" : ", not in the file");
  }
  for (const PromptRequest& asked : prompt_->Asked()) ADD_FAILURE() << "asked: " << asked.text;

  if (GetParam().resavedAlike) {
    const std::filesystem::path again = folder_ / (std::string("again-") + GetParam().fileName);
    Save(set, again);
    EXPECT_EQ(ReadFileBytes(again), ReadFileBytes(saved));
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, ConfigRoundTripTest, testing::ValuesIn(kForms),
                         [](const testing::TestParamInfo<FileForm>& testInfo) {
                           return std::string(testInfo.param.name);
                         });

}  // namespace
