/*
 * Empties the layer, landmark and expression caches, then the slots for preview and packed export
 * results.
 */
#include "optimal_group_photo/compose/clear_compose_caches.h"

#include "live_portrait/group_photo_result_slots.h"
#include "optimal_group_photo/compose/replace_layer.h"
#include "optimal_group_photo/expression_edit.h"
#include "optimal_group_photo/lp_crop_points.h"

namespace engine {

namespace {

void drop_unpoisoned_slot(OgpBytesSlot& slot) {
  auto content = slot.cell().lock();
  if (!content.poisoned()) content->reset();
}

}  // namespace

void clear_optimal_group_photo_layer_cache() {
  {
    // The braces release this lock before the other caches are cleared, so it is not held while
    // their locks are taken.
    auto guard = layer_cache().lock();
    if (!guard.poisoned()) guard->clear();
  }
  clear_lp_landmark_cache();
  clear_expr_edit_output_cache();
  drop_unpoisoned_slot(ogp_preview_batch_slot());
  drop_unpoisoned_slot(ogp_export_batch_packed_slot());
}

}  // namespace engine
