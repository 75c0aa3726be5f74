/*
 * Turns a list of photo paths into scene labels. The DINOv2 session is obtained first; the photos
 * are then preprocessed in parallel, embedded one after another, and the unit-length embeddings
 * are clustered with the internal parameter t. The labels are not returned by the run: they go
 * into a shared slot, from which a second call takes them. Position in the list is what ties a
 * photo, its embedding and its path together, so each stage keeps the photo order. An error in any
 * stage returns at once and leaves the slot as it was.
 */
#include "scene_split/scene_split_job.h"

#include <atomic>
#include <cmath>
#include <filesystem>
#include <memory>
#include <variant>

#include <fmt/format.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include "face/saliency/saliency.h"
#include "models/preprocess_budget/preprocess_budget.h"
#include "models/registry/gpu_recovery.h"
#include "models/registry/loaded_models.h"
#include "runtime/logging.h"
#include "scene_split/dinov2_runner.h"
#include "scene_split/dinov2_scene_log.h"
#include "scene_split/scene_input.h"
#include "scene_split/scene_labels.h"
#include "scene_split/scene_params.h"
#include "scene_split/scene_progress.h"
#include "scene_split/scene_split_result.h"

namespace engine {
namespace {

// Highest accepted mode number; anything above it is rejected before the cast to SceneSplitMode.
constexpr uint32_t kLastMode = 2;

using Embedding = std::vector<float>;
// The preloaded session's slot, or the job's own session.
using Dinov2Session = std::variant<std::shared_ptr<SessionSlotCell>, OwnedDinov2Session>;

// Serves the log only. Mode 0 is handled by the default branch; numbers above 2 have been rejected
// before the call.
std::string_view mode_name(uint32_t mode) {
  switch (mode) {
    case 1: return "背景";
    case 2: return "主体";
    default: return "全图";
  }
}

// A path that ends in a slash has an empty last component, so it is logged whole.
std::string model_file_name(const std::string& onnx_file) {
  const std::string name = std::filesystem::path(onnx_file).filename().string();
  return name.empty() ? onnx_file : name;
}

SceneSensitivity logged_sensitivity(double sensitivity) {
  const SceneSensitivity normalised = normalise_scene_sensitivity(sensitivity);
  // Tested first because a NaN difference is never greater than 1e-9, so the second branch would
  // stay silent about the replacement.
  if (!std::isfinite(sensitivity)) {
    log_warn(kDinov2SceneLogModule, "[fc_scene_split] 敏感度非有限值，改用 0.5");
  } else if (std::abs(sensitivity - normalised.s) > 1e-9) {
    log_info(kDinov2SceneLogModule, "[fc_scene_split] 敏感度 {:.4} 规范为 {:.4}（有效范围 0～1）", sensitivity, normalised.s);
  }
  return normalised;
}

std::expected<Dinov2Session, EngineError> dinov2_session(const std::string& onnx_file) {
  // A preloaded slot wins outright: onnx_file is then neither opened nor checked for existence.
  if (auto slot = get_loaded_model_as<ModelKind::generic>(kDinov2SceneModelId)) {
    log_info(kDinov2SceneLogModule, "[fc_scene_split] 使用启动页预载的 DINOv2 会话");
    return Dinov2Session(std::move(slot));
  }
  log_warn(kDinov2SceneLogModule, "[fc_scene_split] 未找到预载 DINOv2，从路径加载: {}", onnx_file);
  // The error_code overload reports a file system failure without throwing; such a failure is
  // treated like a model that does not exist.
  std::error_code error;
  const auto status = std::filesystem::status(onnx_file, error);
  if (error || !std::filesystem::exists(status)) {
    return std::unexpected(EngineError{"加载 DINOv2", {fmt::format("DINOv2 模型不存在: {}", onnx_file)}});
  }
  auto owned = OwnedDinov2Session::open(onnx_file);
  if (!owned) {
    // The open error's own message goes in front of its causes, so the list still reads from the
    // outer failure to the inner one.
    std::vector<std::string> causes{owned.error().message};
    causes.insert(causes.end(), owned.error().causes.begin(), owned.error().causes.end());
    return std::unexpected(EngineError{"加载 DINOv2", std::move(causes)});
  }
  return Dinov2Session(std::move(*owned));
}

// Only the shared slot runs under GPU recovery, which is keyed by the model id; the job's own
// session is run directly. The tensor is merely viewed, so it must stay alive until the call
// returns.
std::expected<Embedding, EngineError> run_dinov2(Dinov2Session& session, std::span<const float> tensor) {
  if (auto* slot = std::get_if<std::shared_ptr<SessionSlotCell>>(&session)) {
    return run_with_gpu_recovery(kDinov2SceneModelId, [&] { return run_session_dinov2(**slot, tensor); });
  }
  return std::get<OwnedDinov2Session>(session).run(tensor);
}

// All photos prepared on a pool of the job's own; the first failure in photo order fails the job.
std::expected<std::vector<PreparedSceneInput>, EngineError> prepare_all(const std::vector<std::string>& paths,
                                                                        SceneSplitMode mode,
                                                                        std::shared_ptr<SlotModel> saliency,
                                                                        const ProgressSink& sink) {
  const size_t n = paths.size();
  post_scene_split_progress(sink, 0, n, 0.04, fmt::format("正在读取照片 0/{}…", n));
  const PreprocessBudget budget = compute_preprocess_budget();
  log_info(kDinov2SceneLogModule, "[fc_scene_split] 并行预处理 Pool={} 在制解码预算={}MiB（与人脸分片/最佳合照相同策略）",
           budget.workers, budget.budget >> 20);
  std::atomic<uint64_t> finished{0};
  // One memory gate is shared by all workers. The context also holds the addresses of the local
  // counter and of the sink, so neither may go out of scope before the parallel loop ends.
  const SceneInputContext context{paths, std::make_shared<DecodeMemoryGate>(budget.budget), mode, std::move(saliency),
                                  &finished, &sink};
  // Each iteration writes only its own element, so no lock is needed. The optional allows the
  // vector to be sized before any result exists.
  std::vector<std::optional<std::expected<PreparedSceneInput, EngineError>>> results(n);
  tbb::task_arena pool(static_cast<int>(budget.workers));
  // execute returns only after the loop has finished, which is what makes the captures by
  // reference valid. The arena caps the concurrency at the budget's worker count.
  pool.execute([&] {
    tbb::parallel_for(size_t{0}, n, [&](size_t i) { results[i] = prepare_scene_input(i, context); });
  });
  std::vector<PreparedSceneInput> prepared;
  prepared.reserve(n);
  // A failed photo does not stop the loop above, and the scan goes by index, so the reported error
  // does not depend on which thread failed first.
  for (auto& result : results) {
    if (!result->has_value()) return std::unexpected(std::move(result->error()));
    prepared.push_back(std::move(**result));
  }
  // Embeddings carry no index of their own later on, so a result in the wrong place would silently
  // give its label to another photo.
  for (size_t i = 0; i < prepared.size(); ++i) {
    if (prepared[i].index != i) return std::unexpected(EngineError{"场景拆分预处理索引错乱", {}});
  }
  return prepared;
}

std::expected<std::vector<Embedding>, EngineError> embed_all(Dinov2Session& session,
                                                             std::vector<PreparedSceneInput> prepared,
                                                             const ProgressSink& sink) {
  const size_t n = prepared.size();
  post_scene_split_progress(sink, 0, n, 0.45, fmt::format("正在分析内容 0/{}…", n));
  std::vector<Embedding> embeddings;
  embeddings.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    auto raw = run_dinov2(session, prepared[i].tensor);
    prepared[i].tensor = {};
    if (!raw) return std::unexpected(std::move(raw.error()));
    if (raw->empty()) return std::unexpected(EngineError{fmt::format("DINOv2 输出为空: idx {}", prepared[i].index), {}});
    float norm = 0.0f;
    for (float value : *raw) norm += value * value;
    // At unit length a dot product is a cosine, the measure in which the merge and attach
    // thresholds are given. The lower bound avoids a division by zero, so an all-zero embedding
    // stays all zero.
    const float length = std::max(std::sqrt(norm), 1e-12f);
    for (float& value : *raw) value /= length;
    embeddings.push_back(std::move(*raw));
    const double done = static_cast<double>(i + 1);
    // With 4 photos the first one moves progress to 0.45 + 0.38 / 4 = 0.545. The last would reach
    // 0.83 and is held at 0.82, still below the 0.88 posted for grouping.
    post_scene_split_progress(sink, i + 1, n, std::min(0.45 + 0.38 * done / static_cast<double>(n), 0.82),
                              fmt::format("正在分析内容 {}/{}…", i + 1, n));
  }
  return embeddings;
}

}  // namespace

// The saliency path is left unnamed because it is not used: that model comes from the registry of
// loaded models.
std::expected<void, EngineError> fc_scene_split_with_progress(const std::string& onnx_file,
                                                              const std::optional<std::string>&,
                                                              uint32_t scene_split_mode, double sensitivity,
                                                              const std::vector<std::string>& image_paths,
                                                              ProgressSinkOf<bridge::ClusterProgress> sink) {
  const SceneSensitivity normalised = logged_sensitivity(sensitivity);
  const size_t n = image_paths.size();
  // Comes before the mode check, so an empty list succeeds with any mode. It stores an empty label
  // list, which lets the following take succeed instead of reporting that there is no result.
  if (n == 0) {
    post_scene_split_progress(sink, 0, 1, 1.0, "无图片可拆分");
    return store_scene_split_labels({});
  }
  if (scene_split_mode > kLastMode) {
    return std::unexpected(
        EngineError{fmt::format("scene_split_mode 须为 0=全图 1=背景 2=主体，收到 {}", scene_split_mode), {}});
  }
  log_info(kDinov2SceneLogModule, "[fc_scene_split] 开始 onnx_file={} 图片数={} 拆分方式={} 敏感度={:.2} 内参={:.2}",
           model_file_name(onnx_file), n, mode_name(scene_split_mode), normalised.s, normalised.t);
  post_scene_split_progress(sink, 0, n, 0.0, "正在拆分场景…");
  auto session = dinov2_session(onnx_file);
  if (!session) return std::unexpected(std::move(session.error()));
  const auto mode = static_cast<SceneSplitMode>(scene_split_mode);
  std::shared_ptr<SlotModel> saliency;
  // Only the background and subject modes need the saliency model. Its absence is reported here,
  // before the first photo is read; in whole-photo mode the pointer passed on stays null.
  if (mode != SceneSplitMode::whole) {
    saliency = get_loaded_model_as<ModelKind::saliency>(kSaliencyModelId);
    if (!saliency) {
      return std::unexpected(EngineError{
          "按背景/按主体拆分需要显著性模型。请在启动页完成「准备 AI 引擎」后再试（含显著性检测）。", {}});
    }
  }
  auto prepared = prepare_all(image_paths, mode, std::move(saliency), sink);
  if (!prepared) return std::unexpected(std::move(prepared.error()));
  auto embeddings = embed_all(*session, std::move(*prepared), sink);
  if (!embeddings) return std::unexpected(std::move(embeddings.error()));
  post_scene_split_progress(sink, n, n, 0.88, "正在自动分组…");
  auto labels = scene_labels(*embeddings, normalised.t, image_paths);
  if (!labels) return std::unexpected(std::move(labels.error()));
  post_scene_split_progress(sink, n, n, 1.0, "场景拆分完成");
  return store_scene_split_labels(std::move(*labels));
}

std::expected<std::vector<int32_t>, EngineError> fc_take_scene_split_labels() { return take_scene_split_labels(); }

}  // namespace engine
