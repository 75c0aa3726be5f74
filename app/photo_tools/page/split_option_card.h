// A card of the image split settings: a square picture of the split (strips or a grid, drawn as blue lines
// in a faint frame) above its label; the chosen card has a green border and a white label.
#pragma once

#include <QPushButton>
#include <QVariantAnimation>
#include <QString>

#include "app_export.h"
#include "photo_tools/data/image_split_geometry.h"

// The pictures inside an inset of 4: `count` strips (at least 2) side by side for Vertical, stacked for
// Horizontal; `rows` × `cols` cells for a grid.
struct PtSplitIcon {
  int rows = 1;
  int cols = 1;
};
APP_EXPORT PtSplitIcon splitStripIcon(PtSplitAxisMode orientation, int count);
APP_EXPORT void paintSplitIcon(QPainter& painter, const QRectF& area, PtSplitIcon icon);

class APP_EXPORT PtSplitOptionCard : public QPushButton {
  Q_OBJECT

 public:
  PtSplitOptionCard(const QString& label, QWidget* parent = nullptr);

  void showCard(PtSplitIcon icon, bool selected);
  bool selected() const { return _selected; }
  // How far the look has gone towards chosen (1) and towards hovered (1), over 120 ms each.
  double chosenShare() const { return _chosen.currentValue().toDouble(); }
  double hoverShare() const { return _hover.currentValue().toDouble(); }
  const PtSplitIcon& icon() const { return _icon; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void fadeTo(QVariantAnimation& animation, double target);

  PtSplitIcon _icon;
  bool _selected = false;
  QVariantAnimation _chosen;
  QVariantAnimation _hover;
};
