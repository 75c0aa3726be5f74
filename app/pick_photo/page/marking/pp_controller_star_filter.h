// The star filter bar's reader and actions over the pick page's controller.
#pragma once

#include "app_export.h"
#include "pick_photo/page/marking/pp_star_filter_bar.h"

class PickPhotoController;

// The filter as the controller holds it, with the photos that pass it out of the whole list.
APP_EXPORT PpStarFilterView ppStarFilterView(const PickPhotoController& controller);
// Each action changes the controller's filter, which notifies its views; none once the controller is gone.
APP_EXPORT PpStarFilterActions ppStarFilterActions(PickPhotoController& controller);
