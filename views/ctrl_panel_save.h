// The snapshot panel: "Freeze Data" holds the instrument data object's live data, and
// "Save..." (only while frozen) writes it as a data snapshot named after the date and
// time, with an optional comment asked by CDataSaveComments; CPleaseWait confirms the save.
#pragma once

#include <QDialog>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "Saving Data": the folder and the comment of one save.
class CDataSaveComments : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kIdd = 1069;
  static constexpr int kIdFolder = 2311;
  static constexpr int kIdBrowse = 1136;
  static constexpr int kIdComment = 2312;
  static constexpr int kIdOnlyWithShift = 21101;

  explicit CDataSaveComments(QWidget* parent = nullptr);

  // Takes the folder from the settings; runs the dialog when no folder is stored, Shift is
  // held or the settings ask for it every time, else answers OK with an empty comment.
  int ShowIfNeeded(QWidget* parent);

  const std::string& Folder() const { return folder_; }
  const std::string& Comment() const { return comment_; }

  void accept() override;
  void OnBrowse();

 private:
  std::string folder_;
  std::string comment_;
  int onlyWithShift_ = 0;
  QLineEdit* folderEdit_;
  QPlainTextEdit* commentEdit_;
  QCheckBox* onlyWithShiftBox_;
};

// The small "Please Wait..." window, closed after its delay without blocking.
class CPleaseWait : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kIdd = 1070;
  static constexpr int kIdText = 2314;

  CPleaseWait(int delayMs, QWidget* owner);
  void SetText(const QString& text);
  // Closes the window once the delay has passed.
  void CloseAfterDelay();

 private:
  int delayMs_;
  QLabel* text_;
};

class CCtrlPanelSave : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kIdd = 1066;
  static constexpr int kIdSave = 1159;
  static constexpr int kIdFreeze = 2310;

  explicit CCtrlPanelSave(QWidget* parent = nullptr);

  void OnFreeze();
  // Asks for the comment when needed and writes the snapshot; the path written, or empty.
  std::string SaveDataSnapshot();

 protected:
  void hideEvent(QHideEvent* event) override;

 private:
  QPushButton* save_;
  QCheckBox* freeze_;
};
