/*
 * Extracts two things from a face's parsing classes: the outline of the skin as a list of points,
 * and one mask joining the brows, eyes and class 6. For the outline, the skin is thresholded and
 * closed inside a window around it, its boundary pixels are traced, and the longest trace is
 * shifted back to image coordinates. That trace is then cut to a band of rows given by the
 * landmarks. Both results are absent, not empty, when there is too little to use, so callers can
 * test for them directly.
 */
#include "portrait_retouching/face_reshaping/face_contour.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "image/grid_parallel.h"
#include "portrait_retouching/face_reshaping/field_mask_filters.h"

namespace engine {
namespace {

// The size is tested after a point is added, so a trace can reach 10001 points before it stops.
constexpr std::size_t kMaxContourPoints = 10000;

// Right, then clockwise in image axes (y downward).
constexpr int32_t kTraceSteps[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};

// Visited marks are kept between traces, so a pixel joins at most one trace and a tracer serves a
// single call of longest().
class ContourTracer {
 public:
  // visited_ takes its size from mask_, not from the parameter, which has been moved from by then;
  // mask_ must therefore stay declared before visited_.
  ContourTracer(std::vector<uint8_t> mask, std::size_t width, std::size_t height)
      : mask_(std::move(mask)), visited_(mask_.size(), 0), width_(width), height_(height) {}

  // The longest trace; a later one replaces it only when strictly longer.
  std::vector<WarpPoint> longest() {
    std::vector<WarpPoint> best;
    if (width_ < 3 || height_ < 3) return best;
    // Starting points leave out the outermost rows and columns, so interior() can read all four
    // neighbours without a bounds check.
    for (std::size_t y = 1; y + 1 < height_; ++y)
      for (std::size_t x = 1; x + 1 < width_; ++x) {
        if (!set(x, y) || visited_[y * width_ + x] || interior(x, y)) continue;
        std::vector<WarpPoint> trace = follow(static_cast<int64_t>(x), static_cast<int64_t>(y));
        if (trace.size() > best.size()) best = std::move(trace);
      }
    return best;
  }

 private:
  bool inside(int64_t x, int64_t y) const {
    return x >= 0 && y >= 0 && static_cast<std::size_t>(x) < width_ && static_cast<std::size_t>(y) < height_;
  }
  bool set(std::size_t x, std::size_t y) const { return mask_[y * width_ + x] != 0; }
  bool interior(std::size_t x, std::size_t y) const {
    return set(x - 1, y) && set(x + 1, y) && set(x, y - 1) && set(x, y + 1);
  }
  // Set, with an unset 4-neighbour inside the grid.
  bool boundary(int64_t x, int64_t y) const {
    // Reads the mask unchecked; free_boundary() tests inside() first.
    if (!set(static_cast<std::size_t>(x), static_cast<std::size_t>(y))) return false;
    // Neighbours beyond the grid do not count as unset, so skin cut off by the image edge has no
    // boundary along that edge.
    for (const auto& [sx, sy] : {std::pair{-1, 0}, std::pair{1, 0}, std::pair{0, -1}, std::pair{0, 1}})
      if (inside(x + sx, y + sy) && !set(static_cast<std::size_t>(x + sx), static_cast<std::size_t>(y + sy))) return true;
    return false;
  }
  bool free_boundary(int64_t x, int64_t y) const {
    return inside(x, y) && !visited_[static_cast<std::size_t>(y) * width_ + static_cast<std::size_t>(x)] && boundary(x, y);
  }

  std::vector<WarpPoint> follow(int64_t x, int64_t y) {
    std::vector<WarpPoint> trace;
    std::size_t d = 0;
    for (;;) {
      if (free_boundary(x, y)) {
        visited_[static_cast<std::size_t>(y) * width_ + static_cast<std::size_t>(x)] = 1;
        trace.push_back({static_cast<float>(x), static_cast<float>(y)});
      }
      std::size_t k = 0;
      while (k < 8 && !free_boundary(x + kTraceSteps[(d + k) % 8][0], y + kTraceSteps[(d + k) % 8][1])) ++k;
      // The trace ends where no unvisited boundary pixel adjoins, whether or not it is back at its
      // start. There is no backtracking; a branch passed by is left for a later trace.
      if (k == 8) return trace;
      x += kTraceSteps[(d + k) % 8][0];
      y += kTraceSteps[(d + k) % 8][1];
      // Adding 6 modulo 8 starts the next search a quarter turn anticlockwise of the step just
      // taken. After a step right (0) it starts at up (6), and after a step down (2) it starts at
      // right (0), which keeps the walk hugging the same side.
      d = (d + k + 6) % 8;
      if (trace.size() > kMaxContourPoints) return trace;
    }
  }

  std::vector<uint8_t> mask_;
  std::vector<uint8_t> visited_;
  std::size_t width_;
  std::size_t height_;
};

// The part of the grid the face skin lies in, grown by enough (the closing's two disks and the tracer's
// neighbours) that closing and tracing it give what they give on the whole grid.
struct SkinWindow {
  std::size_t x0 = 0;
  std::size_t y0 = 0;
  std::size_t width = 0;
  std::size_t height = 0;
};

constexpr std::size_t kSkinWindowMargin = 8;

std::optional<SkinWindow> skin_window(const ClassMask& skin) {
  const FloatGrid& held = skin.window;
  // A first column equal to held.cols marks a row without skin. Each row fills only its own two
  // slots, so the rows can run in parallel and be merged afterwards.
  std::vector<std::size_t> first(held.rows, held.cols);
  std::vector<std::size_t> last(held.rows, 0);
  grid_for_each_row(held.rows, [&](std::size_t y) {
    const float* row = held.row(y);
    for (std::size_t x = 0; x < held.cols; ++x) {
      if (!(row[x] > 0.5f)) continue;
      first[y] = std::min(first[y], x);
      last[y] = x;
    }
  });
  std::optional<SkinWindow> window;
  std::size_t x1 = 0;
  std::size_t y1 = 0;
  for (std::size_t y = 0; y < held.rows; ++y) {
    if (first[y] == held.cols) continue;
    if (!window) window = SkinWindow{skin.left + first[y], skin.top + y, 0, 0};
    window->x0 = std::min(window->x0, skin.left + first[y]);
    x1 = std::max(x1, skin.left + last[y]);
    // Rows come in ascending order, so the last assignment is the lowest skin row.
    y1 = skin.top + y;
  }
  if (!window) return std::nullopt;
  // The comparison guards an unsigned subtraction: 20 becomes 12, while 5 becomes 0 instead of
  // wrapping.
  window->x0 = window->x0 > kSkinWindowMargin ? window->x0 - kSkinWindowMargin : 0;
  window->y0 = window->y0 > kSkinWindowMargin ? window->y0 - kSkinWindowMargin : 0;
  // x1 is inclusive, hence the extra 1. Skin in columns 20 to 50 of a 200-wide image gives
  // min(200, 59) - 12 = 47 columns, 12 to 58.
  window->width = std::min(skin.image_width, x1 + kSkinWindowMargin + 1) - window->x0;
  window->height = std::min(skin.image_height, y1 + kSkinWindowMargin + 1) - window->y0;
  return window;
}

std::vector<uint8_t> closed_face_skin(const ClassMask& skin, const SkinWindow& window) {
  std::vector<uint8_t> binary(window.width * window.height);
  grid_for_each_row(window.height, [&](std::size_t y) {
    for (std::size_t x = 0; x < window.width; ++x)
      binary[y * window.width + x] = skin.at(window.y0 + y, window.x0 + x) > 0.5f ? 1 : 0;
  });
  // Dilating before eroding fills small holes and narrow gaps, which would otherwise add
  // boundaries of their own; the opposite order would remove thin parts of the skin.
  const auto dilated = bool_mask_dilate_disk(binary, window.width, window.height, 2, 4.0f);
  return bool_mask_erode_disk(dilated, window.width, window.height, 2, 4.0f);
}

// The longest trace of the closed skin, in image coordinates.
std::vector<WarpPoint> longest_skin_trace(const ClassMask& skin) {
  const std::optional<SkinWindow> window = skin_window(skin);
  if (!window) return {};
  std::vector<WarpPoint> trace = ContourTracer(closed_face_skin(skin, *window), window->width, window->height).longest();
  // The tracer counts from the window's corner, while the landmarks this is compared with are in
  // image coordinates.
  for (WarpPoint& p : trace) p = {p.x + static_cast<float>(window->x0), p.y + static_cast<float>(window->y0)};
  return trace;
}

}  // namespace

std::optional<std::vector<WarpPoint>> trace_face_contour(const FaceClassMap* classes, std::span<const WarpPoint> landmarks) {
  const auto found = classes ? classes->find(1) : FaceClassMap::const_iterator{};
  if (!classes || found == classes->end()) return std::nullopt;
  const ClassMask* skin = &found->second;
  const std::vector<WarpPoint> trace = longest_skin_trace(*skin);
  // std::min returns its first argument when the comparison fails on NaN, so a NaN in landmark 35
  // has to be caught here; one in landmark 93 already yields landmark 35.
  const float topY = std::isnan(landmarks[35].y) ? landmarks[93].y : std::min(landmarks[35].y, landmarks[93].y);
  const float chinY = landmarks[0].y;
  // With topY = 100 and chinY = 300 the margin is 20, and points in rows 80 to 320 are kept. A NaN
  // chin fails every comparison, so no contour is returned.
  const float margin = 0.1f * (chinY - topY);
  std::vector<WarpPoint> kept;
  for (const WarpPoint& p : trace)
    if (p.y >= topY - margin && p.y <= chinY + margin) kept.push_back(p);
  if (kept.size() < 11) return std::nullopt;
  return kept;
}

std::optional<ClassMask> face_feature_mask(const FaceClassMap* classes, uint32_t width, uint32_t height) {
  const std::vector<const ClassMask*> features = image_sized_classes(classes, {2, 3, 4, 5, 6}, width, height);
  if (features.empty()) return std::nullopt;
  // Over the box of the classes' windows: outside it every class is 0, and so is the union.
  std::size_t x0 = width;
  std::size_t y0 = height;
  std::size_t x1 = 0;
  std::size_t y1 = 0;
  for (const ClassMask* f : features) {
    // An empty window has no pixels, but its left and top could still stretch the box.
    if (f->window.empty()) continue;
    x0 = std::min(x0, f->left);
    y0 = std::min(y0, f->top);
    x1 = std::max(x1, f->right());
    y1 = std::max(y1, f->bottom());
  }
  // The box starts inverted, so it is still inverted here if every window was empty.
  if (x1 <= x0 || y1 <= y0) return std::nullopt;
  std::vector<FloatGrid> cut;
  for (const ClassMask* f : features) {
    // Each class is copied to the common box so that equal indices mean the same pixel in the
    // union; at() supplies 0 outside the class's own window.
    FloatGrid& grid = cut.emplace_back(y1 - y0, x1 - x0);
    grid_for_each_row(grid.rows, [&](std::size_t r) {
      for (std::size_t c = 0; c < grid.cols; ++c) grid.at(r, c) = f->at(y0 + r, x0 + c);
    });
  }
  std::vector<std::span<const float>> spans;
  // The spans only view the grids in cut, which must stay alive until union_masks has run.
  for (const FloatGrid& grid : cut) spans.emplace_back(grid.values);
  FloatGrid held;
  held.rows = y1 - y0;
  held.cols = x1 - x0;
  held.values = union_masks(spans, held.rows * held.cols);
  // A union without a positive value is reported as no mask, just like missing classes.
  if (std::none_of(held.values.begin(), held.values.end(), [](float v) { return v > 0.0f; })) return std::nullopt;
  return ClassMask(std::move(held), x0, y0, width, height);
}

}  // namespace engine
