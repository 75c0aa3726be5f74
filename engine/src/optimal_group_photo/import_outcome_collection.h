// The outcomes of one photo's faces as the collecting thread gathers them: one per face index, a later
// outcome for the same index replacing the earlier one.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "optimal_group_photo/import_face_records.h"
#include "runtime/bounded_channel.h"

namespace engine {

class ImportOutcomeCollection {
 public:
  explicit ImportOutcomeCollection(uint64_t face_count) : face_count_(face_count) {}

  void store(FaceOutcome outcome);
  // Distinct face indices seen.
  uint64_t size() const { return by_index_.size(); }
  bool complete() const { return size() >= face_count_; }

  // The finished faces of indices 0 to n − 1 in that order, taken out; the others logged as skipped.
  std::vector<FinishedFace> take_finished_in_order();

 private:
  uint64_t face_count_;
  std::map<uint64_t, FaceOutcome> by_index_;
};

// Receives until every face has an outcome, the channel disconnects or the task is cancelled. True when it
// stopped for the cancellation.
bool collect_face_outcomes(ChannelReceiver<FaceOutcome>& outcomes, ImportOutcomeCollection& collection,
                           uint64_t task_id);

}  // namespace engine
