// What the pick page's grid area shows for its controller now: the loading view with its progress, one of
// the three empty texts, or the grid of the shown list; and whether the confirm dock floats over the grid.
#pragma once

#include <QString>

#include <optional>
#include <vector>

#include "app_export.h"
#include "pick_photo/data/local_photo.h"

class PickPhotoController;

struct PpPickGridArea {
  enum class Kind { Loading, Empty, Grid };
  Kind kind = Kind::Grid;
  std::optional<double> loadPercent;  // while loading; none: indeterminate (no expected count yet)
  QString emptyText;                  // for Empty
  std::vector<LocalPhoto*> shown;     // for Grid, in order
};

// In tick mode a photo is selected, in star mode a photo has stars or a flag.
APP_EXPORT bool ppPickFloatingDockVisible(const PickPhotoController& controller);
// The photos listed, or while none is the files examined so far.
APP_EXPORT double ppPickLoadProgressNumerator(const PickPhotoController& controller);
// Star mode: the filtered photos; tick mode: the selected ones under the selected-only condition, else all.
APP_EXPORT std::vector<LocalPhoto*> ppPickShownPhotos(const PickPhotoController& controller);
APP_EXPORT PpPickGridArea ppPickGridArea(const PickPhotoController& controller);
