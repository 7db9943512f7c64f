/*
 * Translates Win32-style file dialog arguments into a QFileDialog and its results back into plain
 * strings. The constructor does the translating, DoModal runs the dialog and stores the chosen
 * paths in chosen_, and the getters read only from there. The start folder is shared with other
 * dialogs through CurrentDialogFolder, which DoModal updates after a choice unless OFN_NOCHANGEDIR
 * is set.
 */
#include "toolkit/ui/file_dialog_zm.h"

#include <QFileInfo>
#include <filesystem>

#include "toolkit/prompt.h"
#include "toolkit/ui/zm_set_dir.h"

namespace {

QString Trimmed(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).trimmed();
}

// "*.csv;*.txt" -> "*.csv *.txt"; "*.*" -> "*".
QString ConvertPatterns(const QString& patterns) {
  QStringList converted;
  for (const QString& part : patterns.split(u';', Qt::SkipEmptyParts)) {
    const QString pattern = part.trimmed();
    if (pattern.isEmpty()) continue;
    converted << (pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern);
  }
  return converted.join(u' ');
}

}  // namespace

QStringList ConvertFileFilter(std::string_view filter) {
  QStringList filters;
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t bar; (bar = filter.find('|', start)) != std::string_view::npos; start = bar + 1)
    parts.push_back(filter.substr(start, bar - start));
  // Text after the last bar counts as a part too; a closing bar adds no empty one.
  if (start < filter.size()) parts.push_back(filter.substr(start));

  // Parts are taken in pairs, so a last description without a partner is dropped.
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    QString description = Trimmed(parts[i]);
    const QString patterns = Trimmed(parts[i + 1]);
    const QString converted = ConvertPatterns(patterns);
    if (description.isEmpty() && converted.isEmpty()) break;
    if (converted.isEmpty()) break;
    // Compared in the unconverted spelling: "Data (*.csv;*.txt)" with "*.csv;*.txt" loses its
    // bracket here and comes out as "Data (*.csv *.txt)".
    const QString echoed = u'(' + patterns + u')';
    if (description.endsWith(echoed)) description.chop(echoed.size());
    description = description.trimmed();
    filters << (description.isEmpty() ? converted
                                      : description + QStringLiteral(" (") + converted + u')');
  }
  return filters;
}

CFileDialogZm::CFileDialogZm(FileDialogKind kind, const char* defaultExtension,
                             const char* fileName, std::uint32_t flags, const char* filter,
                             QWidget* parent)
    : dialog_(new QFileDialog(parent)), flags_(flags) {
  if (kind == FileDialogKind::kOpen) {
    dialog_->setAcceptMode(QFileDialog::AcceptOpen);
    // Multiple selection is tested first because its mode already demands existing files.
    if (flags & OFN_ALLOWMULTISELECT)
      dialog_->setFileMode(QFileDialog::ExistingFiles);
    else if (flags & OFN_FILEMUSTEXIST)
      dialog_->setFileMode(QFileDialog::ExistingFile);
    else
      dialog_->setFileMode(QFileDialog::AnyFile);
  } else {
    dialog_->setAcceptMode(QFileDialog::AcceptSave);
    dialog_->setFileMode(QFileDialog::AnyFile);
    dialog_->setOption(QFileDialog::DontConfirmOverwrite, (flags & OFN_OVERWRITEPROMPT) == 0);
  }
  if (defaultExtension && *defaultExtension) {
    QString suffix = QString::fromUtf8(defaultExtension);
    while (suffix.startsWith(u'.')) suffix.remove(0, 1);
    dialog_->setDefaultSuffix(suffix);
  }
  if (filter && *filter) {
    filters_ = ConvertFileFilter(filter);
    if (!filters_.isEmpty()) dialog_->setNameFilters(filters_);
  }

  // A name with a folder opens there; a bare name opens in the dialog folder.
  const QString name = fileName ? QString::fromUtf8(fileName) : QString();
  const QFileInfo info(name);
  if (!name.isEmpty() && info.isAbsolute()) {
    dialog_->setDirectory(info.absolutePath());
    dialog_->selectFile(info.fileName());
  } else {
    // A relative name lands here even when it contains a folder, and is then selected as given.
    const std::string folder = CurrentDialogFolder();
    if (!folder.empty()) dialog_->setDirectory(QString::fromStdString(folder));
    if (!name.isEmpty()) dialog_->selectFile(name);
  }
}

// The QPointer is null when a parent widget has already deleted the dialog, and deleting null does
// nothing.
CFileDialogZm::~CFileDialogZm() { delete dialog_.data(); }

int CFileDialogZm::DoModal() {
  // Cleared first, so after a cancelled run the getters return empty results, not the previous
  // choice.
  chosen_.clear();
  if (!dialog_ || dialog_->exec() != QDialog::Accepted) return IDCANCEL;
  // Checked again because exec() runs an event loop, in which the dialog may be deleted along with
  // its parent.
  const QStringList files = dialog_ ? dialog_->selectedFiles() : QStringList();
  if (files.isEmpty()) return IDCANCEL;
  for (const QString& file : files) chosen_.push_back(file.toStdString());
  // The position in filters_ is counted from 0, so the second filter gives 2; a filter not found
  // there gives 1.
  const qsizetype index = filters_.indexOf(dialog_->selectedNameFilter());
  filterIndex_ = index >= 0 ? static_cast<int>(index) + 1 : 1;
  if (!(flags_ & OFN_NOCHANGEDIR))
    SetCurrentDialogFolder(QFileInfo(files.front()).absolutePath().toStdString());
  return IDOK;
}

std::string CFileDialogZm::GetPathName() const {
  return chosen_.empty() ? std::string() : chosen_.front();
}

std::vector<std::string> CFileDialogZm::GetPathNames() const { return chosen_; }

std::string CFileDialogZm::GetFileName() const {
  return std::filesystem::path(GetPathName()).filename().string();
}

std::string CFileDialogZm::GetFileExt() const {
  // Just the last extension counts: "log.tar.gz" gives "gz", and a name such as ".profile" gives
  // none.
  std::string extension = std::filesystem::path(GetPathName()).extension().string();
  if (!extension.empty() && extension.front() == '.') extension.erase(0, 1);
  return extension;
}
