#include "config/xml_config_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "config/config_file_error.h"
#include "config/config_section.h"
#include "platform/tests/support/temp_dir.h"
#include "support/german_locale.h"
#include "support/known_configuration.h"
#include "toolkit/scripted_prompt.h"

namespace {

constexpr const char* kBadValue =
    "bad lexical cast: source type value could not be interpreted as target";

// A file node of SysParam (file id 10) with one RxBufSize value.
std::string SysParamNode(const std::string& rxBufSize,
                         const std::string& attributes = R"(FileID="10" Version="1")") {
  return "<SystemParameters " + attributes + "><RxBufSize>" + rxBufSize +
         "</RxBufSize></SystemParameters>";
}

std::string Root(const std::string& children, const std::string& attributes = R"( Version="53")") {
  return "<OruLinkCfgFile" + attributes + ">" + children + "</OruLinkCfgFile>";
}

std::string ExportWith(CXmlConfigFile& file, const std::string& templateText,
                       std::string_view newline = "\n") {
  std::ostringstream out;
  file.ExportText(out, templateText.c_str(), newline);
  return out.str();
}

std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const ConfigFileError& error) {
    return error.what();
  }
  return {};
}

// The message without the file and the reason that follow it.
std::string FirstLine(const std::string& message) { return message.substr(0, message.find('\n')); }

class XmlConfigFileTest : public ::testing::Test {
 protected:
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const PromptRequest& request : prompt_->Asked()) texts.push_back(request.text);
    return texts;
  }

  std::filesystem::path Write(const std::string& name, const std::string& bytes) {
    WriteFileBytes(dir_ / name, bytes);
    return dir_ / name;
  }

  std::shared_ptr<ScriptedPrompt> prompt_ = std::make_shared<ScriptedPrompt>(IDOK);
  PromptServiceScope scope_{prompt_};
  TempDir dir_;
};

TEST_F(XmlConfigFileTest, RootVersionBelowOneAsksBeforeLoading) {
  struct Case {
    const char* name;
    std::string text;
    int answer;
    bool asked;
    bool loaded;
  };
  const std::string node = SysParamNode("1234");
  const std::vector<Case> cases = {
      {"current version", Root(node), IDNO, false, true},
      {"no version, No", Root(node, ""), IDNO, true, false},
      {"no version, Yes", Root(node, ""), IDYES, true, true},
      {"version 0, No", Root(node, R"( Version="0")"), IDNO, true, false},
      {"version not a number", Root(node, R"( version="abc")"), IDNO, true, false},
      {"version name in another case", Root(node, R"( VERSION=" 7x")"), IDNO, false, true},
      {"BOM and text before the root", "\xEF\xBB\xBFjunk " + Root(node), IDNO, false, true},
      {"declaration is the root", R"(<?xml version="1.0"?>)" + Root(node), IDNO, false, false},
      {"comment is the root, Yes", "<!--saved-->" + Root(node), IDYES, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto prompt = std::make_shared<ScriptedPrompt>(IDOK);
    PromptServiceScope scope(prompt);
    prompt->Answer({c.answer});
    CXmlConfigFile file;
    file.SetSysParam(std::vector<std::uint8_t>(56, 0xEE));
    const bool result = file.LoadFile(Write("version.xml", c.text));

    ASSERT_EQ(prompt->AskedCount(), c.asked ? 1u : 0u);
    if (c.asked) {
      EXPECT_EQ(prompt->Asked()[0].textId, kOldXmlFileQuestionId);
      EXPECT_EQ(prompt->Asked()[0].type & MB_TYPEMASK, MB_YESNO);
    }
    EXPECT_EQ(result, !c.asked || c.answer == IDYES);
    const std::uint16_t rxBufSize = platform::ReadLe16(file.GetSysParam(), 2);
    EXPECT_EQ(rxBufSize, c.loaded ? 1234 : 0xEEEE);
  }
}

TEST_F(XmlConfigFileTest, TextLoadsWithoutTheVersionQuestion) {
  CXmlConfigFile file;
  file.LoadText(Root(SysParamNode("77"), "").c_str());
  EXPECT_EQ(prompt_->AskedCount(), 0u);
  EXPECT_EQ(platform::ReadLe16(file.GetSysParam(), 2), 77);
}

TEST_F(XmlConfigFileTest, WrongNodeVersionIsReportedAndStillRead) {
  CXmlConfigFile file;
  file.LoadText(Root(SysParamNode("12", R"(FileID="10" Version="3")") +
                     R"(<Aux fileid="4" VERSION="1"><RxGain>9</RxGain></Aux>)" +
                     R"(<Out FileID="7"><OutputFilter>4</OutputFilter></Out>)" +
                     R"(<UserData FileID="9" NoXmlEdit="1"><Data>None</Data></UserData>)")
                    .c_str());
  EXPECT_EQ(Messages(), (std::vector<std::string>{
                            "Incompatible file version(3 expected: 1) for SysParam.",
                            "Incompatible file version(1 expected: 2) for SysAuxCfg.",
                            "Incompatible file version(0 expected: 1) for SysOutput.",
                        }));
  EXPECT_EQ(platform::ReadLe16(file.GetSysParam(), 2), 12);
  EXPECT_EQ(platform::ReadLe16(file.GetSysAuxCfg(), 2), 9);
  EXPECT_EQ(platform::ReadLe16(file.GetSysOutput(), 0), 4);
}

TEST_F(XmlConfigFileTest, FileIdsTheFormatDoesNotKnowPassThroughUnchanged) {
  const std::string unknown =
      "\t<LinearTable FileID=\"11\" Version=\"1\">\n"
      "\t\t<Points>12</Points>\n"
      "\t\t<Bogus help=\"kept\"/>\n"
      "\t</LinearTable>\n"
      "\t<Waveform FileID=\"12\" extra=\"x\">\n"
      "\t\t<RxBufSize>5</RxBufSize>\n"
      "\t</Waveform>\n"
      "\t<Future FileID=\"25\" Version=\"9\">\n"
      "\t\t<Anything>at all</Anything>\n"
      "\t</Future>\n";
  const std::string templateText =
      "<OruLinkCfgFile Version=\"53\">\n" + unknown + "</OruLinkCfgFile>\n";

  CXmlConfigFile file;
  file.LoadText(templateText.c_str());
  for (int fileId = 0; fileId < kFileIdCount; ++fileId)
    EXPECT_FALSE(file.GetRecord(fileId)) << fileId;

  FillKnownConfiguration(file);
  EXPECT_EQ(ExportWith(file, templateText), templateText);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(XmlConfigFileTest, NodeWithoutValidFileIdStopsTheLoad) {
  for (const std::string attributes : {R"(Version="1")", R"(FileID="-1" Version="1")"}) {
    CXmlConfigFile file;
    const std::string text = Root(SysParamNode("3") + "<Broken " + attributes + "/>" +
                                  R"(<C FileID="6" Version="1"><Filter>1</Filter></C>)");
    EXPECT_EQ(ErrorOf([&] { file.LoadText(text.c_str()); }),
              "FileNode 'Broken': missing or invalid FileID");
    EXPECT_EQ(platform::ReadLe16(file.GetRecord(10)->Buffer().subspan(8), 2), 3)
        << "nodes before it stay read";
    EXPECT_FALSE(file.GetRecord(6));
  }
}

TEST_F(XmlConfigFileTest, TagsAndAttributeNamesMatchIgnoringCase) {
  CXmlConfigFile file;
  file.LoadText(
      Root(
          R"(<S fileID="10" version="1"><rxbufsize>21</rxbufsize><CENTROIDMODE>2</CENTROIDMODE></S>)")
          .c_str());
  EXPECT_EQ(platform::ReadLe16(file.GetSysParam(), 2), 21);
  EXPECT_EQ(platform::ReadLe16(file.GetSysParam(), 18), 2);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(XmlConfigFileTest, ValueTextsConvertOnlyWhenWholeAndInRange) {
  struct Case {
    const char* tag;
    std::string text;
    std::optional<double> value;  // nothing: a conversion error
  };
  // RxBufSize u16 at 2 of file 10; DeltatMin i16 at 62 and FlowCoefficient f32 at 28 of file 6.
  const std::vector<Case> cases = {
      {"RxBufSize", " \r\n\t12 \n", 12},
      {"RxBufSize", "+7", 7},
      {"RxBufSize", "65535", 65535},
      {"RxBufSize", "1 2", std::nullopt},
      {"RxBufSize", "1.5", std::nullopt},
      {"RxBufSize", "-1", std::nullopt},
      {"RxBufSize", "65536", std::nullopt},
      {"RxBufSize", "0x10", std::nullopt},
      {"RxBufSize", "", std::nullopt},
      {"DeltatMin", "-32768", -32768},
      {"DeltatMin", "32768", std::nullopt},
      {"FlowCoefficient", " 1.5 ", 1.5},
      {"FlowCoefficient", "-2.5e-3", -2.5e-3},
      {"FlowCoefficient", "1,5", std::nullopt},
      {"FlowCoefficient", "1e39", std::nullopt},
      {"FlowCoefficient", "abc", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + " '" + c.text + "'");
    auto prompt = std::make_shared<ScriptedPrompt>(IDOK);
    PromptServiceScope scope(prompt);
    const bool sysParam = std::string(c.tag) == "RxBufSize";
    const std::string node = sysParam ? "<P FileID=\"10\" Version=\"1\"><RxBufSize>" + c.text +
                                            "</RxBufSize><CentroidMode>5</CentroidMode></P>"
                                      : std::string("<C FileID=\"6\" Version=\"1\"><") + c.tag +
                                            ">" + c.text + "</" + c.tag + "><Filter>5</Filter></C>";
    CXmlConfigFile file;
    file.LoadText(
        Root(node + R"(<O FileID="7" Version="1"><OutputFilter>3</OutputFilter></O>)").c_str());

    const std::span<std::uint8_t> payload = sysParam ? file.GetSysParam() : file.GetSysConfig();
    const std::size_t after = sysParam ? 18 : 66;  // the field that follows in the node
    double read = 0;
    if (std::string(c.tag) == "RxBufSize") read = platform::ReadLe16(payload, 2);
    if (std::string(c.tag) == "DeltatMin")
      read = static_cast<std::int16_t>(platform::ReadLe16(payload, 62));
    if (std::string(c.tag) == "FlowCoefficient") read = platform::ReadLeFloat(payload, 28);
    if (c.value) {
      EXPECT_TRUE(prompt->Asked().empty());
      EXPECT_FLOAT_EQ(read, *c.value);
      EXPECT_EQ(platform::ReadLe16(payload, after), 5);
    } else {
      ASSERT_EQ(prompt->AskedCount(), 1u);
      EXPECT_EQ(prompt->Asked()[0].text, kBadValue);
      EXPECT_EQ(read, 0);
      EXPECT_EQ(platform::ReadLe16(payload, after), 0) << "the rest of the node is skipped";
    }
    EXPECT_EQ(platform::ReadLe16(file.GetSysOutput(), 0), 3) << "the next node is still read";
    EXPECT_TRUE(IsValidFileRecord(file.GetRecord(sysParam ? 10 : 6).get()));
  }
}

TEST_F(XmlConfigFileTest, FloatsOfErasedFlashComeBack) {
  CXmlConfigFile file;
  std::span<std::uint8_t> sysConfig = file.GetSysConfig();
  std::fill(sysConfig.begin() + 28, sysConfig.begin() + 32, 0xFF);  // FlowCoefficient: a NaN
  platform::WriteLeFloat(sysConfig, 32, -INFINITY);
  platform::WriteLeFloat(sysConfig, 36, 7.0f);
  const std::string out = ExportWith(file, RenderConfigTemplate());
  EXPECT_NE(out.find(">-nan</FlowCoefficient>"), std::string::npos);
  EXPECT_NE(out.find("<FlowMin>-inf</FlowMin>"), std::string::npos);

  CXmlConfigFile reread;
  reread.LoadText(out.c_str());
  EXPECT_TRUE(std::isnan(platform::ReadLeFloat(reread.GetSysConfig(), 28)));
  EXPECT_EQ(platform::ReadLeFloat(reread.GetSysConfig(), 32), -INFINITY);
  EXPECT_EQ(platform::ReadLeFloat(reread.GetSysConfig(), 36), 7.0f)
      << "the rest of the node is read";
  EXPECT_TRUE(Messages().empty());
}

TEST_F(XmlConfigFileTest, ErrorsInsideANodeEndOnlyThatNode) {
  struct Case {
    std::string fields;
    std::string message;
  };
  std::vector<Case> cases = {
      {"<Bogus>1</Bogus>", "Undefined file tag: 'Bogus'"},
      {"<Filter>1<b/>2</Filter>", "Could not read the xml_node value (not a leaf node)"},
      {"<Filter><x>1</x></Filter>", "Could not read the xml_node value (not a leaf node)"},
      {"<Filter>1<!--c--></Filter>", "Could not read the xml_node value (not a leaf node)"},
  };
  const std::string longName(300, 'T');
  cases.push_back({"<" + longName + ">1</" + longName + ">",
                   ("Undefined file tag: '" + longName + "'").substr(0, 199)});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    auto prompt = std::make_shared<ScriptedPrompt>(IDOK);
    PromptServiceScope scope(prompt);
    CXmlConfigFile file;
    file.LoadText(Root("<C FileID=\"6\" Version=\"1\"><SysConfigFlags>1</SysConfigFlags>"
                       "<CoarseSamplingRate>2</CoarseSamplingRate>" +
                       c.fields + "<FineSamplingRate>4</FineSamplingRate></C>" + SysParamNode("9"))
                      .c_str());
    ASSERT_EQ(prompt->AskedCount(), 1u);
    EXPECT_EQ(prompt->Asked()[0].text, c.message);
    const std::span<std::uint8_t> sysConfig = file.GetSysConfig();
    EXPECT_EQ(platform::ReadLe16(sysConfig, 0), 1);
    EXPECT_EQ(platform::ReadLe16(sysConfig, 4), 2);
    EXPECT_EQ(platform::ReadLe16(sysConfig, 6), 0);
    EXPECT_TRUE(IsValidFileRecord(file.GetRecord(6).get()));
    EXPECT_EQ(platform::ReadLe16(file.GetSysParam(), 2), 9);
  }

  // Writing needs a field with exactly one text to replace.
  CXmlConfigFile file;
  file.GetSysParam()[2] = 8;
  const std::string out = ExportWith(
      file, Root(R"(<P FileID="10" Version="1"><RxBufSize/><CentroidMode>1</CentroidMode></P>)"));
  EXPECT_EQ(Messages(),
            std::vector<std::string>{"Could not write the xml_node value (not a leaf node)"});
  EXPECT_NE(out.find("<CentroidMode>1</CentroidMode>"), std::string::npos)
      << "the rest of the node is skipped";
}

TEST_F(XmlConfigFileTest, AnEmptyNodeMakesAZeroRecordWithAValidCheckWord) {
  CXmlConfigFile file;
  file.LoadText(Root(R"(<SystemAuxConfiguration FileID="4" Version="2"/>)").c_str());
  const FlashFileRecordPtr record = file.GetRecord(4);
  ASSERT_TRUE(record);
  EXPECT_TRUE(IsValidFileRecord(record.get()));
  EXPECT_EQ(record->FileId(), 4);
  EXPECT_EQ(record->Version(), 2);
  EXPECT_EQ(FileRecordPayloadBytes(record.get()), 40u);
  EXPECT_EQ(std::vector<std::uint8_t>(record->Data() + 8, record->Data() + 48),
            std::vector<std::uint8_t>(40, 0));
}

TEST_F(XmlConfigFileTest, WriterMatchesTheGoldenFileByteForByte) {
  const std::string golden = ReadFileBytes(ConfigTestDataPath("known_config.xml"));
  ASSERT_FALSE(golden.empty());
  CXmlConfigFile file;
  FillKnownConfiguration(file);
  const std::filesystem::path path = dir_ / "saved.xml";
  file.SaveFile(path, RenderConfigTemplate().c_str());
  EXPECT_EQ(ReadFileBytes(path), golden);

  // The text form differs only in its line ends.
  std::string lf = golden;
  for (std::size_t at = 0; (at = lf.find("\r\n", at)) != std::string::npos;) lf.erase(at, 1);
  EXPECT_EQ(ExportWith(file, RenderConfigTemplate()), lf);

  // The float cases the file format is known for.
  EXPECT_NE(
      golden.find("<FlowCoefficient help=\"Converts GPS to the units above\">1</FlowCoefficient>"),
      std::string::npos);
  EXPECT_NE(golden.find("<FlowMin>-1.23457e+07</FlowMin>"), std::string::npos);
  EXPECT_NE(golden.find("<TotalCoefficient>0.16666667</TotalCoefficient>"), std::string::npos);

  // Read back over the same sections it changes nothing, floats of more than six digits
  // included.
  CXmlConfigFile reread;
  FillKnownConfiguration(reread);
  ASSERT_TRUE(reread.LoadFile(path));
  for (int fileId : {10, 5, 6, 4, 7, 19, 9}) {
    const std::span<std::uint8_t> a = file.Section(fileId);
    const std::span<std::uint8_t> b = reread.Section(fileId);
    EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end())) << fileId;
  }
  EXPECT_TRUE(Messages().empty());
}

TEST_F(XmlConfigFileTest, WriterLayoutOfEveryKindOfNode) {
  const std::string templateText =
      "\xEF\xBB\xBF<!--before--> <Root a=\"1\" b=\"two\"><Empty/><Leaf x=\"y\">  text  </Leaf>"
      "<Mixed>one<Inner/>two</Mixed><Cdata><![CDATA[raw <b>]]></Cdata><?pi "
      "data?></Root><!--after-->";
  const std::string expected =
      "<!--before-->\r\n"
      "<Root a=\"1\" b=\"two\">\r\n"
      "\t<Empty/>\r\n"
      "\t<Leaf x=\"y\">  text  </Leaf>\r\n"
      "\t<Mixed>\r\n"
      "\t\tone\r\n"
      "\t\t<Inner/>\r\n"
      "\t\ttwo\r\n"
      "\t</Mixed>\r\n"
      "\t<Cdata><![CDATA[raw <b>]]></Cdata>\r\n"
      "\t<?pi data?>\r\n"
      "</Root>\r\n"
      "<!--after-->\r\n";
  CXmlConfigFile file;
  EXPECT_EQ(ExportWith(file, templateText, "\r\n"), expected);
  EXPECT_EQ(ExportWith(file, R"(<?xml version="1.0"?><R/>)"), "<?xml version=\"1.0\"?>\n<R/>\n");
}

TEST_F(XmlConfigFileTest, MarkupCharactersInTextsReadBackAsTheyWere) {
  CXmlConfigFile file;
  PutText(file.GetSysConfig(), 8, "a<b&c\"d");
  const std::string out = ExportWith(file, RenderConfigTemplate());
  EXPECT_NE(out.find("<FlowUnits>a&lt;b&amp;c\"d</FlowUnits>"), std::string::npos);
  CXmlConfigFile reread;
  reread.LoadText(out.c_str());
  EXPECT_EQ(GetText(reread.GetSysConfig(), 8, 20), "a<b&c\"d");
  EXPECT_TRUE(Messages().empty());
}

TEST_F(XmlConfigFileTest, UserDataTravelsAsBase64WithItsCrc) {
  std::vector<std::uint8_t> data(256);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(255 - i);
  CXmlConfigFile source;
  source.SetUserData(data);
  const std::string out = ExportWith(source, RenderConfigTemplate());
  const std::size_t begin = out.find("<Data>") + 6;
  const std::string encoded = out.substr(begin, out.find("</Data>") - begin);
  ASSERT_EQ(encoded.size(), 348u);

  std::string badCrc = encoded;
  badCrc[340] = badCrc[340] == 'A' ? 'B' : 'A';
  struct Case {
    const char* name;
    std::string text;
    bool taken;
  };
  const std::vector<Case> cases = {
      {"as written", encoded, true},
      {"with line breaks and blanks", encoded.substr(0, 100) + "\r\n  " + encoded.substr(100),
       true},
      {"CRC does not match", badCrc, false},
      {"too short", encoded.substr(0, 340), false},
      {"too long", encoded.substr(0, 344) + "AAAA" + encoded.substr(344), false},
      {"the template's None", "None", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CXmlConfigFile file;
    const std::vector<std::uint8_t> before(256, 0x5A);
    file.SetUserData(before);
    file.LoadText(Root(R"(<U FileID="9" NoXmlEdit="1"><Data>)" + c.text + "</Data></U>").c_str());
    const std::span<std::uint8_t> payload = file.GetUserData();
    EXPECT_EQ(std::vector<std::uint8_t>(payload.begin(), payload.end()), c.taken ? data : before);
    EXPECT_TRUE(IsValidFileRecord(file.GetRecord(9).get()));
  }
  EXPECT_TRUE(Messages().empty());

  // A block whose first two words are zero keeps the template's text.
  std::vector<std::uint8_t> quiet(256, 0x11);
  quiet[0] = quiet[1] = quiet[2] = quiet[3] = 0;
  CXmlConfigFile file;
  file.SetUserData(quiet);
  EXPECT_NE(ExportWith(file, RenderConfigTemplate()).find("<Data>None</Data>"), std::string::npos);
}

TEST_F(XmlConfigFileTest, BadInputGivesItsError) {
  struct Case {
    const char* name;
    std::function<void(CXmlConfigFile&)> action;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"missing file", [&](CXmlConfigFile& f) { f.LoadFile(dir_ / "absent.xml"); },
       "Unable to open xml file"},
      {"empty file", [&](CXmlConfigFile& f) { f.LoadFile(Write("empty.xml", "")); },
       "Unable to open xml file"},
      {"a folder", [&](CXmlConfigFile& f) { f.LoadFile(dir_.path()); }, "Unable to open xml file"},
      {"no markup", [&](CXmlConfigFile& f) { f.LoadFile(Write("text.xml", "\xEF\xBB\xBF hello")); },
       "Invalid file format"},
      {"cut file",
       [&](CXmlConfigFile& f) {
         f.LoadFile(Write("cut.xml", Root(SysParamNode("1000")).substr(0, 60)));
       },
       "Invalid file format"},
      {"null text", [](CXmlConfigFile& f) { f.LoadText(nullptr); }, "Unable to parse xml string"},
      {"damaged text", [](CXmlConfigFile& f) { f.LoadText("<a><b>1</a>"); },
       "Unable to parse xml string"},
      {"null template",
       [](CXmlConfigFile& f) {
         std::ostringstream out;
         f.ExportText(out, nullptr);
       },
       "Unable to parse xml string"},
      {"record id 20", [](CXmlConfigFile& f) { f.GetRecord(20); }, "Invalid file id"},
      {"record id -1", [](CXmlConfigFile& f) { f.GetRecord(-1); }, "Invalid file id"},
      {"section id 11", [](CXmlConfigFile& f) { f.Section(11); }, "Invalid file id"},
  };
  for (const Case& c : cases) {
    CXmlConfigFile file;
    EXPECT_EQ(FirstLine(ErrorOf([&] { c.action(file); })), c.error) << c.name;
    for (int fileId = 0; fileId < kFileIdCount; ++fileId)
      EXPECT_FALSE(file.GetRecord(fileId)) << c.name;
  }

  CXmlConfigFile file;
  file.LoadText("");
  EXPECT_EQ(ExportWith(file, ""), "");
  EXPECT_FALSE(file.GetRecord(10));
  EXPECT_FALSE(file.SetSysParam(std::vector<std::uint8_t>(55))) << "a section is exactly its size";
}

TEST_F(XmlConfigFileTest, TextCutAtEveryOffsetLoadsAllOrNothing) {
  const std::string full = ReadFileBytes(ConfigTestDataPath("known_config.xml"));
  CXmlConfigFile whole;
  whole.LoadText(full.c_str());
  for (std::size_t size = 0; size < full.size(); ++size) {
    const std::string cut = full.substr(0, size);
    CXmlConfigFile file;
    try {
      file.LoadText(cut.c_str());
    } catch (const ConfigFileError& error) {
      EXPECT_STREQ(error.what(), "Unable to parse xml string") << size;
    }
    for (int fileId = 0; fileId < kFileIdCount; ++fileId) {
      const FlashFileRecordPtr record = file.GetRecord(fileId);
      if (record) {
        EXPECT_EQ(FileRecordCheckWord(record.get()),
                  FileRecordCheckWord(whole.GetRecord(fileId).get()))
            << "cut at " << size;
      }
    }
  }
  EXPECT_TRUE(Messages().empty());
}

TEST_F(XmlConfigFileTest, SaveKeepsThePreviousFileWhenItFails) {
  const std::filesystem::path path = Write("config.xml", "previous");
  CXmlConfigFile file;
  FillKnownConfiguration(file);
  EXPECT_EQ(ErrorOf([&] { file.SaveFile(path, "<broken"); }), "Unable to parse xml string");
  EXPECT_EQ(ErrorOf([&] { file.SaveFile(path, nullptr); }), "Unable to parse xml string");
  EXPECT_EQ(ReadFileBytes(path), "previous");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1)
      << "no temporary left";

  const std::filesystem::path unwritable = dir_ / "no-such-folder" / "x.xml";
  EXPECT_EQ(
      ErrorOf([&] { file.SaveFile(unwritable, RenderConfigTemplate().c_str()); }),
      "Unable to open file for write\n" + unwritable.string() + "\nNo such file or directory");
  file.SaveFile(path, RenderConfigTemplate().c_str());
  EXPECT_EQ(ReadFileBytes(path), ReadFileBytes(ConfigTestDataPath("known_config.xml")));
}

TEST_F(XmlConfigFileTest, NumbersIgnoreAGermanProcessLocale) {
  GermanLocale german;
  if (!german.Active()) GTEST_SKIP() << "no German locale installed";
  CXmlConfigFile file;
  FillKnownConfiguration(file);
  EXPECT_EQ(ExportWith(file, RenderConfigTemplate(), "\r\n"),
            ReadFileBytes(ConfigTestDataPath("known_config.xml")));

  CXmlConfigFile reread;
  reread.LoadText(Root(R"(<C FileID="6" Version="1"><FlowCoefficient>1.5</FlowCoefficient>)"
                       R"(<TotalCoefficient>2,5</TotalCoefficient></C>)")
                      .c_str());
  EXPECT_EQ(platform::ReadLeFloat(reread.GetSysConfig(), 28), 1.5f);
  EXPECT_EQ(Messages(), std::vector<std::string>{kBadValue});
}

}  // namespace
