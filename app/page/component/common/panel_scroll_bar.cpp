/*
 * Paints and drives a vertical scroll bar whose thumb fades, and fits it to a scroll area either
 * as the area's own bar or as an overlay. Two free functions compute the thumb's geometry and
 * opacity from plain numbers, and painting, dragging and the fade timer all go through them.
 * Pointer entry and exit on the panel and value changes set the state behind the opacity. The
 * overlay leaves the area's hidden bar as the model and keeps range, page step and value in step
 * with it.
 */
#include "page/component/common/panel_scroll_bar.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 kFadeFrameMs = 16;

// Keeps an overlaid bar on the right edge of its scroll area and its page as long as the area's viewport.
class OverlayPlacement final : public QObject {
 public:
  OverlayPlacement(QScrollArea& area, QScrollBar& bar) : QObject(&bar), _area(area), _bar(bar) {
    area.installEventFilter(this);
    place();
  }

  // Runs at construction, on each resize or layout request of the area, and on a range change. The
  // page step is copied here because the thumb's length depends on it, and raising keeps the bar
  // above the viewport it covers.
  void place() {
    _bar.setGeometry(_area.width() - _bar.sizeHint().width(), 0, _bar.sizeHint().width(), _area.height());
    _bar.setPageStep(_area.verticalScrollBar()->pageStep());
    _bar.raise();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest) place();
    return QObject::eventFilter(watched, event);
  }

 private:
  QScrollArea& _area;
  QScrollBar& _bar;
};

}  // namespace

// The thumb takes the page's share of the whole content. A 400 px track over 0 to 600 with a page
// of 400 gives 400 * 400 / 1000 = 160 px; value 300 is half the range, so the thumb starts at half
// of the free 240 px, which is 120. The minimum length yields to a track shorter than itself, and
// with nothing to scroll the thumb fills the track.
PanelScrollThumb panelScrollThumb(double trackLength, int minimum, int maximum, int pageStep, int value) {
  const double span = std::max(maximum - minimum, 0);
  if (trackLength <= 0) return {};
  if (span <= 0) return {0, trackLength};
  const double page = std::max(pageStep, 1);
  const double length = std::min(std::max(trackLength * page / (span + page), double{PanelScrollBar::kMinimumThumb}), trackLength);
  const double ratio = std::min(std::max((value - minimum) / span, 0.0), 1.0);
  return {ratio * (trackLength - length), length};
}

double panelScrollThumbOpacity(bool pointerInside, std::optional<qint64> msSinceActivity) {
  if (pointerInside) return 1.0;
  if (!msSinceActivity) return 0.0;
  // At 750 ms since the last activity the fade has run for 150 of its 300 ms, so the opacity is
  // 0.5.
  const qint64 fading = *msSinceActivity - PanelScrollBar::kHoldMs;
  if (fading <= 0) return 1.0;
  return std::max(1.0 - static_cast<double>(fading) / PanelScrollBar::kFadeMs, 0.0);
}

PanelScrollBar::PanelScrollBar(QWidget& panel, std::shared_ptr<AppClock> clock, Linger linger, QWidget* parent)
    : QScrollBar(Qt::Vertical, parent), _clock(std::move(clock)), _linger(linger) {
  // The filter sits on the panel, not on the bar: Qt sends the panel no leave event while the
  // pointer moves among its children, so the thumb stays up over the whole panel.
  panel.installEventFilter(this);
  connect(this, &QAbstractSlider::valueChanged, this, [this] { noteActivity(); });
}

PanelScrollBar::~PanelScrollBar() = default;

double PanelScrollBar::thumbOpacity() const {
  const std::optional<qint64> since =
      _lastActivityMs ? std::optional<qint64>(_clock->monotonicMs() - *_lastActivityMs) : std::nullopt;
  return panelScrollThumbOpacity(_pointerInside, since);
}

PanelScrollThumb PanelScrollBar::thumb() const { return panelScrollThumb(height(), minimum(), maximum(), pageStep(), value()); }

bool PanelScrollBar::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Enter) {
    _pointerInside = true;
    _frame.reset();
    update();
  } else if (event->type() == QEvent::Leave) {
    _pointerInside = false;
    noteActivity();
  }
  return QScrollBar::eventFilter(watched, event);
}

void PanelScrollBar::noteActivity() {
  // Without linger no activity time is ever stored, so the opacity drops to 0 as soon as the
  // pointer is outside and no fade needs timing.
  if (_linger == Linger::No) {
    update();
    return;
  }
  _lastActivityMs = _clock->monotonicMs();
  update();
  if (!_pointerInside) scheduleFrame(kHoldMs);
}

// Repaints through the fade, the last frame on its end exactly, then stops.
void PanelScrollBar::scheduleFrame(qint64 delayMs) {
  _frame = _clock->singleShot(delayMs, [this] {
    update();
    if (thumbOpacity() > 0.0 && !_pointerInside && _lastActivityMs) {
      // The delay is cut to what remains of the 900 ms. At 890 ms it is 10 rather than 16, so the
      // closing repaint is due just when the opacity reaches 0 and no faint thumb is left behind.
      const qint64 left = kHoldMs + kFadeMs - (_clock->monotonicMs() - *_lastActivityMs);
      scheduleFrame(std::min(kFadeFrameMs, left));
    }
  });
}

QSize PanelScrollBar::sizeHint() const { return {kWidth, QScrollBar::sizeHint().height()}; }

void PanelScrollBar::paintEvent(QPaintEvent*) {
  const double opacity = thumbOpacity();
  if (opacity <= 0.0 || maximum() <= minimum()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor colour(Qt::white);
  colour.setAlphaF(static_cast<float>((_grabOffset ? 0.5 : 0.3) * opacity));
  const PanelScrollThumb t = thumb();
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  painter.drawRoundedRect(QRectF(2, t.start, width() - 4, t.length), 2, 2);
}

void PanelScrollBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const double y = event->position().y();
  const PanelScrollThumb t = thumb();
  if (y >= t.start && y <= t.start + t.length) {
    _grabOffset = y - t.start;
    update();
    return;
  }
  // A press on the track beside the thumb moves one page towards the pointer; setValue clamps at
  // the ends of the range.
  setValue(value() + (y < t.start ? -pageStep() : pageStep()));
}

void PanelScrollBar::mouseMoveEvent(QMouseEvent* event) {
  if (!_grabOffset) return;
  const PanelScrollThumb t = thumb();
  const double free = height() - t.length;
  if (free <= 0) return;
  // The grab offset keeps the thumb from jumping to the pointer. With 240 px free, an offset of 10
  // and the pointer at 130, the ratio is 0.5, which is value 300 in a range of 0 to 600.
  const double ratio = std::min(std::max((event->position().y() - *_grabOffset) / free, 0.0), 1.0);
  setValue(minimum() + static_cast<int>(std::lround(ratio * (maximum() - minimum()))));
}

void PanelScrollBar::mouseReleaseEvent(QMouseEvent*) {
  _grabOffset.reset();
  update();
}

QScrollArea* makePanelScrollArea(QWidget& panel, std::shared_ptr<AppClock> clock, PanelScrollBar::Linger linger) {
  auto* scroll = new QScrollArea(&panel);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBar(new PanelScrollBar(panel, std::move(clock), linger));
  return scroll;
}

PanelScrollBar* overlayPanelScrollBar(QScrollArea& area, QWidget& panel, std::shared_ptr<AppClock> clock,
                                      PanelScrollBar::Linger linger) {
  area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // its bar still holds the range
  QScrollBar* model = area.verticalScrollBar();
  auto* bar = new PanelScrollBar(panel, std::move(clock), linger, &area);
  // The range has to come before the value, since setValue clamps to the range in force.
  bar->setRange(model->minimum(), model->maximum());
  bar->setSingleStep(model->singleStep());
  bar->setValue(model->value());
  auto* placement = new OverlayPlacement(area, *bar);
  QObject::connect(model, &QAbstractSlider::rangeChanged, bar, [bar, placement](int minimum, int maximum) {
    bar->setRange(minimum, maximum);
    placement->place();
  });
  // The two connections form a loop that ends by itself: setValue emits valueChanged only when the
  // value really changes.
  QObject::connect(model, &QAbstractSlider::valueChanged, bar, &QAbstractSlider::setValue);
  QObject::connect(bar, &QAbstractSlider::valueChanged, model, &QAbstractSlider::setValue);
  bar->show();
  return bar;
}
