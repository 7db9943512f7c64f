// CQuorinLinkView: the main window's client, a tab strip over the view pages ("Flow Data",
// "A/D Data", "Flow And A/D") with the edition's branding picture drawn at the right end
// of the strip. CQuorinLinkTabCtrl is that strip.
#pragma once

#include <QPixmap>
#include <QTabBar>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

class QStackedWidget;

class CQuorinLinkTabCtrl : public QTabBar {
  Q_OBJECT

 public:
  explicit CQuorinLinkTabCtrl(QWidget* parent = nullptr);

  // The picture drawn at the right end, magenta (0xFF00FF) showing through; a null picture
  // draws none. The strip becomes the picture's height + 4 pixels high.
  void SetBrandingImage(const QPixmap& picture);
  const QPixmap& BrandingImage() const { return branding_; }

 protected:
  QSize tabSizeHint(int index) const override;
  QSize minimumSizeHint() const override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap branding_;
};

class CQuorinLinkView : public QWidget {
  Q_OBJECT

 public:
  struct Page {
    std::uint32_t textId;                             // the tab text's string id
    std::function<QWidget*(QWidget* parent)> create;  // empty: this build has no such page
  };

  // The pages in tab order; each is made as a child of the view. `branding` is shown
  // only when it is wider than 10 and higher than 25 pixels.
  CQuorinLinkView(const std::vector<Page>& pages, const QPixmap& branding,
                  QWidget* parent = nullptr);

  CQuorinLinkTabCtrl* TabCtrl() const { return tabs_; }
  // The page windows, indexed like the tabs.
  const std::vector<QWidget*>& PageWindows() const { return pageWindows_; }

 private:
  CQuorinLinkTabCtrl* tabs_;
  QStackedWidget* stack_;
  std::vector<QWidget*> pageWindows_;
};

// Whether a picture is big enough to be the tab strip's branding.
bool IsUsableBranding(const QPixmap& picture);
