#include "page/component/common/my_drop_down_button.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QScreen>

namespace {

// Below the button's centre, `offset` away; above it when the screen has no room below.
QPoint menuPosition(const QWidget& button, QSize menuSize, int offset) {
  const QPoint bottomCentre = button.mapToGlobal(QPoint(button.width() / 2, button.height()));
  QPoint topLeft(bottomCentre.x() - menuSize.width() / 2, bottomCentre.y() + offset);
  const QScreen* screen = button.screen();
  if (screen != nullptr && topLeft.y() + menuSize.height() > screen->availableGeometry().bottom()) {
    topLeft.setY(button.mapToGlobal(QPoint(0, 0)).y() - offset - menuSize.height());
  }
  return topLeft;
}

}  // namespace

MyDropDownButton::MyDropDownButton(const ButtonBuilder& buttonBuilder, std::vector<MenuEntry> items, QWidget* parent)
    : QWidget(parent), _items(std::move(items)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  const QPointer<MyDropDownButton> self(this);
  _face = buttonBuilder([self] {
            if (self) self->open();
          }).release();
  if (_face != nullptr) layout->addWidget(_face);
}

QCoro::Task<> MyDropDownButton::open(FlyoutOptions options) {
  if (_flyout.isOpen()) co_return;
  QMenu* menu = _flyout.showMenu(this, QPoint(), _items, options);
  if (menu == nullptr) co_return;
  menu->move(menuPosition(*this, menu->sizeHint(), kMenuOffset));
  co_await _flyout.waitClosed();
}
