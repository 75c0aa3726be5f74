/*
 * Turns a list of entries into a QMenu, choosing by the variant's type. Sub-menus start empty and
 * come back to addEntries when they open, so nesting can go to any depth.
 */
#include "page/component/common/menu_entry.h"

namespace {

void addEntries(QMenu& menu, const std::vector<MenuEntry>& entries);

void addItem(QMenu& menu, const MenuItem& item) {
  QString text = item.text;
  if (!item.trailing.isEmpty()) text += QLatin1Char('\t') + item.trailing;  // shown right-aligned
  QAction* action = menu.addAction(item.leading, text);
  action->setEnabled(item.enabled);  // an item without a handler still looks enabled and only closes the menu
  if (item.selected) {
    action->setCheckable(true);
    action->setChecked(true);
  }
  // The handler is copied into the connection, so the entry list may be gone by the time the item
  // is clicked.
  if (item.onPressed) QObject::connect(action, &QAction::triggered, action, [handler = item.onPressed] { handler(); });
}

// A sub-menu's entries are built each time it opens.
void addSubItem(QMenu& menu, const MenuSubItem& subItem) {
  QMenu* sub = menu.addMenu(subItem.leading, subItem.text);
  QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, build = subItem.entries] {
    // Removes the entries of the previous opening; without it, a sub-menu of 3 entries would show
    // 6 the second time.
    sub->clear();
    if (build) addEntries(*sub, build());
  });
}

void addEntries(QMenu& menu, const std::vector<MenuEntry>& entries) {
  for (const MenuEntry& entry : entries) {
    if (const auto* item = std::get_if<MenuItem>(&entry)) {
      addItem(menu, *item);
    } else if (const auto* subItem = std::get_if<MenuSubItem>(&entry)) {
      addSubItem(menu, *subItem);
    } else {
      // Whatever is neither an item nor a sub-menu lands here, so a new entry type needs its own
      // branch above.
      menu.addSeparator();
    }
  }
}

}  // namespace

std::unique_ptr<QMenu> menuFromEntries(const std::vector<MenuEntry>& entries, QWidget* parent) {
  auto menu = std::make_unique<QMenu>(parent);
  menu->setObjectName(QStringLiteral("menuFlyout"));
  addEntries(*menu, entries);
  return menu;
}
