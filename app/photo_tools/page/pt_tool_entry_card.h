// One card of the tools pane: a 76-wide strip with the tool's glyph at the left, the title over a two-line
// description at the right. Under the pointer it rises by 3 pixels and takes the accent green on its border,
// strip and glyph, its shadow grows; pressed it is more transparent; each change eases over 180 ms. A click
// anywhere on it calls its tap.
#pragma once

#include <QWidget>

#include <functional>
#include <memory>

#include "app_export.h"
#include "page/component/icon_font/icon_names.h"

class QLabel;
class QVariantAnimation;

struct PtToolEntryCardFields {
  IconNames icon;
  QString title;
  QString description;
  std::function<void()> onTap;
  std::optional<double> iconSize;  // 40 when absent
};

class APP_EXPORT PtToolEntryCard : public QWidget {
  Q_OBJECT

 public:
  static constexpr QSize kSize{300, 116};
  static constexpr int kStripWidth = 76;
  static constexpr int kAnimationMs = 180;
  static constexpr QRgb kHoverAccent = 0xFF00E64B;

  explicit PtToolEntryCard(PtToolEntryCardFields fields, QWidget* parent = nullptr);
  ~PtToolEntryCard() override;

  QSize sizeHint() const override { return kSize; }
  // How far the hover look has come, 0 (rest) … 1 (under the pointer).
  double hoverProgress() const { return _hover; }
  bool pressed() const { return _pressed; }
  QLabel* titleLabel() const { return _title; }
  QLabel* descriptionLabel() const { return _description; }
  const PtToolEntryCardFields& fields() const { return _fields; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void animateHoverTo(double target);
  void elideTexts();
  void placeTexts();
  // The card's face: rest and hover looks mixed by the hover progress, raised unless pressed.
  QRectF face() const;

  PtToolEntryCardFields _fields;
  QLabel* _title = nullptr;
  QLabel* _description = nullptr;
  QVariantAnimation* _animation = nullptr;
  double _hover = 0;
  bool _pressed = false;
};
