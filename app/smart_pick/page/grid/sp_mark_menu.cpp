/*
 * Builds a photo's mark menu from the controller's current photos and opens it as a flyout. The
 * entries are a snapshot taken when the menu is built; pressing one asks the controller to change
 * that flag and hands the started work to `tasks`.
 */
#include "smart_pick/page/grid/sp_mark_menu.h"

#include <QColor>
#include <QPointer>

#include <algorithm>

#include "page/component/common/app_flyout_controller.h"
#include "smart_pick/controller/sp_project_detail_controller.h"
#include "smart_pick/page/detail/sp_title_bar_model.h"
#include "smart_pick/page/grid/sp_grid_geometry.h"
#include "utils/detached_tasks.h"

std::vector<MenuEntry> spMarkMenuEntries(SpProjectDetailController& controller, std::int64_t photoId,
                                         DetachedTasks& tasks) {
  const std::vector<SpImage>& photos = controller.images();
  const auto photo = std::ranges::find(photos, photoId, &SpImage::id);
  if (photo == photos.end()) return {};
  std::vector<MenuEntry> entries;
  // The menu can outlive the controller; a press then does nothing.
  const QPointer<SpProjectDetailController> target(&controller);
  for (const SpPhotoFilterKind kind : kSpIssueKinds) {
    const bool ticked = photo->hasIssue(kind);
    MenuItem item;
    item.text = spFilterKindLabel(kind);
    item.selected = ticked;  // drawn with the check mark
    // Captures the id, not `photo`, because a change to the controller's list can invalidate the
    // iterator. `ticked` is the state shown in the menu, so a press asks for its opposite even if
    // the flag has changed since.
    item.onPressed = [target, photoId, kind, ticked, &tasks] {
      if (target) tasks.keep(target->setManualFlagFromMenu(photoId, kind, !ticked));
    };
    entries.emplace_back(std::move(item));
  }
  return entries;
}

QMenu* showSpMarkMenu(AppFlyoutController& flyout, QWidget* anchor, QPoint globalPos,
                      SpProjectDetailController& controller, std::int64_t photoId, DetachedTasks& tasks,
                      SpMarkMenuOrigin origin) {
  const std::vector<MenuEntry> entries = spMarkMenuEntries(controller, photoId, tasks);
  // No entries means the photo was not found. Callers must expect null here and also when the
  // flyout returns no menu.
  if (entries.empty()) return nullptr;
  const int tint = origin == SpMarkMenuOrigin::moreButton ? 31 : 26;  // 12 % and 10 % of 255
  QMenu* menu = flyout.showMenu(anchor, globalPos, entries, {.barrierColor = QColor(0, 0, 0, tint)});
  if (menu) {
    menu->setMinimumWidth(96);
    menu->setMaximumWidth(148);
  }
  return menu;
}
