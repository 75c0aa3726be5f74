/*
 * Lays out the background presets in four columns, paints them and turns clicks into pick
 * requests. cellRect() is the single source of geometry for painting and hit testing, so a click
 * lands on the cell that was drawn. The grid doesn't change its own selection on a click: it emits
 * the index and waits for setSelectedIndex().
 */
#include "portrait_matting/page/pm_background_swatch_grid.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "portrait_matting/data/pm_background_presets.h"
#include "portrait_matting/page/pm_matting_background.h"

namespace {

const QColor kSelectedBorder(0x00, 0xE6, 0x4B);

int presetCount() { return int(portraitMattingBackgroundPresets().size()); }

// Three gaps lie between four columns: a width of 280 gives (280 - 6) / 4 = 68.5. Widths below 6
// give 0 rather than a negative cell.
double cellWidthFor(double width) {
  return std::max(0.0, (width - PmBackgroundSwatchGrid::kColumnGap * (PmBackgroundSwatchGrid::kColumns - 1)) /
                           PmBackgroundSwatchGrid::kColumns);
}

}  // namespace

PmBackgroundSwatchGrid::PmBackgroundSwatchGrid(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void PmBackgroundSwatchGrid::setSelectedIndex(std::optional<std::int64_t> index) {
  if (_selected == index) return;
  _selected = index;
  update();
}

QRectF PmBackgroundSwatchGrid::cellRect(int index) const {
  const double cellWidth = cellWidthFor(width());
  const double cellHeight = cellWidth / kCellAspect;
  // Cells fill row by row: index 5 is row 1, column 1, which at width 280 starts at x = 70.5 and y
  // ≈ 100.3.
  const int row = index / kColumns;
  const int column = index % kColumns;
  return {column * (cellWidth + kColumnGap), row * (cellHeight + kRowGap), cellWidth, cellHeight};
}

PmSwatchGridFit pmSwatchGridFit(int presetCount, double innerWidth, double availableHeight) {
  constexpr int kColumns = 4;
  constexpr double kGap = 8;
  constexpr double kPanelRest = 210;  // the title, the slider, the crop section and the sync button
  constexpr double kMostHeight = 600;
  // Rounds up so that a partly filled row counts: 32 presets make 8 rows, 33 make 9.
  const int rows = innerWidth <= 0 || presetCount <= 0 ? 0 : (presetCount + kColumns - 1) / kColumns;
  // The 6 is the sum of the three column gaps. With 32 presets and an inner width of 286, cells
  // are 70 by about 94.3, so the full height is about 810.7.
  const double full = rows == 0 ? 0 : rows * ((innerWidth - 6) / kColumns / PmBackgroundSwatchGrid::kCellAspect) + (rows - 1) * kGap;
  // Continuing that example, 700 available leaves 490 after the rest of the panel, so the grid
  // gets 490 and scrolls.
  const double most = std::min(std::max(availableHeight - kPanelRest, 0.0), kMostHeight);
  const double height = std::min(std::max(full, 0.0), most);
  // The half-pixel tolerance keeps a negligible overflow from turning scrolling on.
  return {.height = height, .scrolls = full > height + 0.5};
}

int PmBackgroundSwatchGrid::heightForWidth(int width) const {
  const int rows = (presetCount() + kColumns - 1) / kColumns;
  const double cellHeight = cellWidthFor(width) / kCellAspect;
  // Rounding up keeps the last row from being cut: 32 presets at width 280 need about 794.5, so
  // 795.
  return int(std::ceil(rows * cellHeight + (rows - 1) * kRowGap));
}

QSize PmBackgroundSwatchGrid::sizeHint() const { return {280, heightForWidth(280)}; }

std::optional<int> PmBackgroundSwatchGrid::indexAt(QPointF point) const {
  for (int index = 0; index < presetCount(); ++index) {
    // A point in the gap between cells matches none and yields no index.
    if (cellRect(index).contains(point)) return index;
  }
  return std::nullopt;
}

void PmBackgroundSwatchGrid::paintCell(QPainter& painter, int index) const {
  const PortraitMattingBackgroundPreset& preset = portraitMattingBackgroundPresets()[std::size_t(index)];
  const QRectF cell = cellRect(index);
  const bool selected = _selected == index;
  // The selected cell's frame, and its content one pixel further in.
  const double inset = selected ? kBorder + 1 : 0;
  if (selected) {
    painter.setPen(QPen(kSelectedBorder, kBorder));
    painter.setBrush(Qt::NoBrush);
    // The pen is centred on its path, so moving in by half its width keeps the frame inside the
    // cell.
    painter.drawRect(cell.adjusted(kBorder / 2, kBorder / 2, -kBorder / 2, -kBorder / 2));
  }
  const QRectF content = cell.adjusted(inset, inset, -inset, -inset);
  const double side = content.width();
  const QRectF swatch(content.topLeft(), QSizeF(side, side));
  painter.save();
  painter.setClipRect(swatch);
  pmPaintSwatch(painter, swatch, preset);
  painter.restore();
  // The name strip takes at most the height left under the square, so it can't run out of the
  // cell.
  const QRectF strip(content.left(), swatch.bottom(), side, std::min(kNameHeight, content.bottom() - swatch.bottom()));
  painter.fillRect(strip, QColor(255, 255, 255, 26));
  QFont font = painter.font();
  font.setPixelSize(11);
  painter.setFont(font);
  painter.setPen(QColor(255, 255, 255, 204));
  painter.drawText(strip, Qt::AlignCenter,
                   painter.fontMetrics().elidedText(preset.name, Qt::ElideRight, int(strip.width()) - 4));
}

void PmBackgroundSwatchGrid::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  for (int index = 0; index < presetCount(); ++index) paintCell(painter, index);
}

void PmBackgroundSwatchGrid::mousePressEvent(QMouseEvent* event) {
  // Without a current photo the press isn't recorded, so the release does nothing.
  _pressed = event->button() == Qt::LeftButton && _selected ? indexAt(event->position()) : std::nullopt;
}

void PmBackgroundSwatchGrid::mouseReleaseEvent(QMouseEvent* event) {
  // The press is cleared before any return, so it can't pair with a later release. A pick needs
  // press and release on the same cell, and a cell other than the selected one.
  const std::optional<int> pressed = std::exchange(_pressed, std::nullopt);
  if (!pressed || !_selected || indexAt(event->position()) != pressed || *_selected == *pressed) return;
  Q_EMIT backgroundPicked(*pressed);
}
