/*
 * Hosts the caller's face widget and shows the menu through the flyout controller, which also
 * tells whether it is already open.
 */
#include "page/component/common/my_drop_down_button.h"

#include <QHBoxLayout>
#include <QMenu>

#include "page/component/common/popup_placement.h"

MyDropDownButton::MyDropDownButton(const ButtonBuilder& buttonBuilder, std::vector<MenuEntry> items, QWidget* parent)
    : QWidget(parent), _items(std::move(items)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The face may keep the open function longer than this button lives; the call then does nothing.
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
  // The menu is shown at a default point first, then moved to its place using its size hint.
  menu->move(screenPopupTopLeftAt(*this, menu->sizeHint(), kMenuOffset));
  co_await _flyout.waitClosed();
}
