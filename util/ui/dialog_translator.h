// The dialog hook of the utility library: an event filter on the application that
// translates each dialog the first time it is shown, from the language data of the
// process's translation state. The texts of the dialog and of every widget inside it are
// translated (title, labels, buttons, group boxes, tabs, the items of combo and list boxes), up
// to any dialog nested in it, which is translated when it is shown itself.
//
// A dialog of a library names its module by the dynamic property kModuleKeyProperty (the
// module key, e.g. "quorinhmiryk"); a dialog without it uses the program module's tables.
#pragma once

#include <QObject>
#include <string>

#include "util/intl_util.h"

class QDialog;
class QWidget;

class CDialogTranslator final : public QObject, public IDialogHook {
 public:
  explicit CDialogTranslator(IntlState& state);
  ~CDialogTranslator() override;

  bool Install() override;
  void Remove() override;

  // Translates the dialog and everything in it (nested dialogs excepted).
  void TranslateDialog(QDialog* dialog) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void TranslateWindow(const std::string& key, QWidget* widget) const;
  // Whether a text is looked up whole or cut to the longest window text first.
  enum class TextCut : bool { kWhole = false, kToWindowText = true };
  // The translation of a text when it may stand in for it, else nothing (an empty QString).
  QString Translation(const std::string& key, const QString& text, TextCut cut) const;

  IntlState& state_;
  bool installed_ = false;
};
