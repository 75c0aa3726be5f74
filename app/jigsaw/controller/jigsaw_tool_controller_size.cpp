/*
 * Changes the jigsaw size and keeps the rest of the state in step with it. storeChosenSize
 * remembers the user's size for the current kind and passes it to updateJigsawSize, which works
 * out the other side of a long strip or rescales the offsets and slots of a grid or SVG template.
 * The rescaling needs the old size, so the new one is written to _state last.
 */
#include <QTransform>

#include "jigsaw/controller/jigsaw_tool_controller.h"
#include "jigsaw/data/jigsaw_size_form.h"

namespace {

int sideOr1200(int value) { return value < 1 ? 1200 : value; }

// The drawn unit column width, row height and gap of a grid at W × H preview pixels.
struct JigsawGridUnits {
  double column = 0;
  double row = 0;
  double gap = 0;
};

// Border and gap are up to a tenth of the shorter side, for settings up to 100. At 1000 x 800 with
// border 50, spacing 20 and two columns, both borders take 80 and the gap 16, leaving columns of
// (1000 - 80 - 16) / 2 = 452. The proportions must match jigsawGridGeometry, or offsets would
// drift from the drawn cells.
JigsawGridUnits gridUnits(const JigsawToolState& state, const GridLayout& layout, double width, double height) {
  const double m = std::min(width, height);
  const double borders = m * state.borderWidth / 100 * 0.1 * 2;
  const double gap = m * state.spacing / 100 * 0.1;
  return {(width - borders - (layout.columns - 1) * gap) / layout.columns,
          (height - borders - (layout.rows - 1) * gap) / layout.rows, gap};
}

// A span includes the gaps between its units: two columns of 452 with a gap of 16 cover 920.
double spanOf(int units, double unit, double gap) { return units * unit + (units - 1) * gap; }

// A span without a positive size cannot give a ratio, so its offset is left unchanged.
double factor(double from, double to) { return from > 0 ? to / from : 1; }

}  // namespace

// Scales each offset by the growth of its own cell, not of the canvas, because borders and gaps
// follow the shorter side. One column with border 50 and no spacing, going from 1000 x 1000 to
// 2000 x 1000, grows from 900 to 1900, a factor of 2.11 instead of 2.
void JigsawToolController::rescaleGridOffsets(const GridLayout& layout, QSizeF from, QSizeF to) {
  const double s = _state.scale / 100;
  const JigsawGridUnits before = gridUnits(_state, layout, from.width() * s, from.height() * s);
  const JigsawGridUnits after = gridUnits(_state, layout, to.width() * s, to.height() * s);
  // Offsets and cells are paired by list position, and the shorter list ends the loop.
  const qsizetype count = std::min(_state.imageCellOffsets.size(), layout.cells.size());
  for (qsizetype i = 0; i < count; ++i) {
    const GridCell& cell = layout.cells[i];
    const int n = cell.colEnd - cell.colStart;
    const int r = cell.rowEnd - cell.rowStart;
    QPointF& offset = _state.imageCellOffsets[i];
    offset.rx() *= factor(spanOf(n, before.column, before.gap), spanOf(n, after.column, after.gap));
    offset.ry() *= factor(spanOf(r, before.row, before.gap), spanOf(r, after.row, after.gap));
  }
}

// Scales offsets, slot paths and slot bounds together so that photos stay aligned with their
// slots. The stored SVG text is left out of the new layout, so a later export fetches it again.
void JigsawToolController::rescaleSvgTemplate(double fx, double fy) {
  for (QPointF& offset : _state.imageCellOffsets) offset = QPointF(offset.x() * fx, offset.y() * fy);
  const JigsawTemplate& current = *_state.selectedTemplate;
  SvgLayout layout{current.svg()->url, {}, std::nullopt};
  const QTransform scaling = QTransform::fromScale(fx, fy);
  for (const SvgPhotoSlot& slot : current.svg()->slots) {
    const QRectF& b = slot.bounds;
    layout.slots.append(SvgPhotoSlot{slot.index, scaling.map(slot.path),
                                     QRectF(QPointF(b.left() * fx, b.top() * fy), QSizeF(b.width() * fx, b.height() * fy))});
  }
  // The new template is built completely before the assignment, which matters because current
  // refers to the object being replaced.
  _state.selectedTemplate = JigsawTemplate{current.id, current.name, current.photoCount, TemplateType::svg, std::move(layout)};
}

// For a long strip only the side across it drives the size: a new width of a vertical strip sets
// the height, and a new height of a horizontal one sets the width. An unset old side counts as
// 1200, so going from 0 to 1200 rescales nothing.
void JigsawToolController::updateJigsawSize(int width, int height) {
  const int oldWidth = sideOr1200(_state.jigsawWidth);
  const int oldHeight = sideOr1200(_state.jigsawHeight);
  _state.dragOffset = QPointF();
  if (width != oldWidth || height != oldHeight) {
    const JigsawStripSizer strip = JigsawStripSizer::of(_state);
    if (_state.jigsawType == 1 && _state.longImageType == 1 && width != oldWidth) {
      height = strip.heightOfVerticalStrip(width);
      _state.longImageWidth = width;
    } else if (_state.jigsawType == 1 && _state.longImageType != 1 && height != oldHeight) {
      width = strip.widthOfHorizontalStrip(height);
      _state.longImageHeight = height;
    } else if (_state.jigsawType == 2 && _state.hasTemplateOfType(TemplateType::grid)) {
      rescaleGridOffsets(*_state.selectedTemplate->grid(), QSizeF(oldWidth, oldHeight), QSizeF(width, height));
    } else if (_state.jigsawType == 2 && _state.hasTemplateOfType(TemplateType::svg)) {
      // The cast keeps the fraction: 600 / 1200 must give 0.5, where integer division would give
      // 0.
      rescaleSvgTemplate(double(width) / oldWidth, double(height) / oldHeight);
    }
  }
  _state.jigsawWidth = width;
  _state.jigsawHeight = height;
  notify();
}

// Keeps the size where changeJigsawType reads it back, so it returns when the user comes back to
// this kind.
void JigsawToolController::storeChosenSize(QSize size) {
  if (_state.jigsawType == 1 && _state.longImageType == 1) _state.longImageWidth = size.width();
  else if (_state.jigsawType == 1) _state.longImageHeight = size.height();
  else {
    _state.templateWidth = size.width();
    _state.templateHeight = size.height();
  }
  updateJigsawSize(size.width(), size.height());
}
