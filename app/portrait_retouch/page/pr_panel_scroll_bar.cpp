/*
 * Paints and drives a panel's vertical scroll bar, which shows while the pointer is in the panel
 * and fades out after activity. Two free functions hold the arithmetic for thumb geometry and
 * opacity; the widget feeds them its range and the clock's time. Enter, leave and value changes
 * set the pointer flag and the activity time, from which painting and the frame timer both derive
 * the opacity. Dragging runs the thumb geometry backwards, from a pointer position to a value.
 */
#include "portrait_retouch/page/pr_panel_scroll_bar.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 kFadeFrameMs = 16;

}  // namespace

// The thumb takes the page's share of the content, span + page: a 400 track with range 0 to 600
// and page 400 gives 400 * 400 / 1000 = 160 (unless kMinimumThumb is larger), and value 300 starts
// it at 0.5 * 240 = 120. The track caps the minimum length, so a very short track is filled, not
// overrun.
PrScrollThumb prScrollThumb(double trackLength, int minimum, int maximum, int pageStep, int value) {
  const double span = std::max(maximum - minimum, 0);
  if (trackLength <= 0) return {};
  if (span <= 0) return {0, trackLength};
  const double page = std::max(pageStep, 1);
  const double length = std::min(std::max(trackLength * page / (span + page), double{PrPanelScrollBar::kMinimumThumb}), trackLength);
  const double ratio = std::min(std::max((value - minimum) / span, 0.0), 1.0);
  return {ratio * (trackLength - length), length};
}

double prScrollThumbOpacity(bool pointerInside, std::optional<qint64> msSinceActivity) {
  if (pointerInside) return 1.0;
  if (!msSinceActivity) return 0.0;
  const qint64 fading = *msSinceActivity - PrPanelScrollBar::kHoldMs;
  if (fading <= 0) return 1.0;
  return std::max(1.0 - static_cast<double>(fading) / PrPanelScrollBar::kFadeMs, 0.0);
}

PrPanelScrollBar::PrPanelScrollBar(QWidget& panel, std::shared_ptr<AppClock> clock, Linger linger, QWidget* parent)
    : QScrollBar(Qt::Vertical, parent), _clock(std::move(clock)), _linger(linger) {
  panel.installEventFilter(this);
  connect(this, &QAbstractSlider::valueChanged, this, [this] { noteActivity(); });
}

PrPanelScrollBar::~PrPanelScrollBar() = default;

double PrPanelScrollBar::thumbOpacity() const {
  const std::optional<qint64> since =
      _lastActivityMs ? std::optional<qint64>(_clock->monotonicMs() - *_lastActivityMs) : std::nullopt;
  return prScrollThumbOpacity(_pointerInside, since);
}

PrScrollThumb PrPanelScrollBar::thumb() const { return prScrollThumb(height(), minimum(), maximum(), pageStep(), value()); }

bool PrPanelScrollBar::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Enter) {
    _pointerInside = true;
    _frame.reset();
    update();
  } else if (event->type() == QEvent::Leave) {
    // Cleared before noteActivity, which schedules the fade just when the pointer is outside.
    _pointerInside = false;
    noteActivity();
  }
  return QScrollBar::eventFilter(watched, event);
}

void PrPanelScrollBar::noteActivity() {
  // Without linger no activity time is stored, so thumbOpacity falls to 0 as soon as the pointer
  // leaves.
  if (_linger == Linger::No) {
    update();
    return;
  }
  _lastActivityMs = _clock->monotonicMs();
  update();
  if (!_pointerInside) scheduleFrame(kHoldMs);
}

// Repaints through the fade, the last frame on its end exactly, then stops.
void PrPanelScrollBar::scheduleFrame(qint64 delayMs) {
  _frame = _clock->singleShot(delayMs, [this] {
    update();
    if (thumbOpacity() > 0.0 && !_pointerInside && _lastActivityMs) {
      // With 5 ms of the fade left the next frame comes after 5, not 16, so the last repaint finds
      // opacity 0.
      const qint64 left = kHoldMs + kFadeMs - (_clock->monotonicMs() - *_lastActivityMs);
      scheduleFrame(std::min(kFadeFrameMs, left));
    }
  });
}

QSize PrPanelScrollBar::sizeHint() const { return {kWidth, QScrollBar::sizeHint().height()}; }

void PrPanelScrollBar::paintEvent(QPaintEvent*) {
  const double opacity = thumbOpacity();
  if (opacity <= 0.0 || maximum() <= minimum()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor colour(Qt::white);
  colour.setAlphaF(static_cast<float>((_grabOffset ? 0.5 : 0.3) * opacity));
  const PrScrollThumb t = thumb();
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  painter.drawRoundedRect(QRectF(2, t.start, width() - 4, t.length), 2, 2);
}

void PrPanelScrollBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const double y = event->position().y();
  const PrScrollThumb t = thumb();
  if (y >= t.start && y <= t.start + t.length) {
    // Keeping the point where the thumb was gripped stops it from jumping to the pointer at the
    // first move.
    _grabOffset = y - t.start;
    update();
    return;
  }
  setValue(value() + (y < t.start ? -pageStep() : pageStep()));
}

void PrPanelScrollBar::mouseMoveEvent(QMouseEvent* event) {
  if (!_grabOffset) return;
  const PrScrollThumb t = thumb();
  // The distance the thumb can travel; at 0 the thumb fills the track and the division below must
  // not run.
  const double free = height() - t.length;
  if (free <= 0) return;
  const double ratio = std::min(std::max((event->position().y() - *_grabOffset) / free, 0.0), 1.0);
  setValue(minimum() + static_cast<int>(std::lround(ratio * (maximum() - minimum()))));
}

void PrPanelScrollBar::mouseReleaseEvent(QMouseEvent*) {
  _grabOffset.reset();
  update();
}

QScrollArea* prMakePanelScrollArea(QWidget& panel, std::shared_ptr<AppClock> clock, PrPanelScrollBar::Linger linger) {
  auto* scroll = new QScrollArea(&panel);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBar(new PrPanelScrollBar(panel, std::move(clock), linger));
  return scroll;
}
