/*
 * Draws a row of equal tabs and reports clicks on them. A click only calls the selection callback;
 * the highlight moves when setSelected() is called. In the outlined style with a clock, that call
 * records the old tab and the time, and a chain of one-shot timers repaints while the outline
 * fades from the old tab to the new one. Painting and hit testing share tabRect(), so what is
 * drawn is what can be clicked.
 */
#include "portrait_retouch/page/pr_tab_row.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "page/component/common/app_style.h"

namespace {

constexpr int kGlyphPx = 10;
constexpr int kGlyphGap = 3;
constexpr qint64 kMarkFrameMs = 16;

// Blends each channel, alpha included: t = 0 gives `from` and t = 1 gives `to`.
QColor mix(QColor from, QColor to, double t) {
  const auto lerp = [t](float a, float b) { return static_cast<float>(a + (b - a) * t); };
  QColor c;
  c.setRgbF(lerp(from.redF(), to.redF()), lerp(from.greenF(), to.greenF()), lerp(from.blueF(), to.blueF()),
            lerp(from.alphaF(), to.alphaF()));
  return c;
}

QColor whiteAt(double alpha) {
  QColor c(Qt::white);
  c.setAlphaF(static_cast<float>(alpha));
  return c;
}

const QColor kSecondary = QColor::fromRgba(app_style::kSecondaryText);

}  // namespace

// Clamped at both ends, so a late frame still gives 1 and half the animation time gives 0.5.
double prTabMarkProgress(qint64 elapsedMs) {
  return std::min(std::max(static_cast<double>(elapsedMs) / PrTabRow::kMarkAnimationMs, 0.0), 1.0);
}

PrTabRow::PrTabRow(QStringList titles, std::function<void(int)> onSelect, PrTabRowLook look,
                   std::shared_ptr<AppClock> clock, QWidget* parent)
    : QWidget(parent),
      _titles(std::move(titles)),
      _onSelect(std::move(onSelect)),
      _look(std::move(look)),
      _clock(std::move(clock)) {
  setFixedHeight(28);
  // Without tracking, Qt sends move events only while a button is held, and hovering would go
  // unnoticed.
  setMouseTracking(true);
  setCursor(Qt::PointingHandCursor);
}

PrTabRow::~PrTabRow() = default;

void PrTabRow::setSelected(int index) {
  // Choosing the shown tab again must not restart a fade in progress.
  if (index == _selected) return;
  // Only the outlined mark moves; it needs a clock to play on.
  if (_look.style == PrTabStyle::Outlined && _clock) {
    // Must be read before `_selected` is overwritten below, or the old tab could not fade out.
    _previous = _selected;
    _changedAtMs = _clock->monotonicMs();
    scheduleTick();
  }
  _selected = index;
  update();
}

double PrTabRow::markProgress() const {
  // No tab is fading out, or there is no clock to time it, so the mark stands at full strength.
  if (_previous < 0 || !_clock) return 1.0;
  return prTabMarkProgress(_clock->monotonicMs() - _changedAtMs);
}

// Frames until the mark arrives; the last one falls on the end exactly.
void PrTabRow::scheduleTick() {
  // With 10 ms left the next frame comes after 10 ms instead of 16; once the time is up the delay
  // is 0, not negative.
  const qint64 left = kMarkAnimationMs - (_clock->monotonicMs() - _changedAtMs);
  _tick = _clock->singleShot(std::min(kMarkFrameMs, std::max<qint64>(left, 0)), [this] {
    update();
    if (markProgress() < 1.0) {
      scheduleTick();
    } else {
      // Ends the fade, so later paints no longer depend on the clock.
      _previous = -1;
    }
  });
}

// The two strengths add up to 1: a quarter of the way through, the new tab has 0.25 and the old
// one 0.75.
double PrTabRow::markStrength(int index) const {
  const double t = markProgress();
  if (index == _selected) return t;
  if (index == _previous) return 1.0 - t;
  return 0.0;
}

QRect PrTabRow::tabRect(int index) const {
  const int count = static_cast<int>(_titles.size());
  if (count == 0) return {};
  // Each edge is rounded from the whole width, so leftover pixels are spread out and the last tab
  // ends at the widget's edge. With width 110, three tabs and a gap of 5, usable is 100 and the
  // tabs start at 0, 38 and 76 with widths 33, 33 and 34.
  const int usable = width() - _look.gap * (count - 1);
  const int left = usable * index / count + _look.gap * index;
  const int right = usable * (index + 1) / count + _look.gap * index;
  return {left, 0, right - left, height()};
}

// A point in a gap between tabs gives -1, so a press there selects nothing and a move there clears
// the hover.
int PrTabRow::tabAt(QPoint position) const {
  for (int i = 0; i < _titles.size(); ++i) {
    if (tabRect(i).contains(position)) return i;
  }
  return -1;
}

void PrTabRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QFont font = painter.font();
  font.setPixelSize(_look.fontPx);
  painter.setFont(font);
  painter.setRenderHint(QPainter::Antialiasing);
  if (_look.style == PrTabStyle::Outlined) {
    paintOutlined(painter);
  } else {
    paintFilled(painter);
  }
}

void PrTabRow::paintOutlined(QPainter& painter) const {
  for (int i = 0; i < _titles.size(); ++i) {
    const double strength = markStrength(i);
    if (strength > 0.0) {
      painter.setPen(QPen(whiteAt(0.8 * strength), 1));
      painter.setBrush(Qt::NoBrush);
      // The half pixel centres the 1 px pen on a pixel row, which keeps the antialiased line
      // sharp.
      painter.drawRoundedRect(QRectF(tabRect(i)).adjusted(1.5, 1.5, -1.5, -1.5), 4, 4);
    }
    paintTitle(painter, i, mix(kSecondary, whiteAt(0.8), strength));
  }
}

void PrTabRow::paintFilled(QPainter& painter) const {
  for (int i = 0; i < _titles.size(); ++i) {
    painter.setPen(Qt::NoPen);
    // Selection wins over hover, so the selected tab does not change under the pointer.
    painter.setBrush(whiteAt(i == _selected ? 0.1 : (i == _hovered ? 0.05 : 0.02)));
    painter.drawRoundedRect(tabRect(i), _look.cornerRadius, _look.cornerRadius);
    paintTitle(painter, i, i == _selected ? QColor(Qt::white) : kSecondary);
  }
}

void PrTabRow::paintTitle(QPainter& painter, int index, QColor colour) const {
  const QRect r = tabRect(index);
  // The glyph list may be shorter than the titles; tabs beyond its end show text only.
  const PrTabGlyph glyph =
      static_cast<std::size_t>(index) < _look.glyphs.size() ? _look.glyphs[static_cast<std::size_t>(index)] : PrTabGlyph::None;
  const QString& title = _titles[index];
  if (glyph == PrTabGlyph::None) {
    painter.setPen(colour);
    painter.drawText(r, Qt::AlignCenter, title);
    return;
  }
  const int textWidth = title.isEmpty() ? 0 : painter.fontMetrics().horizontalAdvance(title);
  // Glyph, gap and text are centred as one block: a 24 px title gives 10 + 3 + 24 = 37. Without a
  // title the gap is dropped too, which centres the glyph alone.
  const int total = kGlyphPx + (title.isEmpty() ? 0 : kGlyphGap + textWidth);
  const double left = r.center().x() + 0.5 - total / 2.0;
  prPaintTabGlyph(painter, glyph, QRectF(left, r.center().y() + 0.5 - kGlyphPx / 2.0, kGlyphPx, kGlyphPx), colour);
  if (title.isEmpty()) return;
  painter.setPen(colour);
  painter.drawText(QRectF(left + kGlyphPx + kGlyphGap, r.top(), textWidth + 1, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
                   title);
}

void PrTabRow::mousePressEvent(QMouseEvent* event) {
  const int index = tabAt(event->position().toPoint());
  if (event->button() != Qt::LeftButton || index < 0) return;
  if (_onSelect) _onSelect(index);
}

void PrTabRow::mouseMoveEvent(QMouseEvent* event) {
  const int index = tabAt(event->position().toPoint());
  if (index == _hovered) return;
  _hovered = index;
  update();
}

void PrTabRow::leaveEvent(QEvent*) {
  // No move event follows once the pointer is outside, so the hover has to be cleared here.
  _hovered = -1;
  update();
}
