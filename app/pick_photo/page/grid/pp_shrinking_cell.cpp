#include "pick_photo/page/grid/pp_shrinking_cell.h"

#include <algorithm>
#include <cmath>

#include "utils/app_clock.h"

PpShrinkingCell::PpShrinkingCell(std::unique_ptr<QWidget> cell, std::shared_ptr<AppClock> clock, QWidget* parent)
    : QWidget(parent), _cell(std::move(cell)), _clock(std::move(clock)) {
  _cell->setParent(this);
  _applyScale(1);
}

PpShrinkingCell::~PpShrinkingCell() = default;

void PpShrinkingCell::setRemoving(bool removing) {
  if (removing == _removing) return;
  _removing = removing;
  _fromScale = _scale;
  _startMs = _clock->monotonicMs();
  _frame();
}

void PpShrinkingCell::_frame() {
  const double target = _removing ? 0.0 : 1.0;
  const double done = std::clamp(static_cast<double>(_clock->monotonicMs() - _startMs) / kDurationMs, 0.0, 1.0);
  _applyScale(_fromScale + (target - _fromScale) * done);
  _nextFrame = done < 1 ? _clock->singleShot(kFrameMs, [this] { _frame(); }) : nullptr;
}

void PpShrinkingCell::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _applyScale(_scale);
}

void PpShrinkingCell::_applyScale(double scale) {
  _scale = scale;
  const int width = static_cast<int>(std::lround(size().width() * scale));
  const int height = static_cast<int>(std::lround(size().height() * scale));
  _cell->setGeometry((size().width() - width) / 2, (size().height() - height) / 2, width, height);
  _cell->setVisible(width > 0 && height > 0);
}
