#include "page/component/common/kept_look_push_button.h"

#include <QEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QTimer>

bool KeptLookPushButton::event(QEvent* event) {
  switch (event->type()) {
    // What a style sheet draws can change without any change the key sees: a new sheet, a re-polish after a
    // property the sheet selects on.
    case QEvent::StyleChange:
    case QEvent::Polish:
    case QEvent::PolishRequest:
    case QEvent::DynamicPropertyChange:
    case QEvent::PaletteChange:
    case QEvent::FontChange:
    case QEvent::LocaleChange:
    case QEvent::LayoutDirectionChange:
      _lookStale = true;
      break;
    default:
      break;
  }
  return QPushButton::event(event);
}

KeptLookPushButton::LookKey KeptLookPushButton::_keyNow() const {
  QStyleOptionButton option;
  initStyleOption(&option);
  return LookKey{.state = static_cast<int>(option.state),
                 .features = static_cast<int>(option.features),
                 .text = option.text,
                 .icon = option.icon.cacheKey(),
                 .iconSize = option.iconSize,
                 .size = size(),
                 .palette = option.palette.cacheKey(),
                 .font = font().key(),
                 .direction = static_cast<int>(option.direction),
                 .ratio = devicePixelRatioF(),
                 .style = style()};
}

void KeptLookPushButton::paintEvent(QPaintEvent* event) {
  if (!_keeping && !_lookStale && !_look.isNull() && _keyNow() == _lookKey) {
    QPainter(this).drawImage(QPointF(0, 0), _look);
    return;
  }
  QPushButton::paintEvent(event);
  ++_looksDrawn;
  if (!_keeping) _keepLookSoon();
}

void KeptLookPushButton::_keepLookSoon() {
  // Not from within a paint: rendering the button there would paint it again inside its own paint.
  if (_keepQueued) return;
  _keepQueued = true;
  QTimer::singleShot(0, this, [this] {
    _keepQueued = false;
    _keepLook();
  });
}

void KeptLookPushButton::_keepLook() {
  const qreal ratio = devicePixelRatioF();
  const QSize pixels = (QSizeF(size()) * ratio).toSize();
  if (pixels.isEmpty()) return;
  QImage look(pixels, QImage::Format_ARGB32_Premultiplied);
  look.setDevicePixelRatio(ratio);
  look.fill(Qt::transparent);
  _keeping = true;
  render(&look, QPoint(), QRegion(), QWidget::DrawChildren);  // the button's own drawing, over nothing
  _keeping = false;
  _look = std::move(look);
  _lookKey = _keyNow();
  _lookStale = false;
}
