// The click rules of the tool's photo grids: a plain click selects one photo, Ctrl (or Cmd) toggles one,
// Shift adds the range from the anchor (the photo clicked last) and keeps what was selected before, and
// select-all takes every shown photo. The selection keeps the order in which photos were chosen.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "app_export.h"
#include "face_cluster/controller/fc_ordered_id_set.h"
#include "data/face/image_model.h"

// One click on the photo `id` at `position` of the shown `images`; the anchor becomes `position`. A Shift
// click without a usable anchor (none, or beyond the list) counts as a click without Shift.
APP_EXPORT void fcClickPhoto(FcOrderedIdSet& selection, std::optional<int>& anchor, std::int64_t id, int position,
                             const std::vector<ImageModel>& images, bool isMultiSelect, bool isRange);
// Every shown photo in list order; the anchor goes to the last one (an empty list keeps the anchor).
APP_EXPORT void fcSelectAllPhotos(FcOrderedIdSet& selection, std::optional<int>& anchor,
                                  const std::vector<ImageModel>& images);
