#include "monitor/monitor_frame.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QToolBar>
#include <mutex>

#include "monitor/com_statistics_dlg.h"
#include "monitor/monitor_texts.h"

namespace monitor {

namespace {

constexpr int kStatesEveryTicks = 8;  // about 200 ms

std::mutex& HookMutex() {
  static std::mutex mutex;
  return mutex;
}

MonitorFrame::MessageBoxHook& Hook() {
  static MonitorFrame::MessageBoxHook hook;
  return hook;
}

QFont FontOf(const FontSetting& setting) {
  QFont font(QString::fromLatin1(setting.face.c_str()));
  font.setStyleHint(QFont::Monospace);
  font.setPointSize(setting.points);
  font.setWeight(static_cast<QFont::Weight>(std::clamp(setting.weight, 1, 1000)));
  font.setItalic(setting.italic);
  return font;
}

FontSetting SettingOf(const QFont& font) {
  FontSetting setting;
  setting.face = font.family().toStdString();
  setting.points = font.pointSize() > 0 ? font.pointSize() : 8;
  setting.weight = static_cast<int>(font.weight());
  setting.italic = font.italic();
  return setting;
}

}  // namespace

MonitorFrame::MessageBoxHook MonitorFrame::SetMessageBoxHook(MessageBoxHook hook) {
  std::lock_guard lock(HookMutex());
  return std::exchange(Hook(), std::move(hook));
}

MonitorFrame::MonitorFrame(std::shared_ptr<MonitorThread> state)
    : QMainWindow(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                               Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      state_(std::move(state)),
      settings_(MonitorSettings::Load()) {
  scanWasOn_ = ScanEnabled() != 0;

  toolBar_ = addToolBar(QString());
  toolBar_->setMovable(true);
  toolBar_->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
  for (const texts::CommandText& command : texts::kToolbar) {
    if (command.id == 0) {
      toolBar_->addSeparator();
      continue;
    }
    const QStringList tips = QString::fromLatin1(command.statusTip).split('\n');
    QAction* action = toolBar_->addAction(QString::fromLatin1(command.name));
    action->setProperty("controlId", command.id);
    action->setStatusTip(tips.value(0));
    action->setToolTip(tips.value(1));
    const int id = command.id;
    connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
  }
  for (int id : {kCmdStop, kCmdGo, kCmdAlwaysOnTop}) Command(id)->setCheckable(true);

  // The comm status bar, in the toolbar's row right of it.
  auto* bar = new QToolBar(this);
  statusBar_ = new QWidget(bar);
  statusBar_->setProperty("controlId", 104);
  auto* layout = new QHBoxLayout(statusBar_);
  layout->setContentsMargins(4, 0, 4, 0);
  layout->addWidget(new QLabel(QString::fromLatin1(texts::kTxCount), statusBar_));
  txCount_ = new QLabel(QStringLiteral("0"), statusBar_);
  txCount_->setProperty("controlId", static_cast<int>(kTxCountField));
  layout->addWidget(txCount_);
  layout->addWidget(new QLabel(QString::fromLatin1(texts::kErrors), statusBar_));
  errors_ = new QLabel(QStringLiteral("0"), statusBar_);
  errors_->setProperty("controlId", static_cast<int>(kErrorsField));
  layout->addWidget(errors_);
  bar->addWidget(statusBar_);
  bar->setProperty("controlId", static_cast<int>(kCmdToggleStatusBar));
  addToolBar(Qt::TopToolBarArea, bar);
  auto* toggle = new QAction(QString::fromLatin1(texts::kToggleStatusBar.name), this);
  toggle->setProperty("controlId", texts::kToggleStatusBar.id);
  const QStringList toggleTips = QString::fromLatin1(texts::kToggleStatusBar.statusTip).split('\n');
  toggle->setStatusTip(toggleTips.value(0));
  toggle->setToolTip(toggleTips.value(1));
  toggle->setCheckable(true);
  toggle->setChecked(true);
  connect(toggle, &QAction::toggled, bar, &QWidget::setVisible);
  addAction(toggle);

  pane_ = new QPlainTextEdit(this);
  pane_->setProperty("controlId", static_cast<int>(kPaneId));
  pane_->setReadOnly(true);
  pane_->setLineWrapMode(QPlainTextEdit::NoWrap);
  pane_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  pane_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  pane_->setFont(FontOf(settings_.font));
  setCentralWidget(pane_);
  setFocusProxy(pane_);
  setWindowTitle(QString::fromLatin1(texts::kDefaultTitle));

  PlaceWindow();

  timer_ = new QTimer(this);
  connect(timer_, &QTimer::timeout, this, [this] {
    Drain();
    if (++ticks_ % kStatesEveryTicks == 0) UpdateCommandStates();
  });
  timer_->start(kDrainIntervalMs);
  UpdateCommandStates();
}

MonitorFrame::~MonitorFrame() = default;

QAction* MonitorFrame::Command(int id) const {
  for (QAction* action : findChildren<QAction*>())
    if (action->property("controlId").toInt() == id) return action;
  return nullptr;
}

void MonitorFrame::PlaceWindow() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
  const int width = area.width();
  const int height = area.height();
  if (settings_.window && IntersectsScreen(*settings_.window, width, height)) {
    const WindowPlacement& p = *settings_.window;
    setGeometry(p.left, p.top, p.right - p.left, p.bottom - p.top);
    if (p.showCommand == 2) setWindowState(Qt::WindowMinimized);
    if (p.showCommand == 3) setWindowState(Qt::WindowMaximized);
  } else {
    setGeometry(width * 2 / 3, height / 2, width - width * 2 / 3, height - height / 2);
  }
}

void MonitorFrame::AppendText(const std::string& text) {
  const std::string paneText = PaneText(text);
  QTextDocument* document = pane_->document();
  const int lines = document->blockCount();
  // The characters as an edit control counts them: a line break is two.
  const int chars = document->characterCount() - 1 + (lines - 1);
  if (const int drop = LinesToTrim(settings_.maxLines, lines, chars); drop > 0) {
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::Start);
    cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, drop);
    cursor.removeSelectedText();
  }
  QString insert = QString::fromLatin1(paneText.data(), static_cast<int>(paneText.size()));
  insert.remove(QLatin1Char('\r'));
  QTextCursor end(document);
  end.movePosition(QTextCursor::End);
  end.insertText(insert);
  pane_->setTextCursor(end);
  pane_->ensureCursorVisible();
  UpdateStatusFields();
}

void MonitorFrame::Drain() {
  std::uint64_t dropped = 0;
  std::vector<std::string> lines = state_->TakeLines(&dropped);
  for (const std::string& line : lines) AppendText(line);
  // The lost lines came after the queued ones: the queue was full.
  if (dropped > 0)
    AppendText(QString::fromLatin1(texts::kLinesDropped).arg(dropped).toStdString() + "\n");
}

void MonitorFrame::UpdateStatusFields() {
  txCount_->setText(QString::number(state_->Count(Counter::kTxFrames)));
  errors_->setText(
      QString::number(state_->Count(Counter::kRxTimeouts) + state_->Count(Counter::kRxCrcErrors)));
}

std::int32_t MonitorFrame::ScanEnabled() const {
  std::int32_t enabled = 0;
  if (state_->shuttingDown) return 0;
  if (const auto remote = state_->RemoteControl()) remote->get_ScanEnable(&enabled);
  return enabled;
}

bool MonitorFrame::IsRunning() const {
  return !state_->shuttingDown && state_->RemoteControl() && ScanEnabled() != 0;
}

void MonitorFrame::UpdateCommandStates() {
  const bool remote = !state_->shuttingDown && state_->RemoteControl();
  const bool running = IsRunning();
  if (running && !runRequested_) scanWasOn_ = true;
  if (!running && runRequested_) scanWasOn_ = false;
  const QTextDocument* document = pane_->document();
  const bool hasText = document->blockCount() > 1 || !document->firstBlock().text().isEmpty();
  Command(kCmdGo)->setEnabled(remote);
  Command(kCmdGo)->setChecked(running);
  Command(kCmdStop)->setEnabled(remote);
  Command(kCmdStop)->setChecked(remote && !running);
  Command(kCmdStep)->setEnabled(remote && !running);
  Command(kCmdSave)->setEnabled(!running && hasText);
  Command(kCmdErase)->setEnabled(!running && hasText);
  Command(kCmdAlwaysOnTop)->setChecked(windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  UpdateStatusFields();
}

void MonitorFrame::RunCommand(int id) {
  const auto remote =
      state_->shuttingDown ? platform::BaseT<IScanRemoteControl>() : state_->RemoteControl();
  switch (id) {
    case kCmdGo:
      runRequested_ = true;
      if (remote) remote->put_ScanEnable(1);
      break;
    case kCmdStop:
      runRequested_ = false;
      if (remote) remote->put_ScanEnable(0);
      break;
    case kCmdStep:
      if (remote) remote->ScanStep();
      break;
    case kCmdErase: pane_->clear(); break;
    case kCmdSave: Save(); break;
    case kCmdFont: ChooseFont(); break;
    case kCmdAlwaysOnTop: ToggleAlwaysOnTop(); break;
    case kCmdStatistics: ShowStatistics(); break;
    default: break;
  }
  UpdateCommandStates();
}

void MonitorFrame::Save() {
  // No filter and no default extension; the dialog asks before it overwrites a file.
  const QString path =
      QFileDialog::getSaveFileName(this, QString(), QString::fromStdString(settings_.directory));
  if (path.isEmpty()) return;
  settings_.directory = QFileInfo(path).absolutePath().toStdString();
  SaveTo(path);
}

bool MonitorFrame::SaveTo(const QString& path) {
  // Written beside the target and renamed over it when complete: a failed save keeps the
  // file that was there.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    ShowBox(QString::fromLatin1(texts::kOpenFailed));
    return false;
  }
  const QTextDocument* document = pane_->document();
  for (QTextBlock block = document->firstBlock(); block.isValid(); block = block.next()) {
    // The last, empty line after the final break is not a line of the trace.
    if (!block.next().isValid() && block.text().isEmpty()) break;
    file.write(block.text().toLatin1());
    file.write("\n", 1);
  }
  if (!file.commit()) {
    ShowBox(QString::fromLatin1(texts::kWriteFailed));
    return false;
  }
  return true;
}

void MonitorFrame::ShowBox(const QString& text) {
  MessageBoxHook hook;
  {
    std::lock_guard lock(HookMutex());
    hook = Hook();
  }
  if (hook) {
    hook(text, QString::fromLatin1(texts::kBoxCaption));
    return;
  }
  QMessageBox::warning(this, QString::fromLatin1(texts::kBoxCaption), text);
}

void MonitorFrame::ChooseFont() {
  bool ok = false;
  const QFont font =
      QFontDialog::getFont(&ok, pane_->font(), this, QString(), QFontDialog::MonospacedFonts);
  if (!ok) return;
  pane_->setFont(font);
  settings_.font = SettingOf(font);
}

void MonitorFrame::ToggleAlwaysOnTop() {
  const bool visible = isVisible();
  setWindowFlag(Qt::WindowStaysOnTopHint, !windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  if (visible) show();
}

void MonitorFrame::ShowStatistics() {
  ComStatisticsDlg dialog(state_, this);
  dialog.exec();
}

void MonitorFrame::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  const bool on = ScanEnabled() != 0;
  scanWasOn_ = on;
  runRequested_ = on;
  state_->visible = true;
  pane_->setFocus();
}

void MonitorFrame::hideEvent(QHideEvent* event) {
  state_->visible = false;
  QMainWindow::hideEvent(event);
}

void MonitorFrame::StoreSettings() {
  WindowPlacement placement;
  placement.showCommand = isMinimized() ? 2 : isMaximized() ? 3 : 1;
  const QRect normal = normalGeometry().isValid() ? normalGeometry() : geometry();
  placement.left = normal.left();
  placement.right = normal.left() + normal.width();
  placement.top = normal.top();
  placement.bottom = normal.top() + normal.height();
  settings_.window = placement;
  settings_.font = SettingOf(pane_->font());
  settings_.Save();
}

void MonitorFrame::closeEvent(QCloseEvent* event) {
  const auto remote =
      state_->shuttingDown ? platform::BaseT<IScanRemoteControl>() : state_->RemoteControl();
  if (remote) {
    std::int32_t on = 0;
    remote->get_ScanEnable(&on);
    // Polling stopped from the window goes back on as it was when the window was shown.
    if (on == 0 && scanWasOn_) remote->put_ScanEnable(1);
  }
  StoreSettings();
  if (state_->shuttingDown) {
    event->accept();
    return;
  }
  event->ignore();
  hide();
}

}  // namespace monitor
