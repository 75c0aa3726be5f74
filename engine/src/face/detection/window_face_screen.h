// Which faces a window of a windowed search keeps when the detector states the smallest face it finds. The search
// then runs the whole-photo pass too, and that pass judges every face large enough for it; a window, which sees the
// photo at a larger scale and takes hair, drinks or folds of cloth for faces there, keeps only the faces the pass
// sees too small to judge, and none that one of its edges inside the photo cuts while a neighbouring window holds
// that face whole. A window also shows textures larger than the whole pass does, so its faces must be surer: their
// score must pass the caller's threshold raised by one logit.
#pragma once

#include <cstdint>
#include <optional>

#include "face/detection/detected_face.h"
#include "face/detection/face_box_filters.h"

namespace engine {

// The whole pass judges faces from this many times the detector's smallest face up.
inline constexpr float kWholePassReach = 1.5f;
// How much surer, in logits, a window's face must be than the caller's threshold asks.
inline constexpr float kWindowLogitOffset = 1.0f;
// A box within this many detector input pixels of a window edge touches it.
inline constexpr float kWindowEdgeMargin = 2.0f;

// A window's place in the photo: origin and size in photo pixels.
struct PhotoWindow {
  uint32_t x = 0;
  uint32_t y = 0;
  uint32_t width = 0;
  uint32_t height = 0;
};

enum class WindowFaceVerdict : uint8_t { kept, left_to_whole_pass, unsure, cut_by_window_edge };

struct WindowFaceScreen {
  float largest_window_face = 0;  // the long side, in photo pixels, from which the whole pass judges a face
  float window_threshold = 0;     // the score a window's face must exceed
  uint32_t overlap = 0;           // how far neighbouring windows overlap
  uint32_t photo_width = 0;
  uint32_t photo_height = 0;
  bool operator==(const WindowFaceScreen&) const = default;
};

// `threshold` (a score in 0..1) raised by `logits` on the logistic curve.
float surer_threshold(float threshold, float logits);

// The screen of a width × height photo searched in `grid` with `threshold` by a detector whose smallest face is
// `min_face_px` (input pixels); none without that entry, when every window face is kept.
std::optional<WindowFaceScreen> window_face_screen(uint32_t width, uint32_t height, const WindowGrid& grid,
                                                   float threshold, std::optional<float> min_face_px);

// The verdict on `face`, in the pixels of `window`: too large first, then not sure enough, then cut.
WindowFaceVerdict screen_window_face(const WindowFaceScreen& screen, const PhotoWindow& window,
                                     const DetectedFace& face);

}  // namespace engine
