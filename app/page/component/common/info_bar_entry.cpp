#include "page/component/common/info_bar_entry.h"

#include <QEvent>
#include <QPropertyAnimation>
#include <QVBoxLayout>

#include <algorithm>

#include "page/component/common/fading_shadow_effect.h"

namespace {

constexpr int kSideInset = 16;
constexpr int kEdgeInset = 24;
constexpr int kShadowBlur = 16;
constexpr int kShadowDrop = 4;
constexpr int kShadowAlpha = 90;
constexpr int kStackGap = 8;

}  // namespace

InfoBarEntry::InfoBarEntry(QWidget* overlay, const InfoBarBuilder& builder, std::shared_ptr<AppClock> clock,
                           InfoBarAlignment alignment, qint64 durationMs)
    : QWidget(overlay), _clock(std::move(clock)), _alignment(alignment), _durationMs(durationMs), _overlay(overlay) {
  const QPointer<InfoBarEntry> self(this);
  auto layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  _bar = builder([self] {
           if (self) self->closeBar();
         }).release();
  layout->addWidget(_bar);
  // The bar's shadow and its fade in one effect: a bar with a shadow of its own inside a fading entry is
  // more than Qt can paint.
  auto* fade = new FadingShadowEffect(this);
  fade->setBlurRadius(kShadowBlur);
  fade->setOffset(0, kShadowDrop);
  fade->setColor(QColor(0, 0, 0, kShadowAlpha));
  fade->setOpacity(0);
  setGraphicsEffect(fade);
  overlay->installEventFilter(this);
  for (InfoBarEntry* earlier : _earlierBars()) connect(earlier, &InfoBarEntry::removed, this, &InfoBarEntry::_layoutInOverlay);
  _layoutInOverlay();
  show();
  raise();
  _start();
}

InfoBarEntry::~InfoBarEntry() = default;

void InfoBarEntry::_start() {
  _started = true;
  _timer = _clock->singleShot(kAnimationMs, [this] {
    if (_closing || _removed) return;
    _setBarHidden(false);
    _timer = _clock->singleShot(_durationMs, [this] { closeBar(); });  // last: it replaces the running timer
  });
}

void InfoBarEntry::closeBar() {
  if (_closing || _removed) return;
  _closing = true;
  _setBarHidden(true);
  _timer = _clock->singleShot(kAnimationMs, [this] { _safeRemove(); });
}

void InfoBarEntry::_safeRemove() {
  if (_removed) return;
  _removed = true;
  hide();
  deleteLater();
  Q_EMIT removed();
}

void InfoBarEntry::_setBarHidden(bool hidden) {
  _hidden = hidden;
  auto* fade = static_cast<FadingShadowEffect*>(graphicsEffect());
  auto* animation = new QPropertyAnimation(fade, "opacity", this);
  animation->setDuration(static_cast<int>(kAnimationMs));
  animation->setEasingCurve(QEasingCurve::InOutCubic);
  animation->setEndValue(hidden ? 0.0 : 1.0);
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

bool InfoBarEntry::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _overlay && event->type() == QEvent::Resize) _layoutInOverlay();
  return QWidget::eventFilter(watched, event);
}

// The bars of the overlay shown before this one and not yet gone, oldest first.
std::vector<InfoBarEntry*> InfoBarEntry::_earlierBars() const {
  std::vector<InfoBarEntry*> earlier;
  if (_overlay == nullptr) return earlier;
  for (QObject* child : _overlay->children()) {
    if (child == this) break;
    auto* entry = qobject_cast<InfoBarEntry*>(child);
    if (entry != nullptr && !entry->isRemoved()) earlier.push_back(entry);
  }
  return earlier;
}

// The bar at its natural size inside the overlay less the insets, placed by the alignment; bars shown
// together stack upwards from the oldest, so a later one never covers an earlier one.
void InfoBarEntry::_layoutInOverlay() {
  if (_overlay == nullptr) return;
  const QRect area = _overlay->rect().adjusted(kSideInset, kEdgeInset, -kSideInset, -kEdgeInset);
  const QSize size = sizeHint().boundedTo(area.size()).expandedTo(QSize(0, 0));
  const qreal freeWidth = area.width() - size.width();
  const qreal freeHeight = area.height() - size.height();
  int below = 0;
  for (const InfoBarEntry* earlier : _earlierBars()) below += earlier->height() + kStackGap;
  const int left = area.left() + qRound(freeWidth * (_alignment.x + 1) / 2);
  const int top = std::max(area.top(), area.top() + qRound(freeHeight * (_alignment.y + 1) / 2) - below);
  setGeometry(left, top, size.width(), size.height());
}

QPointer<InfoBarEntry> displayInfoBar(QWidget* context, const InfoBarBuilder& builder,
                                      std::shared_ptr<AppClock> clock, InfoBarAlignment alignment, qint64 durationMs) {
  if (context == nullptr) return nullptr;
  return new InfoBarEntry(context->window(), builder, std::move(clock), alignment, durationMs);
}
