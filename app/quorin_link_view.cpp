/*
 * Builds a tab strip over a stack of page windows, with an optional picture drawn at the strip's
 * right end. The view's constructor sets the picture first, then makes the pages and adds each one
 * to the stack, the strip and the window list together, so one index serves all three. From then
 * on a tab change switches the stack through a signal.
 */
#include "app/quorin_link_view.h"

#include <QBitmap>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "toolkit/translated_strings.h"

namespace {

constexpr QRgb kTransparentColour = 0xFF00FF;  // magenta shows the strip through
constexpr int kBrandingMargin = 4;             // strip height over the picture's

}  // namespace

// Both limits are exclusive: 11 x 26 pixels is the smallest picture accepted.
bool IsUsableBranding(const QPixmap& picture) {
  return !picture.isNull() && picture.width() > 10 && picture.height() > 25;
}

CQuorinLinkTabCtrl::CQuorinLinkTabCtrl(QWidget* parent) : QTabBar(parent) {
  setExpanding(false);
  setDrawBase(true);
}

void CQuorinLinkTabCtrl::SetBrandingImage(const QPixmap& picture) {
  branding_ = picture;
  if (!branding_.isNull())
    branding_.setMask(branding_.createMaskFromColor(QColor(kTransparentColour), Qt::MaskInColor));
  // The tab sizes are cached: setting the icon size again makes the bar measure anew.
  setIconSize(iconSize());
  updateGeometry();
  update();
}

QSize CQuorinLinkTabCtrl::tabSizeHint(int index) const {
  QSize size = QTabBar::tabSizeHint(index);
  // A picture 30 pixels high gives tabs 34 high.
  if (!branding_.isNull()) size.setHeight(branding_.height() + kBrandingMargin);
  return size;
}

QSize CQuorinLinkTabCtrl::minimumSizeHint() const {
  QSize size = QTabBar::minimumSizeHint();
  if (!branding_.isNull()) size.setHeight(branding_.height() + kBrandingMargin);
  return size;
}

void CQuorinLinkTabCtrl::paintEvent(QPaintEvent* event) {
  QTabBar::paintEvent(event);
  if (branding_.isNull()) return;
  QPainter painter(this);
  // Painted after the tabs, so it covers one that reaches this far. In a strip 400 wide, a picture
  // 100 wide starts at x 299 and leaves the last column free.
  painter.drawPixmap(width() - branding_.width() - 1, 1, branding_);
}

CQuorinLinkView::CQuorinLinkView(const std::vector<Page>& pages, const QPixmap& branding,
                                 QWidget* parent)
    : QWidget(parent), tabs_(new CQuorinLinkTabCtrl(this)), stack_(new QStackedWidget(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(tabs_);
  layout->addWidget(stack_, 1);
  if (IsUsableBranding(branding)) tabs_->SetBrandingImage(branding);

  for (const Page& page : pages) {
    // A page skipped here or below leaves no gap: later pages move up by one index everywhere.
    if (!page.create) continue;
    QWidget* window = page.create(stack_);
    if (!window) continue;
    stack_->addWidget(window);
    tabs_->addTab(QString::fromUtf8(GetTranslatedString(page.textId)));
    pageWindows_.push_back(window);
  }
  connect(tabs_, &QTabBar::currentChanged, stack_, &QStackedWidget::setCurrentIndex);
}
