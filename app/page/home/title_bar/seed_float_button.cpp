/*
 * Draws a floating poster that turns into a narrow tab and back, driven by one value from 0
 * (expanded) to 1 (collapsed). applyValue() turns that value into a frame and from it sets the
 * size, places, opacities and clickability of the poster, tab and close button; paintEvent() draws
 * the ground from the same frame. Clicks only call the callbacks given; the state itself changes
 * through setCollapsed(). Each new frame ends with geometryWanted(), since the widget's size may
 * have changed and its place may have to follow.
 */
#include "page/home/title_bar/seed_float_button.h"

#include <QAbstractButton>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QLabel>
#include <QVariantAnimation>

#include <cmath>

#include "page/component/icon_font/icon_font.h"

namespace {
constexpr int kTabWidth = 34;
constexpr int kCloseSize = 22;

// A transparent button whose look comes from its children or its owner.
class PlainButton : public QAbstractButton {
 public:
  using QAbstractButton::QAbstractButton;

 protected:
  // Pure virtual in QAbstractButton, so it has to be defined even to draw nothing.
  void paintEvent(QPaintEvent*) override {}
};

class CloseCircle : public QAbstractButton {
 public:
  using QAbstractButton::QAbstractButton;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool active = underMouse() || isDown();
    painter.setPen(QPen(QColor(255, 255, 255, 51), 1));
    painter.setBrush(active ? QColor(0x3E, 0x3E, 0x42) : QColor(0, 0, 0, 140));
    // The half-pixel inset keeps the one-pixel outline inside the widget.
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    painter.setPen(QPen(QColor(255, 255, 255, active ? 255 : 217), 1.2));
    const QRectF cross(QPointF(width() / 2.0 - 5, height() / 2.0 - 5), QSizeF(10, 10));
    painter.drawLine(cross.topLeft(), cross.bottomRight());
    painter.drawLine(cross.topRight(), cross.bottomLeft());
  }
};

void setOpacity(QWidget* widget, double opacity) {
  // Reuses the effect on later calls, which come with each animation step; setGraphicsEffect()
  // hands its ownership to the widget.
  auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
  if (!effect) {
    effect = new QGraphicsOpacityEffect(widget);
    widget->setGraphicsEffect(effect);
  }
  effect->setOpacity(opacity);
}
}  // namespace

SeedFloatButton::SeedFloatButton(SeedEnableConfig config, bool collapsed, SeedFloatCallbacks callbacks,
                                 const CloudImageFactory& images, QWidget* parent)
    : QWidget(parent), _config(std::move(config)), _collapsed(collapsed), _callbacks(std::move(callbacks)) {
  _animation = new QVariantAnimation(this);
  _animation->setDuration(kAnimationMs);
  _animation->setStartValue(0.0);
  _animation->setEndValue(1.0);
  // The animation supplies a plain linear value; the easing is applied in applyValue().
  connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) { applyValue(value.toDouble()); });

  buildPoster(images);

  _tab = new PlainButton(this);
  _tab->setCursor(Qt::PointingHandCursor);
  auto* tabColumn = new QVBoxLayout(_tab);
  tabColumn->setContentsMargins(0, 10, 0, 10);
  tabColumn->setSpacing(4);
  tabColumn->addWidget(new IconFont(IconNames::zhongzi, 17, QStringLiteral("#00E64B"), _tab), 0, Qt::AlignHCenter);
  auto* tabText = new QLabel(QStringLiteral("成\n为\n种\n子"), _tab);
  tabText->setAlignment(Qt::AlignHCenter);
  tabText->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.82); font-size: 13pt; font-weight: 600;"));
  tabColumn->addWidget(tabText, 0, Qt::AlignHCenter);
  tabColumn->addStretch(1);
  // The hover colour is painted by this widget, not by the tab, so the tab's enter and leave
  // events are watched.
  _tab->installEventFilter(this);
  connect(_tab, &QAbstractButton::clicked, this, [this] {
    // Checked at click time as well, since the mouse attribute set in applyValue() does not stop a
    // click by key or code.
    if (_frame.tabClickable && _callbacks.onExpand) _callbacks.onExpand();
  });

  _close = new CloseCircle(this);
  _close->setFixedSize(kCloseSize, kCloseSize);
  _close->setCursor(Qt::PointingHandCursor);
  connect(_close, &QAbstractButton::clicked, this, [this] {
    if (_frame.closeClickable && _callbacks.onCollapse) _callbacks.onCollapse();
  });

  // Placed without animation at first.
  applyValue(_collapsed ? 1.0 : 0.0);
}

void SeedFloatButton::buildPoster(const CloudImageFactory& images) {
  _poster = new PlainButton(this);
  _poster->setCursor(Qt::PointingHandCursor);
  connect(_poster, &QAbstractButton::clicked, this, [this] {
    if (_frame.posterClickable && _callbacks.onOpenPoster) _callbacks.onOpenPoster();
  });
  // Without a factory or an image the poster remains an empty button that can still take clicks.
  if (!images) return;
  CloudThumbnailOptions options;
  options.thumbnailWidth = kPosterRequestWidth;
  options.width = kPosterWidth;
  options.fit = ImageFit::Contain;
  QWidget* image = images(_config.icon, options, _poster);
  if (!image) return;
  // Lets clicks fall through to the poster button beneath.
  image->setAttribute(Qt::WA_TransparentForMouseEvents);
  if (auto* thumbnail = qobject_cast<CloudThumbnailImage*>(image)) {
    connect(thumbnail, &CloudThumbnailImage::loaded, this, [this, thumbnail] {
      const QSize natural = thumbnail->sizeHint();
      // Scales the natural height to the poster's width: a 300 × 450 picture gives 1.5 times
      // kPosterWidth. The test keeps a zero width out of the division.
      if (natural.width() > 0) measurePoster(natural.height() * double(kPosterWidth) / natural.width());
    });
  }
}

void SeedFloatButton::setCollapsed(bool collapsed) {
  if (_collapsed == collapsed) return;
  _collapsed = collapsed;
  // Read before stop(), which ends the Running state. A reversal starts where the animation
  // stands: interrupted at 0.4 on the way to 1, it goes from 0.4 back to 0 without a jump.
  const double from = _animation->state() == QAbstractAnimation::Running ? _animation->currentValue().toDouble()
                                                                         : (collapsed ? 0.0 : 1.0);
  _animation->stop();
  _animation->setStartValue(from);
  _animation->setEndValue(collapsed ? 1.0 : 0.0);
  _animation->start();
}

void SeedFloatButton::measurePoster(double height) {
  // Ignores an unusable height and differences of half a pixel or less, which would only cause
  // needless layout.
  if (height < 1 || std::abs(height - _expandedHeight) <= 0.5) return;
  _expandedHeight = height;
  // Lays out again at the present position, so a picture arriving during the animation neither
  // restarts nor ends it.
  applyValue(_animation->state() == QAbstractAnimation::Running ? _animation->currentValue().toDouble()
                                                                : (_collapsed ? 1.0 : 0.0));
}

// Needs the poster, tab and close button to exist, so the constructor calls it last.
void SeedFloatButton::applyValue(double value) {
  _frame = seedFloatFrame(easeInOutCubic(value), _expandedHeight);
  const QRectF panel(_frame.left, _frame.top, _frame.width, _frame.height);
  // Rounded up so that no fraction of the panel is cut off: an extent of 131.5 gives 132.
  setFixedSize(static_cast<int>(std::ceil(_frame.left + _frame.width + _frame.right)),
               static_cast<int>(std::ceil(_frame.top + _frame.height)));
  // Anchored at the panel's bottom right in full size, whatever the panel's own size: the poster
  // is not scaled.
  _poster->setGeometry(QRectF(panel.right() - kPosterWidth, panel.bottom() - _expandedHeight, kPosterWidth,
                              _expandedHeight).toRect());
  setOpacity(_poster, _frame.posterOpacity);
  _poster->setAttribute(Qt::WA_TransparentForMouseEvents, !_frame.posterClickable);
  _tab->setGeometry(QRectF(panel.right() - kTabWidth, panel.top(), kTabWidth, panel.height()).toRect());
  setOpacity(_tab, _frame.tabOpacity);
  _tab->setAttribute(Qt::WA_TransparentForMouseEvents, !_frame.tabClickable);
  _close->move(panel.topLeft().toPoint());
  setOpacity(_close, _frame.closeOpacity);
  _close->setAttribute(Qt::WA_TransparentForMouseEvents, !_frame.closeClickable);
  // Keeps the close button above the poster and the tab where they overlap.
  _close->raise();
  update();
  Q_EMIT geometryWanted();
}

bool SeedFloatButton::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _tab && (event->type() == QEvent::Enter || event->type() == QEvent::Leave)) {
    _tabHovered = event->type() == QEvent::Enter;
    update();
  }
  return QWidget::eventFilter(watched, event);
}

void SeedFloatButton::paintEvent(QPaintEvent*) {
  const double t = easeInOutCubic(_animation->currentValue().isValid() ? _animation->currentValue().toDouble()
                                                                      : (_collapsed ? 1.0 : 0.0));
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF panel(_frame.left, _frame.top, _frame.width, _frame.height);
  QPainterPath shape;
  const double r = _frame.cornerRadius;
  // Rounded on the left, square on the right.
  shape.moveTo(panel.right(), panel.top());
  shape.lineTo(panel.left() + r, panel.top());
  shape.quadTo(panel.topLeft(), QPointF(panel.left(), panel.top() + r));
  shape.lineTo(panel.left(), panel.bottom() - r);
  shape.quadTo(panel.bottomLeft(), QPointF(panel.left() + r, panel.bottom()));
  // The path stays open: filling closes it, while the outline leaves out the right edge.
  shape.lineTo(panel.right(), panel.bottom());
  QColor fill = _tabHovered ? QColor(0x3A, 0x3A, 0x3E) : QColor(0x2B, 0x2B, 0x2E);
  fill.setAlphaF(static_cast<float>(t));
  painter.fillPath(shape, fill);
  // At t = 1 the outline's alpha is 35, or 56 with the pointer on the tab.
  painter.setPen(QPen(QColor(255, 255, 255, static_cast<int>(255 * t * (_tabHovered ? 0.22 : 0.14))), 1));
  painter.drawPath(shape);
}
