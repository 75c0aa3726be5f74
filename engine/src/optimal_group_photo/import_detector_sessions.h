// The face detector sessions of one import batch. The detector's runs wait for each other in its one session
// slot, and on large photos every worker waits there; a batch with photos for two workers and no pool of
// single-thread sessions (which would take every run) therefore opens a second session of the same model when
// the import's memory guard holds it beside the largest photo, and the workers take the two in turn. The second
// session is dropped with the batch.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "models/registry/model_records.h"

namespace engine {

// What a second detector session holds, with its first runs, rounded up (measured 101-112 MiB).
inline constexpr uint64_t kSecondDetectorSessionBytes = uint64_t{128} * 1'048'576;

// Whether a batch opens a second session: two workers or more, and a guard of `guard_capacity` bytes that still
// admits the largest photo's request once the session has taken its share.
bool second_detector_session_fits(uint64_t guard_capacity, uint64_t largest_request, uint32_t workers);

// Opens a second session of the loaded face detector; none when it is not loaded or cannot be opened (logged).
using SecondDetectorOpener = std::function<std::shared_ptr<SlotModel>()>;

// The real opener: the loaded detector's recorded file, opened again.
std::shared_ptr<SlotModel> open_second_face_detector();

class ImportDetectorSessions {
 public:
  ImportDetectorSessions() = default;
  explicit ImportDetectorSessions(std::shared_ptr<SlotModel> second);

  // The session of worker `worker`: the second one for every other worker when there is one, else none (the
  // loaded detector).
  std::shared_ptr<SlotModel> for_worker(uint32_t worker) const;
  bool has_second() const { return second_ != nullptr; }

 private:
  std::shared_ptr<SlotModel> second_;
};

}  // namespace engine
