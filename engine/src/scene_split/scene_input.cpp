/*
 * Turns one photo path into the model's input tensor: it reserves decode memory, decodes a reduced
 * JPEG, paints over part of it when a saliency model is given, squeezes it to a fixed square and
 * normalises it. Parallel tasks share the memory gate, the finished counter and the progress sink
 * through the context. A photo is counted only once its tensor exists, so a failed one returns its
 * error without moving the counter.
 */
#include "scene_split/scene_input.h"

#include <algorithm>

#include <fmt/format.h>
#include <tbb/task_arena.h>

#include "face/saliency/saliency.h"
#include "image/downscaled_load.h"
#include "image/imagenet_tensor.h"
#include "image/resample.h"
#include "runtime/logging.h"
#include "runtime/short_path_for_log.h"
#include "scene_split/dinov2_scene_log.h"
#include "scene_split/scene_paint.h"
#include "scene_split/scene_progress.h"

namespace engine {
namespace {

constexpr uint32_t kSaliencyMaxSide = 6000;
constexpr uint64_t kSaliencyMaxArea = 16'000'000;
constexpr uint64_t kBudgetRefreshEvery = 16;

// The context goes first, then the cause's message and its own causes, so the list reads from the
// outer step inwards.
EngineError step_error(const std::string& path, std::string context, const EngineError& cause) {
  std::vector<std::string> causes{std::move(context), cause.message};
  causes.insert(causes.end(), cause.causes.begin(), cause.causes.end());
  return EngineError{fmt::format("预处理 {}", short_path_for_log(path)), std::move(causes)};
}

std::expected<void, EngineError> paint_photo(Rgb8Image& photo, const std::string& path, const SceneInputContext& context) {
  // Either limit is enough: 5000 × 4000 passes the side check, but its 20,000,000 pixels exceed
  // the area. The skip returns success, so the photo goes on unpainted.
  if (std::max(photo.width, photo.height) > kSaliencyMaxSide ||
      static_cast<uint64_t>(photo.width) * photo.height > kSaliencyMaxArea) {
    log_info(kDinov2SceneLogModule, "[fc_scene_split] 图过大跳过显著性加权 file={}", short_path_for_log(path));
    return {};
  }
  // The view is built from a copy because `photo` is still needed for the painting in place below.
  const DecodedImage view = to_decoded_image(Rgb8Image(photo));
  auto map = run_saliency(*context.saliency, view);
  if (!map) return std::unexpected(step_error(path, fmt::format("显著性 {}", path), map.error()));
  const SceneMask mask = resize_mask_nearest(map->values, map->width, map->height, photo.width, photo.height);
  paint_by_saliency(photo, mask,
                    context.mode == SceneSplitMode::background ? ScenePaintMode::background : ScenePaintMode::subject);
  return {};
}

void count_finished(const SceneInputContext& context) {
  const uint64_t n = context.paths.size();
  // fetch_add returns the value before the addition, so no two tasks get the same count. With 50
  // of 200 done, the progress is 0.04 + 0.4 × 0.25 = 0.14.
  const uint64_t done = context.finished->fetch_add(1) + 1;
  if (done % kBudgetRefreshEvery == 0 || done == n) refresh_preprocess_budget(*context.gate);
  post_scene_split_progress(*context.sink, done, n, std::min(0.04 + 0.4 * static_cast<double>(done) / static_cast<double>(n), 0.44),
                            fmt::format("正在读取照片 {}/{}…", done, n));
}

std::expected<PreparedSceneInput, EngineError> prepare_with_budget_share(size_t index,
                                                                        const SceneInputContext& context) {
  const std::string& path = context.paths[index];
  // Taken before the decode and held until the function returns, so painting and resizing still
  // run under this share.
  const DecodeMemoryReservation reservation(context.gate, estimate_decode_bytes(path));
  auto decoded = decode_jpeg_downscaled(path, kSceneDecodeLongSide);
  if (!decoded) return std::unexpected(step_error(path, fmt::format("打开图片 {}", path), decoded.error()));
  Rgb8Image photo = to_rgb8(std::move(*decoded));
  if (context.saliency) {
    if (auto painted = paint_photo(photo, path, context); !painted) return std::unexpected(std::move(painted.error()));
  }
  const Rgb8Image input = resize_rgb8(photo, kSceneInputSide, kSceneInputSide, ResampleFilter::Triangle);
  PreparedSceneInput prepared{index, imagenet_planar_tensor(input)};
  count_finished(context);
  return prepared;
}

}  // namespace

std::expected<PreparedSceneInput, EngineError> prepare_scene_input(size_t index, const SceneInputContext& context) {
  // The photos are parallel tasks, and this one holds its budget share through its own parallel loops: while
  // they wait, its thread must not start another photo, which could wait for the share held here.
  return tbb::this_task_arena::isolate([&] { return prepare_with_budget_share(index, context); });
}

}  // namespace engine
