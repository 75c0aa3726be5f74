// The grid of the 32 background swatches, four a row, each a square above its name; the current photo's
// background framed in green. A click on another swatch asks for that background; without a current photo
// the swatches do not react.
#pragma once

#include <QWidget>

#include <cstdint>
#include <optional>

#include "app_export.h"

// The height the settings panel gives the grid of `presetCount` swatches at `innerWidth`, with
// `availableHeight` left in the panel, and whether the grid scrolls in it.
struct PmSwatchGridFit {
  double height = 0;
  bool scrolls = false;
};
APP_EXPORT PmSwatchGridFit pmSwatchGridFit(int presetCount, double innerWidth, double availableHeight);

class APP_EXPORT PmBackgroundSwatchGrid : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kColumns = 4;
  static constexpr double kColumnGap = 2;
  static constexpr double kRowGap = 8;
  static constexpr double kCellAspect = 0.742;  // width ÷ height
  static constexpr double kNameHeight = 22;
  static constexpr double kBorder = 2;

  explicit PmBackgroundSwatchGrid(QWidget* parent = nullptr);

  // The current photo's stored index (compared as stored: an index out of range frames nothing); none
  // without a current photo.
  void setSelectedIndex(std::optional<std::int64_t> index);
  // The cell of a preset at the grid's width.
  QRectF cellRect(int index) const;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 Q_SIGNALS:
  void backgroundPicked(int index);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::optional<int> indexAt(QPointF point) const;
  void paintCell(QPainter& painter, int index) const;

  std::optional<std::int64_t> _selected;
  std::optional<int> _pressed;
};
