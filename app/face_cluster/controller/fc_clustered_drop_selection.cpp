// The photo selection of a drop: the photos dragged onto a person are the ones its move takes.
#include "face_cluster/controller/fc_clustered_controller.h"

void FcClusteredController::replaceImageSelection(const std::vector<std::int64_t>& imageIds) {
  _selectedImageIds.clear();
  for (const std::int64_t id : imageIds) _selectedImageIds.insert(id);
  notify();
}
