// Whether a photo's faces are searched window by window, and why: the elongated very large photos always
// are; with a detector that states the smallest face it finds at its input size, so is every photo whose
// smallest face worth keeping would shrink below that face in the single letterboxed pass.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "face/detection/face_box_filters.h"
#include "models/registry/model_records.h"

namespace engine {

// The detector metadata entry: the smallest face side, in input pixels, the detector finds.
inline constexpr std::string_view kMinFacePxKey = "min_face_px";

enum class WindowReason : uint8_t { none, elongated_large_photo, small_faces };

struct DetectionWindowPlan {
  WindowReason reason = WindowReason::none;
  uint64_t windows = 0;           // 0 without windows
  WindowGrid grid;
  float smallest_face = 0;          // the smallest face side the tool keeps, in photo pixels
  float smallest_face_in_pass = 0;  // that side as the whole-photo pass would see it
  bool windowed() const { return reason != WindowReason::none; }
  bool operator==(const DetectionWindowPlan&) const = default;
};

// The entry's value: a finite number above 0, else a text saying what is wrong.
std::expected<float, std::string> parse_min_face_px(std::string_view value);

// The detector's entry; none when the model carries none. A malformed entry is logged and counts as none,
// so the detector runs as if it had said nothing.
std::optional<float> detector_min_face_px(const SlotModel& detector, std::string_view log_module);

// `smallest_face` is the smallest face side the tool keeps (its size filter), in photo pixels. Small-face
// windows are as large as lets that face reach the detector's smallest (at most 2048, at least the input
// side), overlapping by a quarter; a photo that fits one such window is searched whole.
DetectionWindowPlan plan_detection_windows(uint32_t width, uint32_t height, std::optional<float> min_face_px,
                                           float smallest_face);

// The plan's log line: the window count and the reason.
std::string describe_window_plan(const DetectionWindowPlan& plan, uint32_t width, uint32_t height,
                                 std::optional<float> min_face_px);

// The plan of a photo for `detector`, its line written to `log_module`.
DetectionWindowPlan plan_and_log_detection_windows(uint32_t width, uint32_t height, const SlotModel& detector,
                                                   float smallest_face, std::string_view log_module);

}  // namespace engine
