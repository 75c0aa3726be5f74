/*
 * Opens the extra eye-check sessions of a batch as lanes, each pairing one face mesh session with
 * one eye classifier session. The count is bounded by the physical cores, a fixed maximum and a
 * slice of the memory guard. An empty result is normal and leaves the work to the loaded models.
 */
#include "optimal_group_photo/import_face_model_lanes.h"

#include <algorithm>
#include <optional>

#include "face/eyes/eye_segmentation.h"
#include "models/onnx_runtime/physical_cores.h"
#include "models/registry/model_sources.h"
#include "models/single_thread_sessions.h"
#include "runtime/logging.h"

namespace engine {
namespace {

constexpr std::string_view kEyeClassifierModelId = "eye_classifier";

SingleThreadSessions open_sessions_of(std::string_view model_id, uint32_t count, std::string_view log_module) {
  const std::optional<PlainFileSource> file = find_plain_file_source(model_id);
  if (!file) {
    log_info(log_module, "{} 模型无文件来源，闭眼检测不另开会话", model_id);
    return {};
  }
  return open_single_thread_sessions(model_id, *file, count, log_module);
}

}  // namespace

uint32_t wanted_face_model_lanes() { return std::min(physical_core_count(), kMaxFaceModelLanes); }

uint32_t face_model_lane_count(uint64_t guard_capacity, uint32_t wanted) {
  // Lanes may claim an eighth of the guard at most: 512 MiB of a 4 GiB guard.
  return sessions_within(guard_capacity / 8, kFaceModelLaneBytes, wanted);
}

FaceModelLanes open_face_model_lanes(uint32_t count, std::string_view log_module) {
  const SingleThreadSessions meshes = open_sessions_of(kFaceMeshModelId, count, log_module);
  const SingleThreadSessions classifiers = open_sessions_of(kEyeClassifierModelId, count, log_module);
  FaceModelLanes lanes;
  // A lane needs both models, so 4 meshes and 3 classifiers make 3 lanes, and a model without a
  // file source makes none.
  for (size_t i = 0; i < std::min(meshes.size(), classifiers.size()); ++i) lanes.push_back({meshes[i], classifiers[i]});
  // One lane gives nothing over the loaded models.
  if (lanes.size() < 2) lanes.clear();
  return lanes;
}

}  // namespace engine
