// The exported transmit-waveform object with the program's tools installed: a plug-in's
// record is edited in the transmit waveform sheet and comes back as the operator left it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "app/quorin_link_objects.h"
#include "app/shell_services.h"
#include "app/tool_services.h"
#include "sim/testing/private_registry.h"
#include "support/app_test_application.h"
#include "toolkit/ui/dialog_controls.h"
#include "tools/tx_waveform.h"
#include "tools/ui/target_tx_waveform.h"

namespace {

[[maybe_unused]] ::testing::Environment* const kRegistry =
    ::testing::AddGlobalTestEnvironment(new PrivateRegistryEnvironment("tx-waveform-object-test"));

// On the sheet that opens next: the coarse frequency typed, then the button pressed.
void AnswerNextSheet(const char* frequency, int button) {
  QTimer::singleShot(0, [frequency, button] {
    QWidget* sheet = QApplication::activeModalWidget();
    ASSERT_TRUE(sheet);
    if (frequency)
      FindControlAs<QLineEdit>(sheet, CTargetTxWaveform::kIdFrequency)
          ->setText(QString::fromLatin1(frequency));
    FindControlAs<QPushButton>(sheet, button)->click();
  });
}

TEST(QuorinLinkObjTxWaveform, EditsARecordInTheTransmitWaveformSheet) {
  auto services = std::make_shared<ShellServices>();
  InstallToolServices(*services);
  const ShellServicesScope scope(services);
  IQuorinLinkObjBase* base = nullptr;
  ASSERT_EQ(CreateQuorinLinkObject(kQuorinLinkObjTxWaveform, &base), S_OK);
  auto* object = static_cast<IQuorinLinkObjTxWaveform*>(base);

  const FlashFileRecordPtr start = CopyFileRecord(object->CreateTxWaveform(1000));
  ASSERT_TRUE(start);
  AnswerNextSheet("1500", kIdOk);
  const FlashFileRecord* edited = object->EditTxWaveform(start.get());
  ASSERT_TRUE(IsValidFileRecord(edited));
  const std::optional<TxWaveformSet> before = ReadTxWaveformRecord(start.get());
  const std::optional<TxWaveformSet> after = ReadTxWaveformRecord(edited);
  ASSERT_TRUE(before && after);
  EXPECT_EQ(after->coarse.frequencyKHz, 1500);
  EXPECT_EQ(after->coarse.modulation, kModBarker13);
  EXPECT_EQ(after->fine.frequencyKHz, 1000);  // the page never shown keeps its burst
  EXPECT_EQ(after->fineSamples, before->fineSamples);
  EXPECT_NE(after->coarseSamples, before->coarseSamples);

  AnswerNextSheet(nullptr, kIdCancel);
  EXPECT_EQ(object->EditTxWaveform(start.get()), nullptr);
  object->Release();
  RemoveToolServices();
}

}  // namespace
