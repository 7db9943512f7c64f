/*
 * Registers a global test environment before any test runs and turns raw payload bytes into what
 * the views read. InstallUnits goes through InstallFile, which seals a record, checks it and hands
 * it to the current file manager. Because IdentifyUnit brings in a new file manager, it has to run
 * before files are installed.
 */
#include "support/view_test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <cstdlib>

#include "comm/flash_file_record.h"
#include "comm/target_data_mgr.h"
#include "sim/testing/private_registry.h"
#include "toolkit/program_strings.h"
#include "toolkit/ui/dialog_controls.h"
#include "toolkit/ui/dialog_helpers.h"
#include "toolkit/ui/tests/support/program_windows_environment.h"

namespace {

[[maybe_unused]] testing::Environment* const kViewTestEnvironment =
    testing::AddGlobalTestEnvironment(new ProgramWindowsEnvironment("views-test", "views_test"));

}  // namespace

void InstallFile(CTargetDataMgr& data, int fileId, const PayloadBytes& payload) {
  FlashFileRecordPtr record =
      CreateFileRecord(fileId, payload.Bytes().size(), FileIdVersion(fileId));
  std::copy(payload.Bytes().begin(), payload.Bytes().end(), FileRecordPayload(record.get()));
  // Sealing follows the copy, so the validity check sees the finished payload.
  SealFileRecord(record.get());
  ASSERT_TRUE(IsValidFileRecord(record.get()));
  data.GetFileMgr()->SetRecord(fileId, record);
}

void InstallUnits(CTargetDataMgr& data, const std::string& flowUnit, const std::string& totalUnit,
                  std::uint16_t periodMs) {
  // Text writes no terminator; the zeros PayloadBytes starts with end both texts.
  InstallFile(data, 6, PayloadBytes(160).Text(8, flowUnit).U16(80, periodMs).Text(82, totalUnit));
}

void IdentifyUnit(CTargetDataMgr& data, std::uint16_t year, std::uint16_t monthDay) {
  PayloadBytes unit(52);
  // PayloadBytes writes single bytes, so the odd offset 17 needs no alignment: bytes 17 to 20
  // become 78 56 34 12.
  unit.Text(0, "QRNE").U16(4, 11).U16(8, 2).U16(12, year).U16(14, monthDay).U32(17, 0x12345678);
  ASSERT_TRUE(data.SetUnitInfo(unit.Bytes()));
}

std::unique_ptr<QWidget> WindowWithFields(const std::vector<int>& ids) {
  auto window = std::make_unique<QWidget>();
  for (int id : ids) SetControlId(new QLabel(window.get()), id);
  return window;
}

std::string FieldText(const QWidget* window, int id) {
  return WindowText(FindControl(window, id)).toStdString();
}
