/*
 * Reads the controller's filter into plain numbers and wraps its filter changes as callbacks. The
 * view is a snapshot: after an action it must be read again to show the new filter and counts.
 */
#include "pick_photo/page/marking/pp_controller_star_filter.h"

#include <QPointer>

#include "pick_photo/controller/pick_photo_controller.h"

PpStarFilterView ppStarFilterView(const PickPhotoController& controller) {
  return PpStarFilterView{.starValue = static_cast<int>(controller.starFilter()),
                          .compareMode = static_cast<int>(controller.starCompare()),
                          .flagFilter = static_cast<int>(controller.flagFilter()),
                          .passingCount = static_cast<int>(controller.filteredByStarList().size()),
                          .totalCount = static_cast<int>(controller.photos().size())};
}

PpStarFilterActions ppStarFilterActions(PickPhotoController& controller) {
  QPointer<PickPhotoController> held(&controller);
  // Every action captures its own copy of the guarded pointer, so the struct can outlive both this
  // call and the controller.
  return PpStarFilterActions{
      .changeStarCompare = [held](int mode) { if (held) held->changeStarCompare(mode); },
      .changeStarFilter = [held](int value) { if (held) held->changeStarFilter(value); },
      .changeFlagFilter = [held](int value) { if (held) held->changeFlagFilter(value); },
      .clearStarFilter = [held] { if (held) held->clearStarFilter(); },
  };
}
