// Faces of large photos found window by window: overlapping windows of at most 2048 pixels, each detected on
// its own and brought back into photo pixels, then merged by suppression and by removing the duplicates and
// nested boxes that the overlaps produce. With a detector that states its smallest face the whole photo is
// detected once too, each of its faces kept only when a second look confirms it (whole_pass_confirmation.h), and a
// window keeps only the faces that pass cannot judge (window_face_screen.h).
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <string_view>
#include <vector>

#include "face/detection/detected_face.h"
#include "face/detection/detector_session_pool.h"
#include "face/detection/face_box_filters.h"
#include "image/decoded_image.h"
#include "image/rgb8_image.h"
#include "models/registry/model_records.h"
#include "runtime/engine_error.h"

namespace engine {

inline constexpr std::string_view kLargeFaceDiagTag = "[large_face_diag]";
inline constexpr float kWindowMergeIou = 0.4f;

// Moves the box and the five key points (when present) by the window origin; sizes and score stay.
void shift_face_into_photo(DetectedFace& face, uint32_t x, uint32_t y);

// Called after each window with (windows done, window count).
using WindowDone = std::function<void(uint64_t done, uint64_t total)>;

// Every window of `grid`, rows outer, detected with `threshold`; the detections of all windows in photo
// pixels, in window order, after the confirmed ones of the whole-photo pass when the detector states its smallest
// face (the windows' faces then screened, with a diagnostics line). The passes run side by side on `sessions` when it
// holds any (else one after another on `detector`), with the same result; `on_window` is then called from the
// sessions' threads, one call at a time, with the count done rising by one. The first failing pass, in scan
// order, gives its error, no pass starts after it, and what was found is dropped. The opening line goes to `log_module`. The RGB8 form reads packed bytes, the other
// the detector's float layout.
std::expected<std::vector<DetectedFace>, EngineError> detect_in_photo_windows(const SlotModel& detector,
                                                                              const Rgb8Image& photo, float threshold,
                                                                              std::string_view log_module,
                                                                              const WindowDone& on_window,
                                                                              const WindowGrid& grid = {},
                                                                              const DetectorSessionPool& sessions = {});
std::expected<std::vector<DetectedFace>, EngineError> detect_in_photo_windows(const SlotModel& detector,
                                                                              const DecodedImage& photo,
                                                                              float threshold,
                                                                              std::string_view log_module,
                                                                              const WindowDone& on_window,
                                                                              const WindowGrid& grid = {},
                                                                              const DetectorSessionPool& sessions = {});

// Suppression, then duplicate and nested removal, with the diagnostics lines written to `log_module`.
std::vector<DetectedFace> merge_window_faces(std::vector<DetectedFace> merged, uint32_t width, uint32_t height,
                                             std::string_view log_module);

}  // namespace engine
