/*
 * Sizes and opens a pool of single-thread detector sessions and spreads indexed work over them. An
 * empty pool is a normal result of opening, so callers that may hold one go through
 * run_on_pool_or, which then uses the fallback session; run_on_detector_pool treats it as a logic
 * error.
 */
#include "face/detection/detector_session_pool.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <utility>

#include "face/detection/face_detection.h"
#include "models/model_source_session.h"
#include "models/onnx_runtime/physical_cores.h"
#include "models/registry/model_sources.h"
#include "runtime/logging.h"
#include "runtime/side_by_side.h"

namespace engine {

namespace {

// The detector's pooled form beside its file when the bundle or the folder holds it, else the detector itself.
PlainFileSource pooled_form_or(const PlainFileSource& detector) {
  const auto beside = [](const std::string& path) {
    return (std::filesystem::path(path).parent_path() / kPooledFaceDetectorFile).string();
  };
  PlainFileSource pooled{beside(detector.file_path), beside(detector.relative_path)};
  // The bundle is asked by relative path and the disk by file path, so both are rewritten to the
  // same sibling name.
  if (bundle_model_bytes(pooled.relative_path) || std::filesystem::is_regular_file(pooled.file_path)) return pooled;
  return detector;
}

}  // namespace

uint32_t wanted_detector_sessions() { return std::min(physical_core_count(), kMaxPooledDetectorSessions); }

uint32_t detector_pool_size(uint64_t guard_capacity, uint32_t wanted) {
  // A guard of 1 GiB leaves 256 MiB for the pool, room for three sessions of 80 MiB; 512 MiB
  // leaves room for one, which counts as none.
  return sessions_within(guard_capacity / 4, kPooledDetectorSessionBytes, wanted);
}

DetectorSessionPool open_detector_session_pool(uint32_t count, std::string_view log_module) {
  if (count == 0) return {};
  const std::optional<PlainFileSource> file = find_plain_file_source(kFaceDetectionModelId);
  if (!file) {
    log_info(log_module, "人脸检测模型无文件来源，不另开检测会话");
    return {};
  }
  return open_single_thread_sessions(kFaceDetectionModelId, pooled_form_or(*file), count, log_module);
}

void run_on_detector_pool(const DetectorSessionPool& pool, size_t count,
                          const std::function<void(size_t, const SlotModel&)>& work) {
  // Without this check `threads` would be 0 and the work would be skipped silently.
  if (pool.empty() && count > 0) throw std::logic_error("run_on_detector_pool without a session");
  const size_t threads = std::min(pool.size(), count);
  if (threads == 0) return;
  run_side_by_side(threads, [&](size_t t) {
    // Fixed strides need no shared counter: with 10 items and 4 sessions, thread 1 takes 1, 5 and
    // 9. `threads` is at most the pool's size, so pool[t] exists, and at most `count`, so each
    // thread has work.
    for (size_t i = t; i < count; i += threads) work(i, *pool[t]);
  });
}

void run_on_pool_or(const DetectorSessionPool& pool, const SlotModel& fallback, size_t count,
                    const std::function<void(size_t, const SlotModel&)>& work) {
  if (!pool.empty()) return run_on_detector_pool(pool, count, work);
  for (size_t i = 0; i < count; ++i) work(i, fallback);
}

}  // namespace engine
