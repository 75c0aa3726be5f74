// The entries of the app's menus: plain items, sub-menus whose entries are built when they open, and
// separators. menuFromEntries builds the styled menu; every item that is not switched off closes the menu
// when clicked, calling its handler when it has one.
#pragma once

#include <QIcon>
#include <QMenu>
#include <QString>

#include <functional>
#include <memory>
#include <variant>
#include <vector>

#include "app_export.h"

struct MenuItem {
  QString text;
  QIcon leading;
  QString trailing;
  bool selected = false;
  std::function<void()> onPressed;  // empty: the item only closes the menu
  bool enabled = true;              // false: greyed out, it cannot be chosen
};

struct MenuSubItem;
struct MenuSeparator {};

using MenuEntry = std::variant<MenuItem, MenuSubItem, MenuSeparator>;

struct MenuSubItem {
  QString text;
  QIcon leading;
  std::function<std::vector<MenuEntry>()> entries;  // called each time the sub-menu opens
};

// A styled menu of `entries` (shadow, 4 px horizontal and 2 px vertical padding).
APP_EXPORT std::unique_ptr<QMenu> menuFromEntries(const std::vector<MenuEntry>& entries, QWidget* parent = nullptr);
