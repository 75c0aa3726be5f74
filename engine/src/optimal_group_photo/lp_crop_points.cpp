/*
 * Finds the points that a face crop is computed from, and remembers them. The 106 landmarks come
 * first and are required; the loaded pack's landmark model then tries to refine them, and a
 * missing model or a failed refinement leaves the 106 in use. The cached entry point builds a key
 * from file, face and image size, looks it up, and stores what it had to compute. The cache lock
 * is held for the lookup and for the insert but not during inference.
 */
#include "optimal_group_photo/lp_crop_points.h"

#include <atomic>
#include <chrono>
#include <cmath>

#include <fmt/format.h>

#include "live_portrait/face_crop.h"
#include "live_portrait/lp_landmark.h"
#include "models/registry/loaded_models.h"
#include "optimal_group_photo/landmark_points.h"
#include "runtime/logging.h"
#include "runtime/no_destructor.h"

namespace engine {

namespace {

constexpr float kLpCompareCropScale = 2.3f;

double lp_elapsed_ms(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

std::string lp_error_chain(const EngineError& error) {
  std::string text = error.message;
  for (const std::string& cause : error.causes) text += ": " + cause;
  return text;
}

// For the log only; the record is not affected. Both point sets go through the same anchor
// arithmetic, so the numbers show what the refinement alone changes in the crop.
void lp_log_crop_difference(std::string_view label, std::span<const FacePoint> points_106,
                            std::span<const FacePoint> points_203) {
  const FaceAnchor a = face_anchor_from_landmarks(points_106, kLpCompareCropScale, kFaceCropVerticalShift);
  const FaceAnchor b = face_anchor_from_landmarks(points_203, kLpCompareCropScale, kFaceCropVerticalShift);
  const float shift = std::hypot(b.centre_x - a.centre_x, b.centre_y - a.centre_y);
  // The floor of one pixel avoids a division by zero. Widths of 200 and 203 give 1.5, which is
  // already too much to count as the same.
  const float size_pct = std::abs(b.width - a.width) / std::max(a.width, 1.0f) * 100.0f;
  const float angle_deg = std::abs(b.angle - a.angle) * 57.29578f;
  const bool same = shift < 1.0f && size_pct < 1.0f && angle_deg < 0.5f;
  log_info(kLpLogModule, "[ogp][lp_landmark] {} 106→203 裁切框差异: center_shift_px={:.2f} size_delta_pct={:.2f} angle_delta_deg={:.2f}{}",
           label, shift, size_pct, angle_deg, same ? " (与106几乎重合，正脸时观感可能无差别)" : "");
}

void lp_log_runtime_once(bool has_landmark) {
  static std::atomic<bool> logged{false};
  // The exchange lets exactly one caller through, even among threads; later calls log nothing,
  // whatever the landmark state is by then.
  if (logged.exchange(true)) return;
  log_info(kLpLogModule, "[ogp][lp_landmark] 运行时: landmark.onnx={}", has_landmark ? "已加载" : "未加载(仅用106裁切)");
}

}  // namespace

// Rounding makes detections equal that print the same digits: x 10.01 and 10.04 both print as
// 10.0. A face without landmarks is keyed by box and score alone.
std::string lp_landmark_cache_key(const DetectedFace& face) {
  std::string key = fmt::format("{:.1f},{:.1f},{:.1f},{:.1f},{:.3f}", face.box.x, face.box.y, face.box.width,
                                face.box.height, face.score);
  if (!face.landmarks) return key;
  const auto& marks = *face.landmarks;
  for (const FacePoint& p : {marks.left_eye, marks.right_eye, marks.nose, marks.left_mouth, marks.right_mouth}) {
    key += fmt::format("|{:.1f},{:.1f}", p.x, p.y);
  }
  if (marks.points) {
    for (const FacePoint& p : *marks.points) key += fmt::format(",{:.1f},{:.1f}", p.x, p.y);
  }
  return key;
}

std::string lp_file_stamp_text(const FileKey& key) {
  return fmt::format("({}, {})", key.size, static_cast<unsigned __int128>(key.mtime_ns));
}

// The stamp gives a rewritten photo a new key, and the pixel size separates the same file decoded
// at different scales, whose points would not fit each other.
std::string lp_crop_points_cache_key(const std::string& path, const DetectedFace& face, const Rgb8Image& image) {
  return fmt::format("{}|{}|{}|{}x{}", path, lp_file_stamp_text(file_mtime_key(path)), lp_landmark_cache_key(face),
                     image.width, image.height);
}

std::expected<LpCropPoints, EngineError> lp_landmark_crop_points(const DetectedFace& face, std::string_view label,
                                                                 const Rgb8Image& image) {
  auto landmarks = detect_face_landmarks_106(face, label, image);
  if (!landmarks) return std::unexpected(std::move(landmarks.error()));
  LpCropPoints record{std::nullopt, std::move(*landmarks)};
  const auto pack = get_loaded_model_as<ModelKind::live_portrait>(kLivePortraitModelId);
  if (!pack) {
    log_warn(kLpLogModule, "[ogp][lp_landmark] {} 裁切点数=106 (LivePortrait 未加载)", label);
    return record;
  }
  lp_log_runtime_once(pack->landmark != nullptr);
  if (!pack->landmark) {
    log_info(kLpLogModule, "[ogp][lp_landmark] {} 裁切点数=106 (模型目录无 landmark.onnx)", label);
    return record;
  }
  const auto start = std::chrono::steady_clock::now();
  auto refined = lp_refine_crop_points(*pack->landmark->slot, image, record.points_106);
  if (!refined) {
    log_warn(kLpLogModule, "[ogp][lp_landmark] {} 精修失败 infer_ms={:.0f} 回退106: {}", label, lp_elapsed_ms(start),
             lp_error_chain(refined.error()));
    return record;
  }
  lp_log_crop_difference(label, record.points_106, *refined);
  log_info(kLpLogModule, "[ogp][lp_landmark] {} 精修成功 infer_ms={:.0f} 裁切点数=203", label, lp_elapsed_ms(start));
  // Set last, since the comparison above still reads the refined points and a failure must leave
  // this empty.
  record.points_203 = std::move(*refined);
  return record;
}

LpLruCache<std::string, LpCropPoints>& lp_landmark_cache() {
  static NoDestructor<LpLruCache<std::string, LpCropPoints>> cache(kLpLandmarkCacheCapacity);
  return cache.get();
}

void clear_lp_landmark_cache() {
  auto guard = lp_landmark_cache().lock();
  if (!guard.poisoned()) guard->clear();
}

std::expected<LpCropPoints, EngineError> cached_lp_landmarks(const std::string& path, const DetectedFace& face,
                                                             const Rgb8Image& image, std::string_view label) {
  const std::string key = lp_crop_points_cache_key(path, face, image);
  {
    // This scope ends the lock before the model runs. Two threads that miss the same key may
    // therefore both compute it.
    auto guard = lp_landmark_cache().lock();
    if (!guard.poisoned()) {
      if (auto hit = guard->get(key)) {
        if (log_enabled(LogLevel::trace, kLpLogModule)) {
          log_line(LogLevel::trace, kLpLogModule, fmt::format("[ogp][lp_landmark] cache hit {} {}", label, key));
        }
        return std::move(*hit);
      }
    }
  }
  auto computed = lp_landmark_crop_points(face, label, image);
  // Errors are not stored, so the next call tries again.
  if (!computed) return computed;
  auto guard = lp_landmark_cache().lock();
  if (!guard.poisoned()) guard->put(key, *computed);
  return computed;
}

}  // namespace engine
