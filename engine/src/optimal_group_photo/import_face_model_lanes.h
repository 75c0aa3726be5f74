// Lanes of the import's eye check: each lane holds single-thread sessions of the face mesh and the eye
// classifier of its own, so that the faces of a photo with many faces go through the eye check side by side,
// one thread a lane, instead of one after another through the loaded models' shared sessions. Every lane
// holds the same models, so a face's result does not depend on the lane it went through.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "models/lazy_session_pool.h"
#include "models/registry/model_records.h"

namespace engine {

struct FaceModelLane {
  std::shared_ptr<SlotModel> face_mesh;
  std::shared_ptr<SlotModel> eye_classifier;
};
using FaceModelLanes = std::vector<FaceModelLane>;
using LazyFaceModelLanes = LazySessionPool<FaceModelLanes>;

// What one lane holds resident once it has run, rounded up: both sessions keep their arenas between runs
// (measured 30-31 MiB a lane on the public face mesh and eye classifier, 19 MiB of it before the first run).
inline constexpr uint64_t kFaceModelLaneBytes = uint64_t{40} * 1'048'576;

// At most this many lanes: the eye check is about half of a many-faced photo's per-face work, the detector's
// runs of the other photos keep the remaining cores busy.
inline constexpr uint32_t kMaxFaceModelLanes = 3;

// A photo with fewer faces goes through the loaded models alone: its faces take less than the lanes' opening.
inline constexpr uint64_t kFacesForModelLanes = 12;

// The lanes wanted: one for each physical core this process may run on, at most kMaxFaceModelLanes.
uint32_t wanted_face_model_lanes();

// The lanes a batch opens: `wanted`, while together they take at most an eighth of a memory guard of
// `guard_capacity` bytes; none when fewer than two fit.
uint32_t face_model_lane_count(uint64_t guard_capacity, uint32_t wanted);

// `count` lanes of the loaded face mesh and eye classifier; fewer (possibly none) when either model has no file
// or a session cannot be opened (logged under `log_module`).
FaceModelLanes open_face_model_lanes(uint32_t count, std::string_view log_module);

}  // namespace engine
