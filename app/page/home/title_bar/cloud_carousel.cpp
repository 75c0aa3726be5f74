/*
 * Steps through painted frames on a chain of single-shot timers. Showing the widget arms a timer,
 * each firing advances the frame, repaints and arms the next, and hiding drops the pending one.
 * The frame index outlives a hide, so the next show goes on with the same picture.
 */
#include "page/home/title_bar/cloud_carousel.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <array>

namespace {

constexpr double kAspect = 16.0 / 9.0;

// Each frame: a gradient ground and a few photo tiles, as a gallery seen from afar.
struct FrameLook {
  QColor from;
  QColor to;
  int columns;
};
// The size is tied to kFrameCount, which also wraps _frame, so the index stays within the table.
const std::array<FrameLook, CloudCarousel::kFrameCount> kFrames{{
    {QColor(0x1F, 0x3A, 0x2C), QColor(0x0E, 0x14, 0x12), 4},
    {QColor(0x2B, 0x25, 0x45), QColor(0x10, 0x0F, 0x18), 3},
    {QColor(0x45, 0x33, 0x1E), QColor(0x17, 0x12, 0x0C), 5},
}};

void paintFrame(QPainter& painter, const QRectF& box, const FrameLook& look) {
  QLinearGradient ground(box.topLeft(), box.bottomRight());
  ground.setColorAt(0, look.from);
  ground.setColorAt(1, look.to);
  painter.fillRect(box, ground);
  const double gap = box.width() * 0.02;
  // For a box 1000 wide and four columns the gap is 20 and a tile (800 - 60) / 4 = 185, so the row
  // runs from 100 to 900.
  const double tile = (box.width() * 0.8 - gap * (look.columns - 1)) / look.columns;
  const double top = box.top() + (box.height() - tile * 1.3) / 2;
  for (int column = 0; column < look.columns; ++column) {
    const QRectF photo(box.left() + box.width() * 0.1 + column * (tile + gap), top, tile, tile * 1.3);
    painter.fillRect(photo, QColor(255, 255, 255, 36 + 18 * column));
  }
}

}  // namespace

CloudCarousel::CloudCarousel(std::shared_ptr<AppClock> clock, QWidget* parent)
    : QWidget(parent), _clock(std::move(clock)) {
  setObjectName(QStringLiteral("cloudCarousel"));
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

// Members go in reverse order, so the pending timer is released before the clock reference.
CloudCarousel::~CloudCarousel() = default;

int CloudCarousel::heightForWidth(int width) const { return qRound(width / kAspect); }

void CloudCarousel::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!_timer) _schedule();
}

void CloudCarousel::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  _timer.reset();
}

void CloudCarousel::_schedule() {
  _timer = _clock->singleShot(kFrameMs, [this] {
    _frame = (_frame + 1) % kFrameCount;
    update();
    // Comes last because the assignment to _timer releases the timer whose callback is running.
    _schedule();
  });
}

void CloudCarousel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath outer;
  outer.addRoundedRect(QRectF(rect()), kRadius, kRadius);
  painter.fillPath(outer, QColor(0x2A, 0x2A, 0x2D));
  const QRectF inner = QRectF(rect()).adjusted(kBorder, kBorder, -kBorder, -kBorder);
  QPainterPath clip;
  clip.addRoundedRect(inner, kRadius - 2, kRadius - 2);
  // The frame is filled as a plain rectangle; the clip gives it the rounded corners.
  painter.setClipPath(clip);
  painter.fillRect(inner, QColor(0x0A, 0x0A, 0x0B));  // dark while no frame shows
  paintFrame(painter, inner, kFrames[static_cast<std::size_t>(_frame)]);
}
