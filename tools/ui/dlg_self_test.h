// "Self Test Results": the rows of the module's self-test record in a read-only grid, a
// failed result in red, and "Run Test" to test the module again.
#pragma once

#include <QDialog>

class QTableWidget;

class CDlgSelfTest : public QDialog {
  Q_OBJECT
 public:
  // Makes sure the module has a record (running the test when it has none), then shows it.
  explicit CDlgSelfTest(QWidget* parent = nullptr);

  QTableWidget* Grid() const { return grid_; }
  // Runs the test; on success the grid shows the new record, otherwise it stays as it is.
  void RunTest();

 private:
  void Fill();

  QTableWidget* grid_ = nullptr;
};
