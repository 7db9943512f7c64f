// The remote-control server's configuration commands end to end: a client process saves
// the instrument's configuration to a snapshot file and downloads a configuration file,
// while the data object talks to the simulated instrument over the real serial code.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "comm/crc16.h"
#include "comm/ipc_server.h"
#include "config/ipc_config_commands.h"
#include "config/snapshot_file.h"
#include "platform/paths.h"
#include "sim/testing/connected_instrument.h"
#include "sim/testing/private_registry.h"
#include "support/scripted_config_file_dialogs.h"
#include "toolkit/scripted_prompt.h"

namespace {

[[maybe_unused]] ::testing::Environment* const kRegistry =
    ::testing::AddGlobalTestEnvironment(new PrivateRegistryEnvironment);

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

constexpr int kComPort = 245;

class ConfigHost : public IIpcCommandHost {
 public:
  explicit ConfigHost(CTargetDataMgr* data) : commands_(data) {}
  bool LoadAndDownloadConfiguration(const std::string& path) override {
    return commands_.LoadAndDownload(path);
  }
  bool WriteSnapshot(const std::string& path) override { return commands_.WriteSnapshot(path); }
  bool InstallFirmware(const std::string&) override { return false; }
  std::optional<int> RunWizard(Wizard, int, std::chrono::milliseconds) override { return 0; }
  void CloseMainWindow() override {}

 private:
  CIpcConfigCommands commands_;
};

std::string PathMessage(int command, const fs::path& path) {
  std::string message = std::to_string(command) + ":";
  char hex[3];
  for (unsigned char c : path.string()) {
    std::snprintf(hex, sizeof hex, "%02X", c);
    message += hex;
  }
  return message + "00";
}

Bytes BlockOf(const FlashFileRecord* record) {
  const auto block = FileRecordBlock(record);
  return Bytes(block.begin(), block.end());
}

class IpcConfigCommandsTest : public testing::Test {
 protected:
  IpcConfigCommandsTest() {
    EXPECT_TRUE(link_.Identify());
    EXPECT_TRUE(link_.UploadAll());
    GetSysSettings().enableIpcServer = 1;
    server_ = std::make_unique<CQuorinLinkIpcServer>(names_);
    server_->SetCommandHost(std::make_shared<ConfigHost>(&link_.Data()));
    server_->Start();
    EXPECT_TRUE(server_->IsServing()) << server_->NotServingReason();
  }
  ~IpcConfigCommandsTest() override {
    server_.reset();
    GetSysSettings().enableIpcServer = 0;
  }

  // Sends one message from a client process, delivering the user interface's calls
  // meanwhile; its answer line.
  std::string Send(const std::string& message) {
    const std::string command = (platform::ProgramDir() / "ipc_test_client").string() + " " +
                                names_.requests + " " + names_.answers + " --wait 20000 " + message;
    auto answer = std::async(std::launch::async, [command] {
      std::string out;
      if (FILE* pipe = ::popen(command.c_str(), "r")) {
        std::array<char, 256> line{};
        while (std::fgets(line.data(), line.size(), pipe)) out += line.data();
        ::pclose(pipe);
      }
      if (!out.empty() && out.back() == '\n') out.pop_back();
      return out;
    });
    link_.DrainUntil([&] { return answer.wait_for(0ms) == std::future_status::ready; }, 30s);
    return answer.get();
  }

  std::shared_ptr<ScriptedPrompt> prompt_ = std::make_shared<ScriptedPrompt>(IDOK);
  PromptServiceScope promptScope_{prompt_};
  std::shared_ptr<ScriptedConfigFileDialogs> dialogs_ =
      std::make_shared<ScriptedConfigFileDialogs>();
  ConfigFileDialogsScope dialogsScope_{dialogs_};
  ConnectedInstrument link_{kComPort};
  IpcServerNames names_ = IpcServerNames::WithSuffix("_cfg" + std::to_string(::getpid()));
  std::unique_ptr<CQuorinLinkIpcServer> server_;
};

TEST_F(IpcConfigCommandsTest, SnapshotWrittenThenDownloadedBackToTheInstrument) {
  const fs::path snapshot = PrivateRegistryEnvironment::Dir() / "from-client.qfd";
  ASSERT_EQ(Send(PathMessage(6, snapshot)), "6 1 01");
  const QuorinFileMgrPtr saved = LoadFileSetSnapshot(snapshot);
  ASSERT_TRUE(saved);
  ASSERT_TRUE(saved->GetRecord(9));
  const Bytes original = *link_.Instrument().File(9);
  EXPECT_EQ(BlockOf(saved->GetRecord(9).get()), original);

  // The instrument's file changes; downloading the snapshot puts the saved one back.
  Bytes changed = original;
  changed[8] ^= 0x5A;
  const std::uint16_t crc = Crc16(changed.data(), changed.size() - 2);
  changed[changed.size() - 2] = static_cast<std::uint8_t>(crc);
  changed[changed.size() - 1] = static_cast<std::uint8_t>(crc >> 8);
  link_.Instrument().InstallFile(9, changed);
  ASSERT_EQ(Send(PathMessage(5, snapshot)), "5 1 01");
  EXPECT_EQ(*link_.Instrument().File(9), original);

  EXPECT_EQ(Send(PathMessage(5, PrivateRegistryEnvironment::Dir() / "missing.qfd")), "5 1 00");
  EXPECT_EQ(Send(PathMessage(6, "/nonexistent-folder/x.qfd")), "6 1 00");
}

}  // namespace
