#include "util/ui/dialog_translator.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>

#include "toolkit/printf_arguments.h"

namespace {

// A window text is looked up cut to this many characters, as a text control holds them.
constexpr qsizetype kMaxWindowText = 998;
constexpr char kTranslatedProperty[] = "quorinTranslated";

}  // namespace

CDialogTranslator::CDialogTranslator(IntlState& state) : state_(state) {}

CDialogTranslator::~CDialogTranslator() { Remove(); }

bool CDialogTranslator::Install() {
  QCoreApplication* application = QCoreApplication::instance();
  if (!application) return false;
  if (!installed_) application->installEventFilter(this);
  installed_ = true;
  return true;
}

void CDialogTranslator::Remove() {
  if (!installed_) return;
  if (QCoreApplication* application = QCoreApplication::instance())
    application->removeEventFilter(this);
  installed_ = false;
}

bool CDialogTranslator::eventFilter(QObject* watched, QEvent* event) {
  // A dialog is translated once, when it is first shown (its initialisation done).
  if (event->type() == QEvent::Show && watched->isWidgetType()) {
    if (auto* dialog = qobject_cast<QDialog*>(watched);
        dialog && !dialog->property(kTranslatedProperty).toBool()) {
      dialog->setProperty(kTranslatedProperty, true);
      TranslateDialog(dialog);
    }
  }
  return QObject::eventFilter(watched, event);
}

QString CDialogTranslator::Translation(const std::string& key, const QString& text,
                                       TextCut cut) const {
  const QString looked = cut == TextCut::kToWindowText ? text.left(kMaxWindowText) : text;
  const std::string original = looked.toStdString();
  const std::string& translation = state_.LookupText(key, original);
  if (translation.empty()) return {};
  // A translation must read the same printf arguments as the text it replaces.
  if (PrintfArguments(translation) != PrintfArguments(original)) return {};
  return QString::fromStdString(translation);
}

void CDialogTranslator::TranslateWindow(const std::string& key, QWidget* widget) const {
  if (auto* combo = qobject_cast<QComboBox*>(widget)) {
    for (int i = combo->count() - 1; i >= 0; --i)
      if (QString t = Translation(key, combo->itemText(i), TextCut::kWhole); !t.isEmpty())
        combo->setItemText(i, t);
    return;
  }
  if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
    // A property sheet's page titles: in Qt they are the tabs' texts.
    for (int i = 0; i < tabs->count(); ++i)
      if (QString t = Translation(key, tabs->tabText(i), TextCut::kToWindowText); !t.isEmpty())
        tabs->setTabText(i, t);
    return;
  }
  if (auto* list = qobject_cast<QListWidget*>(widget)) {
    for (int i = list->count() - 1; i >= 0; --i)
      if (QString t = Translation(key, list->item(i)->text(), TextCut::kWhole); !t.isEmpty())
        list->item(i)->setText(t);
    return;
  }
  auto translate = [&](const QString& text, auto&& set) {
    if (text.isEmpty()) return;  // an empty text is not looked up
    if (QString t = Translation(key, text, TextCut::kToWindowText); !t.isEmpty()) set(t);
  };
  if (widget->isWindow())
    translate(widget->windowTitle(), [&](const QString& t) { widget->setWindowTitle(t); });
  if (auto* label = qobject_cast<QLabel*>(widget)) {
    translate(label->text(), [&](const QString& t) { label->setText(t); });
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    translate(button->text(), [&](const QString& t) { button->setText(t); });
  } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
    translate(group->title(), [&](const QString& t) { group->setTitle(t); });
  }
}

void CDialogTranslator::TranslateDialog(QDialog* dialog) const {
  if (!state_.HasLanguageData()) return;
  const std::string key = dialog->property(kModuleKeyProperty).toString().toStdString();
  TranslateWindow(key, dialog);
  // Qt nests controls in group boxes and layouts' containers: every widget inside the
  // dialog counts, up to a nested dialog, which is translated on its own first showing.
  std::vector<QWidget*> pending;
  for (QObject* child : dialog->children())
    if (auto* widget = qobject_cast<QWidget*>(child)) pending.push_back(widget);
  while (!pending.empty()) {
    QWidget* widget = pending.back();
    pending.pop_back();
    if (qobject_cast<QDialog*>(widget)) continue;
    TranslateWindow(key, widget);
    for (QObject* child : widget->children())
      if (auto* inner = qobject_cast<QWidget*>(child)) pending.push_back(inner);
  }
}
