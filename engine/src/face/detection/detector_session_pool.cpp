#include "face/detection/detector_session_pool.h"

#include <algorithm>
#include <exception>
#include <expected>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>
#include <variant>

#include "face/detection/face_detection.h"
#include "models/model_source_session.h"
#include "models/onnx_runtime/physical_cores.h"
#include "models/onnx_runtime/session_slot.h"
#include "models/registry/model_sources.h"
#include "runtime/logging.h"

namespace engine {

namespace {

// The detector's pooled form beside its file when the bundle or the folder holds it, else the detector itself.
PlainFileSource pooled_form_or(const PlainFileSource& detector) {
  const auto beside = [](const std::string& path) {
    return (std::filesystem::path(path).parent_path() / kPooledFaceDetectorFile).string();
  };
  PlainFileSource pooled{beside(detector.file_path), beside(detector.relative_path)};
  if (bundle_model_bytes(pooled.relative_path) || std::filesystem::is_regular_file(pooled.file_path)) return pooled;
  return detector;
}

}  // namespace

uint32_t wanted_detector_sessions() { return std::min(physical_core_count(), kMaxPooledDetectorSessions); }

uint32_t detector_pool_size(uint64_t guard_capacity, uint32_t wanted) {
  const uint64_t fit = guard_capacity / 4 / kPooledDetectorSessionBytes;
  const auto size = static_cast<uint32_t>(std::min<uint64_t>(wanted, fit));
  return size >= 2 ? size : 0;
}

DetectorSessionPool open_detector_session_pool(uint32_t count, std::string_view log_module) {
  DetectorSessionPool pool;
  if (count == 0) return pool;
  const std::optional<ModelSource> source = find_model_source(kFaceDetectionModelId);
  const auto* file = source ? std::get_if<PlainFileSource>(&*source) : nullptr;
  if (file == nullptr) {
    log_info(log_module, "人脸检测模型无文件来源，不另开检测会话");
    return pool;
  }
  const PlainFileSource opened_file = pooled_form_or(*file);
  const auto bytes = bundle_model_bytes(opened_file.relative_path);
  std::vector<std::optional<std::expected<ModelSession, EngineError>>> opened(count);
  {
    std::vector<std::jthread> opening;
    opening.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
      opening.emplace_back([&, i] {
        try {
          // The detector's input is always 640 × 640: each run grows the arena alike, so it is kept.
          opened[i] = open_model_session(kFaceDetectionModelId, opened_file.file_path, bytes, 1,
                                         RunArena::keep_between_runs);
        } catch (const std::exception& e) {
          opened[i] = std::unexpected(EngineError{e.what(), {}});
        }
      });
    }
  }
  for (auto& session : opened) {
    if (!*session) {
      log_warn(log_module, "单线程人脸检测会话打开失败: {}", session->error().text());
      continue;
    }
    pool.push_back(std::make_shared<SlotModel>(SlotModel{make_session_slot(std::move(**session))}));
  }
  return pool;
}

const DetectorSessionPool& LazyDetectorSessionPool::sessions() {
  std::call_once(opened_, [this] {
    sessions_ = open_();
    opened_count_.store(sessions_.size());
  });
  return sessions_;
}

void run_on_detector_pool(const DetectorSessionPool& pool, size_t count,
                          const std::function<void(size_t, const SlotModel&)>& work) {
  if (pool.empty() && count > 0) throw std::logic_error("run_on_detector_pool without a session");
  const size_t threads = std::min(pool.size(), count);
  if (threads == 1) {
    for (size_t i = 0; i < count; ++i) work(i, *pool.front());
    return;
  }
  std::vector<std::exception_ptr> faults(threads);
  {
    std::vector<std::jthread> running;
    running.reserve(threads);
    for (size_t t = 0; t < threads; ++t) {
      running.emplace_back([&, t] {
        try {
          for (size_t i = t; i < count; i += threads) work(i, *pool[t]);
        } catch (...) {
          faults[t] = std::current_exception();
        }
      });
    }
  }
  for (const std::exception_ptr& fault : faults) {
    if (fault) std::rethrow_exception(fault);
  }
}

void run_on_pool_or(const DetectorSessionPool& pool, const SlotModel& fallback, size_t count,
                    const std::function<void(size_t, const SlotModel&)>& work) {
  if (!pool.empty()) return run_on_detector_pool(pool, count, work);
  for (size_t i = 0; i < count; ++i) work(i, fallback);
}

}  // namespace engine
