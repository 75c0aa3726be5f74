/*
 * Derives the view from the controller's state at each call and keeps nothing between calls.
 * Loading is decided first, then an empty photo list, then an empty shown list, so a list still
 * filling is not reported as empty.
 */
#include "pick_photo/page/grid/pp_pick_grid_area.h"

#include <algorithm>

#include "pick_photo/controller/pick_photo_controller.h"

bool ppPickFloatingDockVisible(const PickPhotoController& controller) {
  if (controller.pickMode() == 0) return controller.getSelectedCount() > 0;
  if (controller.pickMode() == 1) return controller.getStarOrFlagPhotoCount() > 0;
  return false;
}

double ppPickLoadProgressNumerator(const PickPhotoController& controller) {
  const auto listed = controller.photos().size();
  return listed != 0 ? static_cast<double>(listed) : static_cast<double>(controller.scannedCount());
}

// Star mode is tested first, so the selected-only condition has no effect there. In the unfiltered
// list the pointers are borrowed from the controller, which keeps owning the photos.
std::vector<LocalPhoto*> ppPickShownPhotos(const PickPhotoController& controller) {
  if (controller.pickMode() == 1) return controller.filteredByStarList();
  if (controller.condition() == 1) return controller.selectedPhotoList();
  std::vector<LocalPhoto*> all;
  all.reserve(controller.photos().size());
  for (const auto& photo : controller.photos()) all.push_back(photo.get());
  return all;
}

PpPickGridArea ppPickGridArea(const PickPhotoController& controller) {
  PpPickGridArea area;
  if (controller.isLoading()) {
    area.kind = PpPickGridArea::Kind::Loading;
    // A total below 1 leaves the percentage unset and avoids dividing by zero. More photos than
    // expected, say 30 of 20, give 150, cut to 100.
    if (controller.totalCount() >= 1)
      area.loadPercent =
          std::min(std::max(ppPickLoadProgressNumerator(controller) / controller.totalCount() * 100, 0.0), 100.0);
    return area;
  }
  if (controller.photos().empty()) {
    area.kind = PpPickGridArea::Kind::Empty;
    area.emptyText = QStringLiteral("该路径下还没有任何照片");
    return area;
  }
  area.shown = ppPickShownPhotos(controller);
  if (area.shown.empty()) {
    area.kind = PpPickGridArea::Kind::Empty;
    area.emptyText = controller.pickMode() == 1 ? QStringLiteral("没有符合筛选条件的照片")
                                                : QStringLiteral("您还未选择任何照片~");
  }
  return area;
}
