/*
 * Builds the whole box in the constructor: the lookup supplies the HTML, the browser shows it and
 * one OK button closes it. A failed lookup comes back as an empty optional, which leaves the
 * browser blank, so the box opens either way.
 */
#include "toolkit/ui/rich_edit_dialog.h"

#include <QFile>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "toolkit/resource_data.h"
#include "toolkit/ui/control_texts.h"
#include "toolkit/ui/dialog_controls.h"

namespace {
constexpr QSize kDialogSize(520, 420);
}

std::optional<std::string> LoadRichTextDocument(std::string_view name) {
  const ResourceData edition("RT_RICHEDIT", ResourceId(name));
  // Existence alone decides: an edition resource that is present but empty still hides the
  // compiled-in document.
  if (edition.Exists()) return edition.GetAsText();
  QFile file(
      QStringLiteral(":/richtext/%1.html").arg(QString::fromStdString(ResourceId::KeyOf(name))));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return file.readAll().toStdString();
}

CRichEditDialog::CRichEditDialog(std::string title, std::string_view resourceName, QWidget* parent)
    : QDialog(parent), browser_(new QTextBrowser(this)) {
  setWindowTitle(QString::fromStdString(title));
  SetControlId(browser_, kTextControlId);
  // The document is shown, never followed: links stay where they are.
  browser_->setOpenLinks(false);
  if (const auto document = LoadRichTextDocument(resourceName))
    browser_->setHtml(QString::fromStdString(*document));

  auto* ok = new QPushButton(ControlQText(kTextOk), this);
  SetControlId(ok, kIdCancel);  // button 2 ends the box
  ok->setDefault(true);
  // The button carries the Cancel id yet accepts, so a click gives Accepted while Escape gives
  // Rejected.
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(browser_);
  layout->addWidget(ok, 0, Qt::AlignHCenter);
  resize(kDialogSize);
  // Must follow resize(), since rect() supplies half the final size as the offset.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}
