/*
 * Lays out two sliders with a toggle between them and swaps the whole row for an empty box when
 * the widget gets too narrow. Slider movement goes to the host's callbacks, and values come back
 * through setValues, which clamps them as the constructor does. The linked flag lives in _config:
 * a click only asks the host to change it, and setLinked updates the flag and the button together.
 */
#include "page/component/common/left_right_slider.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

#include "page/component/common/custom_slider.h"
#include "page/component/common/custom_slider_builders.h"

namespace {

// Keeps a value within −1..1: 1.7 becomes 1 and −3 becomes −1. NaN comes out as −1, because both
// comparisons fail and std::max then returns its first argument.
double clampUnitRange(double value) { return std::max(-1.0, std::min(value, 1.0)); }

// The chain-link toggle between the two sides.
class LinkButton : public QAbstractButton {
 public:
  explicit LinkButton(QWidget* parent) : QAbstractButton(parent) {
    setFixedSize(24, 22);
    setCheckable(true);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool linked = isChecked();
    QColor background = Qt::transparent;
    if (linked) {
      background = QColor::fromRgbF(1, 1, 1, 0.10f);
    } else if (underMouse() && isEnabled()) {
      background = QColor::fromRgbF(1, 1, 1, 0.05f);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    painter.drawRoundedRect(QRectF(rect()), 3, 3);
    painter.setPen(QPen(linked ? QColor(Qt::white) : QColor::fromRgbF(1, 1, 1, 0.5f), 1.4));
    painter.setBrush(Qt::NoBrush);
    // From here on the origin is the button's centre, turned by 45 degrees. The two pills run from
    // −7 to 0.5 and from −0.5 to 7, so they overlap by 1 and read as joined links.
    painter.translate(rect().center());
    painter.rotate(-45);
    painter.drawRoundedRect(QRectF(-7, -2.5, 7.5, 5), 2.5, 2.5);
    painter.drawRoundedRect(QRectF(-0.5, -2.5, 7.5, 5), 2.5, 2.5);
  }
};

SliderCallbacks sideCallbacks(const LeftRightSliderConfig& config, std::function<void(double)> onChanged) {
  return {std::move(onChanged), config.onChangeEnd, config.disabled, std::nullopt};
}

}  // namespace

LeftRightSlider::LeftRightSlider(LeftRightSliderConfig config, std::shared_ptr<AppClock> clock, QWidget* parent)
    : QWidget(parent), _config(std::move(config)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* title = new QLabel(_config.title, this);
  title->setStyleSheet(QStringLiteral("color: rgba(255,255,255,128); font-size: 12px; background: transparent;"));
  column->addWidget(title);
  column->addSpacing(8);

  _row = new QWidget(this);
  auto* row = new QHBoxLayout(_row);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  // release() gives up ownership; adding the slider to the row's layout below makes _row its
  // parent, which then deletes it.
  _left = buildBidirectionalSlider(QStringLiteral("左"), clampUnitRange(_config.leftValue),
                                   sideCallbacks(_config, _config.onLeftChanged), clock)
              .release();
  _right = buildBidirectionalSlider(QStringLiteral("右"), clampUnitRange(_config.rightValue),
                                    sideCallbacks(_config, _config.onRightChanged), clock)
               .release();
  _link = new LinkButton(_row);
  _link->setChecked(_config.linked);
  _link->setEnabled(!_config.disabled);
  // The host owns the linked state: a press asks it to flip, and it sets the state back.
  connect(_link, &QAbstractButton::clicked, this, [this] {
    // A checkable button has already flipped itself when clicked arrives, so this undoes the flip
    // until the host calls setLinked. setChecked does not emit clicked, so the handler is not
    // entered again.
    _link->setChecked(_config.linked);
    if (const std::function<void()> toggle = _config.onLinkToggle) toggle();
  });
  row->addWidget(_left, 1);
  // Lined up with the tracks: 22 below the row's top.
  auto* linkColumn = new QVBoxLayout;
  linkColumn->setContentsMargins(0, 22, 0, 0);
  linkColumn->addWidget(_link);
  linkColumn->addStretch(1);
  row->addLayout(linkColumn);
  row->addWidget(_right, 1);
  _left->setParent(_row);
  _right->setParent(_row);
  column->addWidget(_row);

  _placeholder = new QWidget(this);
  _placeholder->setFixedHeight(36);
  _placeholder->hide();
  column->addWidget(_placeholder);
}

void LeftRightSlider::setValues(double left, double right) {
  _left->setValue(clampUnitRange(left));
  _right->setValue(clampUnitRange(right));
}

void LeftRightSlider::setLinked(bool linked) {
  _config.linked = linked;
  _link->setChecked(linked);
}

// Asks for the row's own hidden flag, as set by resizeEvent. isVisible() would also be false
// whenever the window around it is not shown.
bool LeftRightSlider::showsRow() const { return !_row->isHidden(); }

void LeftRightSlider::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // At a width of 200 the row shows, at 199 the placeholder does; the two calls below keep exactly
  // one of them on.
  const bool wide = width() >= kMinRowWidth;
  _row->setVisible(wide);
  _placeholder->setVisible(!wide);
}

std::unique_ptr<LeftRightSlider> buildLeftRightBidirectionalSlider(LeftRightSliderConfig config,
                                                                   std::shared_ptr<AppClock> clock) {
  return std::make_unique<LeftRightSlider>(std::move(config), std::move(clock));
}
