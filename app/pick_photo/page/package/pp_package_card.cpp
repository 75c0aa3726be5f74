/*
 * Draws one package as a card and reports taps and menu requests through the callbacks in its
 * behaviour struct. The constructor builds the labels once from the package it is given and keeps
 * no copy of it, so a changed package needs a new card. Pointer events afterwards change only the
 * hover state, which drives both the background and the menu button. The menu button and the right
 * click meet in _openMenuAt, which asks the behaviour for its actions at that moment.
 */
#include "pick_photo/page/package/pp_package_card.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "page/component/common/app_style.h"
#include "pick_photo/page/remark/pp_wrap_layout.h"
#include "pick_photo/page/settings/pp_action_menu.h"
#include "pick_photo/service/pp_pick_quota.h"

namespace {

QLabel* cardLabel(const QString& text, const QString& style, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  // In its default mode QLabel guesses the format, and a name such as "<b>A</b>" would be shown as
  // bold text without its tags.
  label->setTextFormat(Qt::PlainText);  // a package's name and services as typed
  label->setStyleSheet(QStringLiteral("QLabel { background: transparent; %1 }").arg(style));
  return label;
}

QString greenText(int pointSize) {
  // name() gives "#rrggbb" and leaves the alpha of the colour out, so the text is drawn opaque.
  return QStringLiteral("color: %1; font-size: %2pt;")
      .arg(QColor::fromRgba(app_style::kAccentGreen).name())
      .arg(pointSize);
}

QString secondaryText(int pointSize) {
  return QStringLiteral("color: rgba(255, 255, 255, 153); font-size: %1pt;").arg(pointSize);
}

QLabel* cardBadge(const QString& text, const QString& colour, QWidget* parent) {
  return cardLabel(text,
                   QStringLiteral("color: white; background-color: %1; border-radius: 3px; padding: 1px 4px;"
                                  " font-size: 10pt;")
                       .arg(colour),
                   parent);
}

}  // namespace

PpPackageCard::PpPackageCard(const PpUpsellPackageFields& package, PpPackageCardBehaviour behaviour, QWidget* parent)
    : QWidget(parent), _behaviour(std::move(behaviour)) {
  if (_behaviour.onTap) setCursor(Qt::PointingHandCursor);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(14, 12, 14, 12);
  row->setSpacing(12);

  auto* left = new QVBoxLayout;
  left->setSpacing(6);
  auto* titleRow = new QHBoxLayout;
  titleRow->setSpacing(6);
  // The flags are integers and anything above 0 counts as set. The badge pointers stay null
  // otherwise, which is how the accessors report a missing badge.
  if (package.isRequired > 0) titleRow->addWidget(_required = cardBadge(QStringLiteral("必选"), QStringLiteral("#E5484D"), this));
  if (package.isRecommended > 0) {
    titleRow->addWidget(_recommended = cardBadge(QStringLiteral("推荐"), QStringLiteral("#FF8A00"), this));
  }
  _name = cardLabel(package.name, QStringLiteral("color: white; font-size: 14pt; font-weight: 500;"), this);
  titleRow->addWidget(_name);
  titleRow->addStretch(1);
  left->addLayout(titleRow);
  auto* countRow = new QHBoxLayout;
  countRow->setSpacing(0);
  countRow->addWidget(cardLabel(QStringLiteral("照片张数: "), secondaryText(12), this));
  _count = cardLabel(QString::number(package.photoCount), greenText(12), this);
  countRow->addWidget(_count);
  countRow->addStretch(1);
  left->addLayout(countRow);
  // Without services the whole pill area is left out, so the column gets no empty row and no extra
  // spacing for it.
  if (!package.services.isEmpty()) {
    auto* pills = new QWidget(this);
    auto* wrap = new PpWrapLayout(6, pills);
    if (_behaviour.labelServices) {
      // The pills' height, so that the label and the first line of pills share one line; its padding would
      // otherwise indent the text from the column's edge.
      QLabel* label = cardLabel(QStringLiteral("附赠服务:"), secondaryText(10) + QStringLiteral(" padding: 1px 0px;"), pills);
      label->setIndent(0);
      wrap->addWidget(label);
    }
    for (const QString& service : package.services) {
      QLabel* pill = cardLabel(service,
                               QStringLiteral("color: %1; background-color: rgba(43, 200, 127, 36); border-radius: 9px;"
                                              " padding: 1px 8px; font-size: 10pt;")
                                   .arg(QColor::fromRgba(app_style::kAccentGreen).name()),
                               pills);
      wrap->addWidget(pill);
      _services.push_back(pill);
    }
    left->addWidget(pills);
  }
  // The stretch of 1 gives the left column the spare width and keeps the price column at the right
  // edge.
  row->addLayout(left, 1);

  auto* right = new QVBoxLayout;
  right->setSpacing(4);
  _menuButton = new QToolButton(this);
  _menuButton->setText(QStringLiteral("⋯"));
  _menuButton->setCursor(Qt::PointingHandCursor);
  _menuButton->setStyleSheet(QStringLiteral("QToolButton { color: white; border: none; background: transparent; }"));
  // sizePolicy() returns a copy, so the changed policy has to be set again. Retaining the size
  // while hidden stops the price from jumping up and down as the button comes and goes with the
  // pointer.
  QSizePolicy keepPlace = _menuButton->sizePolicy();
  keepPlace.setRetainSizeWhenHidden(true);
  _menuButton->setSizePolicy(keepPlace);
  _menuButton->hide();
  // The menu opens at the button's lower left corner, converted to screen coordinates because
  // _openMenuAt expects a global position.
  connect(_menuButton, &QToolButton::clicked, this,
          [this] { _openMenuAt(_menuButton->mapToGlobal(QPoint(0, _menuButton->height()))); });
  right->addWidget(_menuButton, 0, Qt::AlignRight);
  if (!_behaviour.menu) _menuButton->setVisible(false);
  _price = cardLabel(QStringLiteral("¥%1").arg(ppPickFormatYuanFromCents(package.priceCents)), greenText(18), this);
  right->addWidget(_price, 0, Qt::AlignRight);
  // Both tests are needed: the price may be absent, and a stored 0 must not show as a
  // struck-through amount.
  if (package.strikePriceCents && *package.strikePriceCents > 0) {
    _strike = cardLabel(QStringLiteral("¥%1").arg(ppPickFormatYuanFromCents(*package.strikePriceCents)),
                        QStringLiteral("color: rgba(255, 255, 255, 115); font-size: 11pt;"
                                       " text-decoration: line-through;"),
                        this);
    right->addWidget(_strike, 0, Qt::AlignRight);
  }
  right->addStretch(1);
  row->addLayout(right);
}

QMenu* PpPackageCard::openMenu() const { return _menu; }

// The one place that changes _hovered, so the button and the background cannot disagree. update()
// is needed because paintEvent reads the flag and nothing else asks for a repaint.
void PpPackageCard::_setHovered(bool hovered) {
  _hovered = hovered;
  _menuButton->setVisible(hovered && _behaviour.menu);
  update();
}

void PpPackageCard::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  _setHovered(true);
}

void PpPackageCard::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  _setHovered(false);
}

void PpPackageCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  // The white fill has an alpha of 20 out of 255 under the pointer and 10 otherwise, so the card
  // lightens slightly on hover.
  painter.setBrush(QColor(255, 255, 255, _hovered ? 20 : 10));
  painter.drawRoundedRect(QRectF(rect()), 8, 8);
}

void PpPackageCard::contextMenuEvent(QContextMenuEvent* event) {
  // Accepted even without a menu, so that a right click on the card does not go on to its parent
  // and open a menu there.
  event->accept();
  if (_behaviour.menu) _openMenuAt(event->globalPos());
}

void PpPackageCard::mouseReleaseEvent(QMouseEvent* event) {
  // The release must fall inside the card: pressing, dragging out and letting go cancels the tap.
  // Other buttons, and cards without onTap, go to the base class.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _behaviour.onTap) {
    _behaviour.onTap();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

void PpPackageCard::_openMenuAt(QPoint globalPos) {
  // The actions are built anew for each opening, so they can follow state that changed since the
  // card was made. _menu is a QPointer and turns null by itself once the menu is deleted.
  if (_behaviour.menu) _menu = ppPopupActionMenu(this, _behaviour.menu(), globalPos);
}
