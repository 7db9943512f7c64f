// The program's exported objects as a library in the process reaches them: through the
// CreateObjImpl export of the running executable (this test program exports it the way
// QuorinLink does).
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/shell_services.h"
#include "config/program_objects.h"
#include "toolkit/sys_settings.h"

namespace {

platform::BaseT<IQuorinLinkObjBase> Create(std::int32_t type) {
  QuorinLinkCreateObjFn* factory = ProgramObjectFactory();
  if (!factory) return nullptr;
  IQuorinLinkObjBase* out = nullptr;
  if (factory(type, &out) != S_OK) return nullptr;
  return platform::BaseT<IQuorinLinkObjBase>::Adopt(out);
}

class ProgramIniScope {
 public:
  explicit ProgramIniScope(const std::string& text) {
    path_ = std::filesystem::path(testing::TempDir()) / "QuorinLink.ini";
    if (!text.empty())
      std::ofstream(path_) << text;
    else
      std::filesystem::remove(path_);
    SetProgramIniPath(path_);
  }
  ~ProgramIniScope() {
    std::filesystem::remove(path_);
    SetProgramIniPath({});
  }

 private:
  std::filesystem::path path_;
};

}  // namespace

TEST(QuorinLinkExport, FactoryIsFoundInTheRunningProgramAndChecksItsArguments) {
  QuorinLinkCreateObjFn* factory = ProgramObjectFactory();
  ASSERT_NE(factory, nullptr);
  EXPECT_EQ(factory(kQuorinLinkObjComm, nullptr), E_POINTER);
  for (std::int32_t type : {0, 4, -1}) {
    IQuorinLinkObjBase* out = reinterpret_cast<IQuorinLinkObjBase*>(this);
    EXPECT_EQ(factory(type, &out), E_INVALIDARG) << type;
    EXPECT_EQ(out, nullptr) << type;
  }
  for (std::int32_t type : {1, 2, 3}) {
    IQuorinLinkObjBase* out = nullptr;
    ASSERT_EQ(factory(type, &out), S_OK) << type;
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->AddRef(), 2u);
    EXPECT_EQ(out->Release(), 1u);
    EXPECT_EQ(out->Release(), 0u);  // gone: ASan reports a leak or a second delete
  }
}

TEST(QuorinLinkExport, ProgramExportsTheFactoryAndNothingOfItsInnards) {
  const std::string program = std::string(QUORIN_TEST_BIN_DIR) + "/QuorinLink";
  if (!std::filesystem::exists(program)) GTEST_SKIP() << "no " << program;
  const std::string command = "nm -D --defined-only '" + program + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string symbols;
  std::array<char, 4096> chunk{};
  while (std::size_t n = std::fread(chunk.data(), 1, chunk.size(), pipe))
    symbols.append(chunk.data(), n);
  ASSERT_EQ(pclose(pipe), 0) << "nm failed";
  EXPECT_NE(symbols.find(" T CreateObjImpl\n"), std::string::npos) << symbols;
  EXPECT_EQ(symbols.find("GetTargetDataMgr"), std::string::npos)
      << "the program exports everything";
  EXPECT_EQ(symbols.find("LoadText"), std::string::npos) << "the program exports everything";
}

TEST(QuorinLinkExport, SpecialFeaturesFollowTheIniFileAndTheSettings) {
  struct Case {
    const char* ini;
    bool gramsSetting;
    bool setpointSetting;
    QuorinSpecialFeatureSet expected;
  };
  const Case cases[] = {
      {"", true, false, {0, 0, 1}},
      {"", false, true, {0, 1, 0}},
      {"[Configuration]\nChannelMenu=3\nEnableMassUnits=0\n", true, false, {3, 0, 0}},
      {"[Configuration]\nEnableMassUnits=2\n", false, false, {0, 0, 2}},
      {"[Configuration]\nEnableMassUnits=-1\n", true, false, {0, 0, 1}},
  };
  CSysSettings& settings = GetSysSettings();
  for (const Case& c : cases) {
    ProgramIniScope ini(c.ini);
    settings.specFeaturesEnableGrams = c.gramsSetting;
    settings.specFeaturesProgSetpoint = c.setpointSetting;
    const QuorinSpecialFeatureSet set = QuerySpecialFeatures();
    EXPECT_EQ(set.channelMenu, c.expected.channelMenu) << c.ini;
    EXPECT_EQ(set.setpointFeature, c.expected.setpointFeature) << c.ini;
    EXPECT_EQ(set.enableMassUnits, c.expected.enableMassUnits) << c.ini;
  }
  const platform::BaseT<IQuorinSpecialFeatures> features = GetSpecialFeatures();
  ASSERT_TRUE(features);
  EXPECT_EQ(features->GetSpecialFeatures(nullptr), E_FAIL);
}

TEST(QuorinLinkExport, FeatureTextHonoursTheBufferSize) {
  const platform::BaseT<IQuorinSpecialFeatures> features = GetSpecialFeatures();
  ASSERT_TRUE(features);
  struct Case {
    std::uint32_t size;
    HRESULT result;
    const char* text;
  };
  const HRESULT tooSmall = HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
  for (const Case& c :
       {Case{8, S_OK, "Gal/Min"}, Case{7, tooSmall, "Gal/Mi"}, Case{1, tooSmall, ""}}) {
    std::array<char, 16> buffer;
    buffer.fill('#');
    EXPECT_EQ(features->GetFeatureText("Gal/Min", buffer.data(), c.size), c.result) << c.size;
    EXPECT_STREQ(buffer.data(), c.text) << c.size;
    EXPECT_EQ(buffer[c.size], '#') << "wrote past the buffer of " << c.size;
  }
  char one = '#';
  EXPECT_EQ(features->GetFeatureText("x", &one, 0), tooSmall);
  EXPECT_EQ(one, '#');
  EXPECT_EQ(features->GetFeatureText(nullptr, &one, 1), E_POINTER);
  EXPECT_EQ(MapFeatureText("Ltr/Sec"), "Ltr/Sec");
}

TEST(QuorinLinkExport, CommObjectReportsTheConnectionAndACancelledSetup) {
  platform::BaseT<IQuorinLinkObjBase> object = Create(kQuorinLinkObjComm);
  ASSERT_TRUE(object);
  auto* comm = static_cast<IQuorinLinkObjComm*>(object.Get());
  EXPECT_EQ(comm->IsDisconnected(), 1);  // no instrument data object in this program
  auto services = std::make_shared<ShellServices>();
  int runs = 0;
  services->runCommSetup = [&runs] {
    ++runs;
    return false;
  };
  ShellServicesScope scope(services);
  EXPECT_EQ(comm->SetupConnection(), 1);
  EXPECT_EQ(runs, 1);
}

TEST(QuorinLinkExport, TxWaveformObjectBuildsDefaultBurstsAndFreesOnlyForeignBlocks) {
  platform::BaseT<IQuorinLinkObjBase> object = Create(kQuorinLinkObjTxWaveform);
  ASSERT_TRUE(object);
  auto* waveform = static_cast<IQuorinLinkObjTxWaveform*>(object.Get());
  FlashFileRecord* created = waveform->CreateTxWaveform(1000);
  ASSERT_NE(created, nullptr);
  EXPECT_TRUE(IsValidFileRecord(created));
  EXPECT_EQ(created->FileId(), 12);
  EXPECT_EQ(FileRecordPayloadBytes(created), 68u + 2 * (133 + 200));
  void* own = created;
  EXPECT_EQ(waveform->FreeBuffer(&own), S_OK);  // the object's record: forgotten, not freed
  EXPECT_EQ(own, nullptr);
  for (int unusable : {0, 9, 70000})
    EXPECT_EQ(waveform->CreateTxWaveform(unusable), nullptr) << unusable;
  EXPECT_EQ(waveform->EditTxWaveform(nullptr), nullptr);
  void* none = nullptr;
  EXPECT_EQ(waveform->FreeBuffer(&none), S_OK);
  EXPECT_EQ(none, nullptr);
  void* block = std::malloc(32);
  EXPECT_EQ(waveform->FreeBuffer(&block), S_OK);  // ASan reports a leak when not freed
  EXPECT_EQ(block, nullptr);
  EXPECT_EQ(waveform->FreeBuffer(nullptr), S_OK);
}
