/*
 * Shows the current brush on a button that opens the brush picker in a flyout, beside a switch for
 * picking the clone source. Inputs flow in through setInputs, which updates the button and switch
 * without echoing a change; user actions flow out through the callbacks held in those inputs. The
 * picker gets a copy of the brush inputs when it opens and reports through their callbacks.
 */
#include "optimal_group_photo/tools/ogp_clone_options_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include "optimal_group_photo/preview/ogp_retouch_painters.h"
#include "optimal_group_photo/tools/ogp_brush_presets.h"
#include "page/component/common/app_flyout_controller.h"
#include "page/component/common/toggle_switch.h"
#include "page/component/window/window_frame_fit.h"

OgpBrushButton::OgpBrushButton(QWidget* parent) : OgpHoverButton(parent) {
  setFixedSize(sizeHint());
}

void OgpBrushButton::setBrush(int diameterPx, double hardness) {
  _diameterPx = diameterPx;
  _hardness = hardness;
  update();
}

void OgpBrushButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 255, 255, hovered() ? 38 : 26));
  painter.drawRoundedRect(QRectF(rect()), 6, 6);
  // The swatch has a fixed size and shows only the hardness; the number beside it carries the
  // brush size.
  const QRectF tip(8, (height() - 18) / 2.0, 18, 18);
  ogpPaintBrushTip(painter, tip.center(), ogpBrushTipRadius(tip.size(), 0.9), _hardness);
  QFont font = painter.font();
  font.setPointSize(12);
  painter.setFont(font);
  painter.setPen(Qt::white);
  // The text starts 6 pixels after the tip and ends 18 pixels before the right edge, clear of the
  // chevron.
  painter.drawText(QRectF(tip.right() + 6, 0, width() - tip.right() - 24, height()), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::number(_diameterPx));
  // The chevron.
  const double x = width() - 13;
  const double y = height() / 2.0;
  QPainterPath chevron;
  chevron.moveTo(x - 3.5, y - 1.5);
  chevron.lineTo(x, y + 2);
  chevron.lineTo(x + 3.5, y - 1.5);
  painter.setPen(QPen(QColor(255, 255, 255, 180), 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(chevron);
}

OgpCloneOptionsBar::OgpCloneOptionsBar(QWidget* parent)
    : QWidget(parent), _flyout(std::make_unique<AppFlyoutController>()) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  _button = new OgpBrushButton(this);
  _pickSourceLabel = new QLabel(QStringLiteral("设置取样点"), this);
  _pickSourceLabel->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.85); font-size: 12px;"));
  _pickSource = new ToggleSwitch(this);
  _pickSource->setScale(0.8);
  _pickSource->setToolTip(QStringLiteral("打开后，在照片上单击一次设置取样点"));
  row->addWidget(_button, 0, Qt::AlignVCenter);
  row->addWidget(_pickSourceLabel, 0, Qt::AlignVCenter);
  row->addWidget(_pickSource, 0, Qt::AlignVCenter);
  connect(_button, &QAbstractButton::clicked, this, &OgpCloneOptionsBar::_openPicker);
  connect(_pickSource, &QAbstractButton::toggled, this, [this](bool on) {
    // A state equal to the inputs is no news, so only a real difference is reported.
    if (on == _in.pickSourceOnNextClick) return;
    // The callback is copied first because it may lead to setInputs, which replaces _in and would
    // destroy the function while it runs.
    if (const auto report = _in.onPickSourceChanged) report(on);
  });
  // Puts the button and switch into a defined state before the first real inputs arrive.
  setInputs({});
}

// Defined here because destroying the unique_ptr needs the complete AppFlyoutController type.
OgpCloneOptionsBar::~OgpCloneOptionsBar() = default;

void OgpCloneOptionsBar::setInputs(OgpCloneOptionsBarInputs inputs) {
  _in = std::move(inputs);
  _button->setBrush(ogpBrushDiameterPx(_in.brush.radiusRatio, _in.brush.previewShortSide), _in.brush.hardness);
  _pickSourceLabel->setVisible(_in.cloneStamp);
  _pickSource->setVisible(_in.cloneStamp);
  // setChecked emits toggled, and a value that came from outside must not be sent back as a user
  // change.
  const QSignalBlocker quiet(_pickSource);
  _pickSource->setChecked(_in.pickSourceOnNextClick);
}

// Gives null when no flyout is open or its menu is hidden, so callers must check the result.
OgpBrushPicker* OgpCloneOptionsBar::openPicker() const {
  QMenu* menu = _flyout->openMenu();
  return menu != nullptr && menu->isVisible() ? menu->findChild<OgpBrushPicker*>() : nullptr;
}

void OgpCloneOptionsBar::_openPicker() {
  auto owned = std::make_unique<OgpBrushPicker>(_in.brush);
  // Ownership moves into the flyout below; this plain pointer is kept only to measure where the
  // picker ends up.
  OgpBrushPicker* picker = owned.get();
  const QPoint below = _button->mapToGlobal(QPoint(_button->width() / 2, _button->height() + 6));
  QMenu* menu = _flyout->showContent(_button, below, std::move(owned));
  // Without a menu there is nothing to place, and the picker must not be touched because it was
  // already handed over.
  if (menu == nullptr) return;
  // The flyout's frame lies round the picker: centre the picker itself under the button, then keep the whole
  // flyout on the screen and inside the window when the window can hold it.
  const QPoint inset = picker->mapTo(menu, QPoint());
  // With the button's centre at x 500 and an inset of 6, the menu starts at 364, so the 260-wide
  // picker spans 370 to 630.
  const QPoint centred = below - QPoint(picker->width() / 2, 0) - inset;
  QRect room = _button->window()->geometry();
  if (const QScreen* screen = _button->screen()) {
    // Only the part of the window that lies on the screen's usable area counts as room.
    const QRect window = room & screen->availableGeometry();
    const bool fits = window.width() >= menu->width() && window.height() >= menu->height();
    // A window too small in either direction is ignored in favour of the whole usable screen.
    room = fits ? window : screen->availableGeometry();
  }
  menu->move(fitFrameInto(QRect(centred, menu->size()), room).topLeft());
}
