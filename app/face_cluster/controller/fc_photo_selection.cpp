/*
 * Applies photo clicks and select-all to a selection and an anchor that the caller owns, editing
 * both in place and keeping no state between calls.
 */
#include "face_cluster/controller/fc_photo_selection.h"

#include <algorithm>

namespace {

// Cuts the range to the list: anchor 2 and position 9 with 5 photos add 2 to 4. Photos go in by
// list order even when the range runs upwards, and those already selected keep their place.
void addRange(FcOrderedIdSet& selection, int anchor, int position, const std::vector<ImageModel>& images) {
  const int last = std::min(std::max(anchor, position), static_cast<int>(images.size()) - 1);
  for (int index = std::max(std::min(anchor, position), 0); index <= last; ++index) {
    selection.insert(images[static_cast<std::size_t>(index)].id);
  }
}

}  // namespace

void fcClickPhoto(FcOrderedIdSet& selection, std::optional<int>& anchor, std::int64_t id, int position,
                  const std::vector<ImageModel>& images, bool isMultiSelect, bool isRange) {
  if (isRange && anchor && *anchor < static_cast<int>(images.size())) {
    addRange(selection, *anchor, position, images);
  } else if (isMultiSelect) {
    if (!selection.remove(id)) selection.insert(id);
  } else {
    selection.clear();
    selection.insert(id);
  }
  anchor = position;
}

void fcSelectAllPhotos(FcOrderedIdSet& selection, std::optional<int>& anchor, const std::vector<ImageModel>& images) {
  selection.clear();
  for (const ImageModel& image : images) selection.insert(image.id);
  if (!images.empty()) anchor = static_cast<int>(images.size()) - 1;
}
