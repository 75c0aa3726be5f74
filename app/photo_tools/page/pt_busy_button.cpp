#include "photo_tools/page/pt_busy_button.h"

#include "page/component/common/progress_ring.h"

namespace {

constexpr int kRingTextGap = 8;

}  // namespace

PtBusyButton::PtBusyButton(QString idleText, QString busyText, QWidget* parent)
    : QPushButton(idleText, parent), _idleText(std::move(idleText)), _busyText(std::move(busyText)) {
  _ring = new ProgressRing(this);
  _ring->setFixedSize(kPtBusyRingSide, kPtBusyRingSide);
  _ring->setStrokeWidth(2);
  _ring->setAttribute(Qt::WA_TransparentForMouseEvents);
  _ring->hide();
}

void PtBusyButton::setIdleIcon(const QIcon& icon) {
  _idleIcon = icon;
  if (!_busy) setIcon(icon);
}

void PtBusyButton::setBusy(bool busy, bool enabledWhenIdle) {
  // A shorter busy text must not shrink the button under the pointer.
  if (busy && !_busy) setMinimumWidth(width());
  if (!busy && _busy) setMinimumWidth(0);
  _busy = busy;
  setText(busy ? _busyText : _idleText);
  setIcon(busy ? QIcon() : _idleIcon);
  setEnabled(!busy && enabledWhenIdle);
  placeRing();
  _ring->setVisible(busy);
}

void PtBusyButton::resizeEvent(QResizeEvent* event) {
  QPushButton::resizeEvent(event);
  placeRing();
}

// The label stays centred as the style draws it; the ring stands just left of it, or centred alone.
void PtBusyButton::placeRing() {
  const int textWidth = text().isEmpty() ? 0 : fontMetrics().horizontalAdvance(text());
  const int left = textWidth == 0 ? (width() - kPtBusyRingSide) / 2
                                  : (width() - textWidth) / 2 - kRingTextGap - kPtBusyRingSide;
  _ring->move(std::max(0, left), (height() - kPtBusyRingSide) / 2);
}
