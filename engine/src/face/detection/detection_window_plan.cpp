/*
 * Decides whether a photo is searched whole or in overlapping windows, and logs the decision.
 * plan_and_log_detection_windows reads the detector's smallest face from its metadata, hands it to
 * plan_detection_windows, and passes the plan on to describe_window_plan. A missing, unreadable or
 * invalid entry becomes an empty optional, which leaves the photo's shape as the one ground for
 * windows.
 */
#include "face/detection/detection_window_plan.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <fmt/format.h>
#include <onnxruntime_cxx_api.h>

#include "face/detection/face_box_filters.h"
#include "face/detection/face_detection.h"
#include "face/detection/scrfd_geometry.h"
#include "runtime/logging.h"

namespace engine {
namespace {

// Rows times columns of windows, widened to 64 bits before multiplying.
uint64_t window_count(uint32_t width, uint32_t height, const WindowGrid& grid) {
  return uint64_t{sliding_window_starts(width, grid).size()} * sliding_window_starts(height, grid).size();
}

WindowGrid small_face_grid(float smallest_face, float min_face_px) {
  // A window of side W shrinks the face to smallest_face × input side / W, so this is the largest
  // W that still leaves min_face_px; floor keeps it on the side that reaches it. A 48-pixel face
  // and a minimum of 24 give twice the input side.
  const float fitting = std::floor(smallest_face * static_cast<float>(kScrfdInputSide) / min_face_px);
  // Clamped while still a float, because converting a float too large for uint32_t is undefined; a
  // tiny min_face_px can produce one.
  const auto side = static_cast<uint32_t>(
      std::max(std::min(fitting, static_cast<float>(kDetectionWindowSide)), static_cast<float>(kScrfdInputSide)));
  return {side, side - side / 4};
}

// Keeps two cases apart: the outer error is a failed metadata read, while an empty inner optional
// means the model has no such key. The exception is turned into a value here, within the work run
// in the slot.
std::expected<std::optional<std::string>, std::string> read_entry(ModelSession& session) {
  try {
    Ort::AllocatorWithDefaultOptions allocator;
    const auto value =
        session.ort().GetModelMetadata().LookupCustomMetadataMapAllocated(std::string(kMinFacePxKey).c_str(), allocator);
    if (!value) return std::optional<std::string>{};
    // Copied into a string, since the looked-up text is freed when `value` goes out of scope.
    return std::optional<std::string>{std::string(value.get())};
  } catch (const Ort::Exception& e) {
    return std::unexpected(std::string(e.what()));
  }
}

}  // namespace

std::expected<float, std::string> parse_min_face_px(std::string_view value) {
  float parsed = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), parsed);
  // from_chars stops at the first character it can't use and still reports success, so "16px"
  // would pass as 16 without the end check. Empty text and a leading space fail through `error`.
  if (error != std::errc{} || end != value.data() + value.size()) {
    return std::unexpected(fmt::format("{} 不是数字: \"{}\"", kMinFacePxKey, value));
  }
  // from_chars also accepts "inf" and "nan", and a NaN would slip through `parsed <= 0`.
  if (!std::isfinite(parsed) || parsed <= 0) {
    return std::unexpected(fmt::format("{} 必须大于 0: \"{}\"", kMinFacePxKey, value));
  }
  return parsed;
}

std::optional<float> detector_min_face_px(const SlotModel& detector, std::string_view log_module) {
  const auto entry = run_in_slot(*detector.slot, read_entry);
  if (!entry) {
    log_warn(log_module, "读取检测模型元数据失败, 按未声明最小人脸处理: {}", entry.error());
    return std::nullopt;
  }
  if (!*entry) return std::nullopt;
  const auto parsed = parse_min_face_px(**entry);
  if (!parsed) {
    log_warn(log_module, "检测模型元数据无效, 按未声明最小人脸处理: {}", parsed.error());
    return std::nullopt;
  }
  return *parsed;
}

DetectionWindowPlan plan_detection_windows(uint32_t width, uint32_t height, std::optional<float> min_face_px,
                                           float smallest_face) {
  // The 1 keeps the division below defined for a 0 × 0 photo.
  const uint32_t long_side = std::max({width, height, 1u});
  const float in_pass = smallest_face * static_cast<float>(kScrfdInputSide) / static_cast<float>(long_side);
  // Tested first, so a photo of this shape gets the default 2048/1536 grid whatever the detector
  // states.
  if (uses_detection_windows(width, height)) {
    const WindowGrid grid;
    return {WindowReason::elongated_large_photo, window_count(width, height, grid), grid, smallest_face, in_pass};
  }
  if (min_face_px && in_pass < *min_face_px) {
    const WindowGrid grid = small_face_grid(smallest_face, *min_face_px);
    // A photo no longer than one window would give a single window covering all of it, so it falls
    // through to the whole-photo plan.
    if (long_side > grid.side) {
      return {WindowReason::small_faces, window_count(width, height, grid), grid, smallest_face, in_pass};
    }
  }
  return {WindowReason::none, 0, WindowGrid{}, smallest_face, in_pass};
}

std::string describe_window_plan(const DetectionWindowPlan& plan, uint32_t width, uint32_t height,
                                 std::optional<float> min_face_px) {
  switch (plan.reason) {
    case WindowReason::elongated_large_photo:
      return fmt::format("分块检测: 原图 {}x{}, 共 {} 块, 原因: 超大长图 (长边超过 6000 且长宽比超过 16:9)", width,
                         height, plan.windows);
    case WindowReason::small_faces:
      return fmt::format(
          "分块检测: 原图 {}x{}, 共 {} 块 (窗口 {}, 步长 {}), 原因: 最小人脸 {:.0f}px 整图检测时约 {:.1f}px, 低于检测器最小人脸 {:.1f}px",
          width, height, plan.windows, plan.grid.side, plan.grid.step, plan.smallest_face, plan.smallest_face_in_pass,
          min_face_px.value_or(0.0f));
    case WindowReason::none:
      break;
  }
  return fmt::format("整图检测: 原图 {}x{}, 共 0 块, 最小人脸 {:.0f}px 整图检测时约 {:.1f}px", width, height,
                     plan.smallest_face, plan.smallest_face_in_pass);
}

DetectionWindowPlan plan_and_log_detection_windows(uint32_t width, uint32_t height, const SlotModel& detector,
                                                   float smallest_face, std::string_view log_module) {
  const std::optional<float> min_face_px = detector_min_face_px(detector, log_module);
  const DetectionWindowPlan plan = plan_detection_windows(width, height, min_face_px, smallest_face);
  log_info(log_module, "{}", describe_window_plan(plan, width, height, min_face_px));
  return plan;
}

}  // namespace engine
