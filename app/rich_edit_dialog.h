// A modal box that shows one of the program's rich-text documents (kept as HTML) under a
// title, with OK.
#pragma once

#include <QDialog>
#include <string>
#include <string_view>

class QTextBrowser;

class CRichEditDialog : public QDialog {
 public:
  static constexpr int kTextControlId = 21221;

  // Loads the document of that resource name (LoadRichTextDocument); a name that has none
  // shows an empty page.
  CRichEditDialog(std::string title, std::string_view resourceName, QWidget* parent = nullptr);

  QTextBrowser* Browser() const { return browser_; }

 private:
  QTextBrowser* browser_;
};
