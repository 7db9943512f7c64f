// CFileDialogZm: the program's open and save file dialog. It takes the Win32 dialog's
// arguments, with filters written "description|pattern|description|pattern|", and opens in
// the dialog folder of CZmSetDir (zm_set_dir.h), which it moves to the folder of the
// chosen file.
#pragma once

#include <QFileDialog>
#include <QPointer>
#include <QStringList>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Flags with their Win32 numbers; the others are accepted and have no effect.
inline constexpr std::uint32_t OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr std::uint32_t OFN_HIDEREADONLY = 0x00000004;
inline constexpr std::uint32_t OFN_NOCHANGEDIR = 0x00000008;
inline constexpr std::uint32_t OFN_ALLOWMULTISELECT = 0x00000200;
inline constexpr std::uint32_t OFN_PATHMUSTEXIST = 0x00000800;
inline constexpr std::uint32_t OFN_FILEMUSTEXIST = 0x00001000;

// The Qt name filters of a '|' filter text: "PID Configuration File (*.csv)|*.csv|" gives
// "PID Configuration File (*.csv)". Patterns separated by ';' are joined by blanks, and
// "*.*" becomes "*" (on Linux "*.*" would miss every name without a dot). A description
// that already ends with its pattern in brackets keeps its words and gets the converted
// pattern there; any other gets it appended. A description without a pattern ends the list.
QStringList ConvertFileFilter(std::string_view filter);

// Whether a file dialog asks for a file to open or for a name to save under.
enum class FileDialogKind : bool { kSave = false, kOpen = true };

class CFileDialogZm {
 public:
  CFileDialogZm(FileDialogKind kind, const char* defaultExtension = nullptr,
                const char* fileName = nullptr,
                std::uint32_t flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                const char* filter = nullptr, QWidget* parent = nullptr);
  ~CFileDialogZm();
  CFileDialogZm(const CFileDialogZm&) = delete;
  CFileDialogZm& operator=(const CFileDialogZm&) = delete;

  // Runs the dialog modally: IDOK when a file was chosen, else IDCANCEL.
  int DoModal();

  // After IDOK: the full path of the (first) chosen file, all of them, its name alone and
  // its extension without the dot.
  std::string GetPathName() const;
  std::vector<std::string> GetPathNames() const;
  std::string GetFileName() const;
  std::string GetFileExt() const;
  // The filter chosen, counted from 1 as the Win32 dialog counts it.
  int GetFilterIndex() const { return filterIndex_; }

  // The Qt dialog behind it, for settings the arguments do not cover (and for tests).
  QFileDialog* Dialog() const { return dialog_; }

 private:
  QPointer<QFileDialog> dialog_;
  std::uint32_t flags_;
  QStringList filters_;
  std::vector<std::string> chosen_;
  int filterIndex_ = 1;
};
