/*
 * Builds a fixed-size flat button with a small delete button over its corner, and passes clicks
 * and hover changes to the handlers it was given. Whether deleting is allowed is fixed at
 * construction, so a change of that needs a new item.
 */
#include "inpaint/page/ip_photo_list_item.h"

#include <QEnterEvent>
#include <QToolButton>

namespace {

constexpr int kSide = 80;
constexpr int kDeleteSide = 18;

}  // namespace

IpPhotoListItem::IpPhotoListItem(const QPixmap& decorated, bool deletable, bool hovered, Handlers handlers,
                                 QWidget* parent)
    : QPushButton(parent), _deletable(deletable), _handlers(std::move(handlers)) {
  setFlat(true);
  setFixedSize(kSide, kSide);
  setIconSize(QSize(kSide, kSide));
  setIcon(decorated);
  connect(this, &QPushButton::clicked, this, [this] {
    if (_handlers.select) _handlers.select();
  });
  _delete = new QToolButton(this);
  _delete->setText(QStringLiteral("✕"));
  _delete->setToolTip(QStringLiteral("删除"));
  _delete->setFixedSize(kDeleteSide, kDeleteSide);
  // 80 - 18 - 2 puts the left edge at 60, which leaves 2 pixels to the right.
  _delete->move(kSide - kDeleteSide - 2, 2);
  _delete->setStyleSheet(QStringLiteral("QToolButton { background: rgba(0,0,0,170); color: white; border: none;"
                                        " border-radius: 9px; font-size: 10px; }"
                                        "QToolButton:hover { background: #d9363e; }"));
  connect(_delete, &QToolButton::clicked, this, [this] {
    if (_deletable && _handlers.remove) _handlers.remove();
  });
  // Set directly and not through setHovered(), so construction reports no hover change to the
  // page.
  _delete->setVisible(_deletable && hovered);
}

void IpPhotoListItem::enterEvent(QEnterEvent* event) {
  QPushButton::enterEvent(event);
  setHovered(true);
}

void IpPhotoListItem::leaveEvent(QEvent* event) {
  QPushButton::leaveEvent(event);
  setHovered(false);
}

void IpPhotoListItem::setHovered(bool hovered) {
  _delete->setVisible(_deletable && hovered);
  // Reported even when the item is not deletable, so the hover is known once deleting is allowed
  // again.
  if (_handlers.hoverChanged) _handlers.hoverChanged(hovered);
}
