// The detail page's top bar, 44 high: the project name, a strip by which the window is dragged, the count
// of edited photos, "一键合成最佳", the filled "导出" and the close button.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>

#include "app_export.h"
#include "optimal_group_photo/tools/ogp_hover_button.h"
#include "page/component/window/window_chrome.h"

class QLabel;
class QPushButton;

// A 40 × 40 button with a close glyph: white at half strength, full while the pointer is over it.
class APP_EXPORT OgpDetailCloseButton final : public OgpHoverButton {
  Q_OBJECT

 public:
  static constexpr int kSide = 40;
  static constexpr int kGlyphSize = 11;
  explicit OgpDetailCloseButton(QWidget* parent = nullptr);
  QSize sizeHint() const override { return {kSide, kSide}; }
  double glyphOpacity() const { return hovered() ? 1.0 : 0.5; }

 protected:
  void paintEvent(QPaintEvent* event) override;
};

struct OgpDetailTopBarState {
  QString projectName;
  int editedCount = 0;
  int photoCount = 0;
};

class APP_EXPORT OgpDetailTopBar final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 44;

  OgpDetailTopBar(WindowChrome chrome, QWidget* parent = nullptr);

  void setState(const OgpDetailTopBarState& state);

  QLabel* nameLabel() const { return _name; }
  QLabel* editedLabel() const { return _edited; }
  QPushButton* oneClickButton() const { return _oneClick; }
  QPushButton* exportButton() const { return _export; }
  OgpDetailCloseButton* closeButton() const { return _close; }

 Q_SIGNALS:
  void oneClickRequested();
  void exportRequested();
  void closeRequested();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void _elideName();

  QString _fullName;
  QLabel* _name = nullptr;
  QLabel* _edited = nullptr;
  QPushButton* _oneClick = nullptr;
  QPushButton* _export = nullptr;
  OgpDetailCloseButton* _close = nullptr;
};
