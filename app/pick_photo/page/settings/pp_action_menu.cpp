#include "pick_photo/page/settings/pp_action_menu.h"

#include <QMenu>
#include <QTimer>

#include "page/component/common/menu_entry.h"

QPointer<QMenu> ppPopupActionMenu(QWidget* owner, const std::vector<PpMenuAction>& actions, QPoint globalPos) {
  std::vector<MenuEntry> entries;
  for (const PpMenuAction& action : actions) {
    MenuItem item;
    item.text = action.text;
    item.onPressed = [owner = QPointer<QWidget>(owner), run = action.run] {
      QTimer::singleShot(0, owner, [run] {
        if (run) run();
      });
    };
    entries.emplace_back(std::move(item));
  }
  QMenu* menu = menuFromEntries(entries, owner).release();
  QObject::connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
  menu->popup(globalPos);
  return menu;
}
