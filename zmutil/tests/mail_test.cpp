// E-mail through the desktop's mail client: the recipient lists, and the command line the
// client receives (a stand-in xdg-email on PATH records it and exits as told).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/tests/support/spawned_program.h"
#include "zmutil/obj_email.h"
#include "zmutil/recipient_list.h"

namespace {

namespace fs = std::filesystem;
using zmutil::MailRecipient;

TEST(RecipientList, ParsesNamesAddressesAndSeparatorsAsTheMailDialogsWriteThem) {
  struct Case {
    const char* list;
    std::vector<MailRecipient> expected;
  };
  const Case cases[] = {
      {"Ann Smith <ann@x.org>; bob@y.org",
       {{"ann@x.org", "Ann Smith"}, {"bob@y.org", "bob@y.org"}}},
      {"Ann <ann@x.org", {{"", "Ann"}}},
      {"Ann >x< <ann@x.org>", {{"", "Ann >x"}}},
      {",;,;", {}},
      {"   ", {{"", ""}}},
      {" <c@z.org> ,d@z.org", {{"c@z.org", "c@z.org"}, {"d@z.org", "d@z.org"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(zmutil::ParseRecipientList(c.list), c.expected) << c.list;
}

// A stand-in mail client on PATH, made before the first mail object looks for it.
class MailClient : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) / ("mail_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "bin");
    record_ = dir_ / "argv.txt";
    std::ofstream(dir_ / "bin" / "xdg-email")
        << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << record_.string()
        << "'\nexit $(cat '" << (dir_ / "status").string() << "')\n";
    fs::permissions(dir_ / "bin" / "xdg-email", fs::perms::owner_all);
    SetStatus(0);
    ::setenv("PATH", ((dir_ / "bin").string() + ":/usr/bin:/bin").c_str(), 1);
    std::ofstream(dir_ / "report.txt") << "r";
  }
  void TearDown() override { fs::remove_all(dir_); }
  void SetStatus(int status) { std::ofstream(dir_ / "status", std::ios::trunc) << status; }
  fs::path dir_, record_;
};

TEST_F(MailClient, SendsRecipientsSubjectBodyAndAttachmentsAsSeparateArguments) {
  zmutil::CObjEmail mail;
  mail.AddRecipients("Ann <ann@x.org>; bob@y.org", 0);
  mail.AddRecipients("cc@z.org", 1);
  mail.AddRecipients("bcc@z.org", 2);
  EXPECT_EQ(mail.AddRecipients("ignored@z.org", 3), S_OK);
  mail.SetSubjectAndBody("Report; \"quoted\"", "Line one\nLine two");
  mail.AddAttachment((dir_ / "report.txt").c_str(), nullptr);
  ASSERT_EQ(mail.Send(1, 0x1234), S_OK);
  EXPECT_EQ(test_support::ReadText(record_),
            "--utf8\n--cc\ncc@z.org\n--bcc\nbcc@z.org\n--subject\nReport; \"quoted\"\n--body\n"
            "Line one\nLine two\n--attach\n" +
                (dir_ / "report.txt").string() + "\nann@x.org\nbob@y.org\n");
  EXPECT_EQ(mail.Message().attachmentTitles.front(), (dir_ / "report.txt").string());
}

TEST_F(MailClient, TheClientsExitStatusBecomesTheMapiResult) {
  struct Case {
    int status;
    HRESULT result;
  };
  for (const Case& c :
       {Case{0, S_OK}, Case{1, static_cast<HRESULT>(0x80070002)},
        Case{2, static_cast<HRESULT>(0x8007000B)}, Case{3, static_cast<HRESULT>(0x8007001A)},
        Case{4, static_cast<HRESULT>(0x80070002)}, Case{5, static_cast<HRESULT>(0x80070002)}}) {
    SetStatus(c.status);
    zmutil::CObjEmail mail;
    mail.AddRecipients("a@b.org", 0);
    EXPECT_EQ(mail.Send(0, 0), c.result) << c.status;
    // Without a session, log-off answers the last code kept.
    EXPECT_EQ(mail.Logoff(), c.status == 0 ? S_OK : c.result) << c.status;
    mail.Logon();
    EXPECT_EQ(mail.Logoff(), S_OK);
  }
}

TEST_F(MailClient, RefusesAddressesThatWouldBeOptionsAndMissingAttachmentsBeforeStarting) {
  for (const char* bad : {"-x@y.org", "a@b.org\nBcc: c@d.org"}) {
    zmutil::CObjEmail mail;
    mail.AddRecipients(bad, 0);
    EXPECT_EQ(mail.Send(0, 0), static_cast<HRESULT>(0x80070019)) << bad;
  }
  zmutil::CObjEmail mail;
  mail.AddRecipients("a@b.org", 0);
  mail.AddAttachment((dir_ / "missing.txt").c_str(), "title");
  EXPECT_EQ(mail.Send(0, 0), static_cast<HRESULT>(0x8007000B));
  EXPECT_FALSE(fs::exists(record_)) << "the client was never started";
}

TEST(MailWithoutClient, AnswersModuleNotFoundAndStartsNothing) {
  ::setenv("PATH", "/nonexistent", 1);
  zmutil::CObjEmail mail;
  mail.AddRecipients("a@b.org", 0);
  EXPECT_EQ(mail.Send(1, 0), HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND));
}

}  // namespace
