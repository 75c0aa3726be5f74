/*
 * Gathers outcomes in whatever order they arrive and hands the finished faces back in index order,
 * which makes the result independent of thread timing.
 */
#include "optimal_group_photo/import_outcome_collection.h"

#include <utility>

#include "runtime/face_task_registry.h"
#include "runtime/logging.h"

namespace engine {

void ImportOutcomeCollection::store(FaceOutcome outcome) {
  // Read before the move, since the outcome is given away on the next line.
  const uint64_t index = outcome.face_index;
  by_index_.insert_or_assign(index, std::move(outcome));
}

std::vector<FinishedFace> ImportOutcomeCollection::take_finished_in_order() {
  std::vector<FinishedFace> finished;
  for (uint64_t i = 0; i < face_count_; ++i) {
    const auto found = by_index_.find(i);
    if (found == by_index_.end() || !found->second.finished) {
      log_debug(kImportPipelineLogModule, "[ogp 导入] 跳过人脸 face#{}", i);
      continue;
    }
    finished.push_back(std::move(*found->second.finished));
    // Taken entries leave the map, so size() and complete() describe the collection only before
    // this call.
    by_index_.erase(found);
  }
  return finished;
}

bool collect_face_outcomes(ChannelReceiver<FaceOutcome>& outcomes, ImportOutcomeCollection& collection,
                           uint64_t task_id) {
  while (!collection.complete()) {
    if (is_task_cancelled(task_id)) return true;
    auto outcome = outcomes.receive();
    if (!outcome) break;
    collection.store(std::move(*outcome));
  }
  // Asked again after the loop, so a cancellation that came with the last outcome also returns
  // true.
  return is_task_cancelled(task_id);
}

}  // namespace engine
