/*
 * Condenses the controller's state into the plain value the dock and the summary show. The picked
 * count comes first, since the blocked check and the extra amount are both worked out from it.
 */
#include "pick_photo/page/dock/pp_pick_dock_view.h"

#include <algorithm>

#include "pick_photo/controller/pick_photo_controller.h"
#include "pick_photo/service/pp_pick_quota.h"

bool PpPickDockView::confirmed() const { return phase == pp_pick_phase::kPicked || phase == pp_pick_phase::kDone; }

// Mode 0 counts the selected photos; any other mode counts the starred or flagged ones.
std::int64_t ppPickDockPickedCount(const PickPhotoController& controller) {
  return controller.pickMode() == 0 ? controller.getSelectedCount() : controller.getStarOrFlagPhotoCount();
}

PpPickDockView ppPickDockView(const PickPhotoController& controller) {
  const auto& settings = controller.settings();
  const auto& packages = controller.packages();
  const auto& chosen = controller.chosenPackageIds();
  PpPickDockView view;
  view.picked = ppPickDockPickedCount(controller);
  view.limit = ppPickOptionalSelectableCount(settings, controller.totalCount(), packages);
  view.blocked = ppPickFloatingPickConfirmBlocked(view.picked, settings, packages);
  view.extraCents = ppPickExtraTotalCentsWithSelection(chosen, view.picked, settings, packages);
  // Walks the packages, not the chosen ids, so chips follow the package order and an id without a
  // package gets none.
  for (const auto& package : packages)
    if (chosen.contains(package.id)) view.chosenPackages.push_back(package);
  view.optionalPackagesExist =
      std::any_of(packages.begin(), packages.end(), [](const auto& package) { return package.isRequired == 0; });
  view.phase = controller.project().pickPhase;
  return view;
}
