// What the confirm dock shows, read from the pick controller and the quota rules: the picked count against
// the limit, the extra amount due, the chosen packages, and whether the pick is confirmed or can be.
#pragma once

#include <cstdint>
#include <vector>

#include "app_export.h"
#include "pick_photo/data/pp_upsell_packages.h"

class PickPhotoController;

struct APP_EXPORT PpPickDockView {
  std::int64_t picked = 0;  // 0: no dock
  std::int64_t limit = 0;
  bool blocked = false;     // the pick can never be confirmed
  std::int64_t extraCents = 0;
  std::vector<PpProjectUpsellPackage> chosenPackages;  // in package order
  bool optionalPackagesExist = false;
  std::int64_t phase = 0;

  // Phase 2 or 3: "已确认" with "撤销".
  bool confirmed() const;
  bool operator==(const PpPickDockView&) const = default;
};

// Tick mode counts the selected photos, any other mode the photos with stars or a flag.
APP_EXPORT std::int64_t ppPickDockPickedCount(const PickPhotoController& controller);
APP_EXPORT PpPickDockView ppPickDockView(const PickPhotoController& controller);
