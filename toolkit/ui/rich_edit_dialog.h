// A modal box that shows one of the program's rich-text documents (kept as HTML) under a
// title, with OK.
//
// A document is found by its resource name (compared without case): the edition's
// RT_RICHEDIT resource of that name first (ResourceData), else the Qt resource
// ":/richtext/<NAME>.html" that the library owning the document compiles in (the name in
// upper case, as ResourceId writes it).
#pragma once

#include <QDialog>
#include <optional>
#include <string>
#include <string_view>

class QTextBrowser;

// The HTML of the document of that name; nothing when neither the edition nor the program
// has it.
std::optional<std::string> LoadRichTextDocument(std::string_view name);

class CRichEditDialog : public QDialog {
 public:
  static constexpr int kTextControlId = 21221;

  // Loads the document of that resource name; a name that has none shows an empty page.
  CRichEditDialog(std::string title, std::string_view resourceName, QWidget* parent = nullptr);

  QTextBrowser* Browser() const { return browser_; }

 private:
  QTextBrowser* browser_;
};
