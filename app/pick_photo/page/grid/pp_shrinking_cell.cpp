/*
 * Turns each value of the tween into a centred geometry for the held cell; a resize applies the
 * last scale again, so a running shrink keeps its progress.
 */
#include "pick_photo/page/grid/pp_shrinking_cell.h"

#include <cmath>

#include "pick_photo/page/grid/pp_eased_tween.h"

PpShrinkingCell::PpShrinkingCell(std::unique_ptr<QWidget> cell, std::shared_ptr<AppClock> clock, QWidget* parent)
    : QWidget(parent),
      _cell(std::move(cell)),
      _shrink(std::make_unique<PpEasedTween>(
          std::move(clock), kDurationMs, 1.0, [this](double scale) { _applyScale(scale); }, QEasingCurve::Linear)) {
  static_assert(kFrameMs == PpEasedTween::kFrameMs);
  // setParent leaves the cell hidden; _applyScale shows it again.
  _cell->setParent(this);
  _applyScale(1);
}

// Members go before the QWidget base, so the cell leaves the child list first and is deleted only
// once.
PpShrinkingCell::~PpShrinkingCell() = default;

void PpShrinkingCell::setRemoving(bool removing) {
  if (removing == _removing) return;
  _removing = removing;
  _shrink->moveTo(removing ? 0.0 : 1.0);
}

void PpShrinkingCell::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _applyScale(_scale);
}

void PpShrinkingCell::_applyScale(double scale) {
  _scale = scale;
  // At scale 0.5 a 200 by 100 holder gives its cell 100 by 50 at (50, 25).
  const int width = static_cast<int>(std::lround(size().width() * scale));
  const int height = static_cast<int>(std::lround(size().height() * scale));
  _cell->setGeometry((size().width() - width) / 2, (size().height() - height) / 2, width, height);
  _cell->setVisible(width > 0 && height > 0);
}
