/*
 * Grows a patch of off-colour pixels from (0, 0) and repaints it in place so that it fades into
 * its surroundings. One flood fill finds the masked component at the corner, a second keeps the
 * part of it that differs from the component's mean colour. A ring around that patch supplies the
 * target colour, and the distance to the patch border decides how far each pixel moves from its
 * nearby outside colour to the target. The maps passed between these steps are row-major with one
 * entry per photo pixel, and boxes include their last row and column.
 */
#include "inpaint/corner_smoothing.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <utility>

#include "inpaint/inpaint_log.h"
#include "runtime/logging.h"

namespace engine {
namespace {

constexpr uint32_t kCornerSquare = 20;
constexpr size_t kFewestMeanSamples = 16;
constexpr float kLumaThreshold = 5.0f;
constexpr float kDistanceThreshold = 10.0f;
constexpr size_t kSmallestPatch = 32;
// Serves both as the margin added around the patch box and as the reach of the nearness test, so
// the widened box holds each ring pixel the test can accept.
constexpr uint32_t kRingRadius = 12;
constexpr int64_t kLocalSearchRadius = 18;
constexpr float kTransitionSteps = 10.0f;
constexpr uint8_t kMaskSet = 128;

float luma(const RgbColor& c) { return 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2]; }

float color_distance(const RgbColor& a, const RgbColor& b) {
  const float dr = static_cast<float>(a[0]) - b[0];
  const float dg = static_cast<float>(a[1]) - b[1];
  const float db = static_cast<float>(a[2]) - b[2];
  return std::sqrt(dr * dr + dg * dg + db * db);
}

// Either test is enough. Blue off by 11 moves luma by only 1.25 but the distance is 11, so it
// differs; green off by 9 stays under the distance limit but moves luma by 5.28, so it differs
// too.
bool differs(const RgbColor& pixel, const RgbColor& mean) {
  return std::abs(luma(pixel) - luma(mean)) >= kLumaThreshold || color_distance(pixel, mean) >= kDistanceThreshold;
}

// Clamping comes before the cast because converting an out-of-range floating value to uint8_t is
// undefined.
uint8_t rounded_channel(double value) { return static_cast<uint8_t>(std::min(std::max(std::round(value), 0.0), 255.0)); }

class ColorSum {
 public:
  void add(const RgbColor& c) {
    for (size_t i = 0; i < 3; ++i) sum_[i] += c[i];
    ++count_;
  }
  size_t count() const { return count_; }
  // Needs at least one added colour: with a count of 0 the division gives NaN, which the clamp
  // does not catch. Callers test count() first.
  RgbColor mean() const {
    RgbColor mean{};
    for (size_t i = 0; i < 3; ++i) mean[i] = rounded_channel(static_cast<double>(sum_[i]) / static_cast<double>(count_));
    return mean;
  }

 private:
  std::array<uint64_t, 3> sum_{};
  size_t count_ = 0;
};

RgbColor pixel_at(const Rgb8Image& image, size_t x, size_t y) {
  const uint8_t* p = image.pixels.data() + (y * image.width + x) * 3;
  return {p[0], p[1], p[2]};
}

// Pixels reachable from (0, 0) through 4-neighbours where `member(x, y)` holds, within `limit`; with the
// largest x and y reached.
template <class Member>
std::pair<std::vector<uint8_t>, PixelBox> flood_from_origin(uint32_t width, uint32_t height, const PixelBox& limit,
                                                            Member&& member) {
  std::vector<uint8_t> map(size_t{width} * height, 0);
  PixelBox reached{0, 0, 0, 0};
  std::deque<std::pair<uint32_t, uint32_t>> queue{{0, 0}};
  // The origin is marked without asking `member`, so the caller must have tested it, and the image
  // must have at least one pixel.
  map[0] = 1;
  while (!queue.empty()) {
    const auto [x, y] = queue.front();
    queue.pop_front();
    reached.x1 = std::max(reached.x1, x);
    reached.y1 = std::max(reached.y1, y);
    auto visit = [&](int64_t nx, int64_t ny) {
      // Signed 64-bit coordinates let a step left of column 0 arrive as -1 and be refused here
      // instead of wrapping round.
      if (nx < limit.x0 || ny < limit.y0 || nx > limit.x1 || ny > limit.y1) return;
      const size_t at = static_cast<size_t>(ny) * width + static_cast<size_t>(nx);
      if (map[at] != 0 || !member(static_cast<uint32_t>(nx), static_cast<uint32_t>(ny))) return;
      // Marked when queued, not when taken out, so a pixel enters the queue at most once.
      map[at] = 1;
      queue.emplace_back(static_cast<uint32_t>(nx), static_cast<uint32_t>(ny));
    };
    visit(int64_t{x} - 1, y);
    visit(int64_t{x} + 1, y);
    visit(x, int64_t{y} - 1);
    visit(x, int64_t{y} + 1);
  }
  return {std::move(map), reached};
}

// The mean colour of the pixels outside the patch within the first search radius that has any.
std::optional<RgbColor> local_color(const Rgb8Image& image, const std::vector<uint8_t>& patch, uint32_t px,
                                    uint32_t py) {
  for (int64_t s = 1; s <= kLocalSearchRadius; ++s) {
    ColorSum sum;
    for (int64_t dy = -s; dy <= s; ++dy) {
      for (int64_t dx = -s; dx <= s; ++dx) {
        // Keeps a disc rather than a square: at s = 1 a diagonal neighbour (1 + 1 > 1) is left
        // out, at s = 2 it counts (2 <= 4).
        if (dx * dx + dy * dy > s * s) continue;
        const int64_t x = int64_t{px} + dx;
        const int64_t y = int64_t{py} + dy;
        if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
        if (patch[static_cast<size_t>(y) * image.width + static_cast<size_t>(x)] != 0) continue;
        sum.add(pixel_at(image, static_cast<size_t>(x), static_cast<size_t>(y)));
      }
    }
    // Smaller discs held no outside pixel, so this mean covers just the ones first reached at this
    // radius.
    if (sum.count() > 0) return sum.mean();
  }
  return std::nullopt;
}

PixelBox patch_bounds(const std::vector<uint8_t>& patch, uint32_t width, const PixelBox& within, size_t& count) {
  // Starts inverted so that the first patch pixel sets all four sides. With no patch pixel the box
  // stays meaningless, so `count` has to be checked before it is used.
  PixelBox box{within.x1, within.y1, 0, 0};
  count = 0;
  for (uint32_t y = within.y0; y <= within.y1; ++y) {
    for (uint32_t x = within.x0; x <= within.x1; ++x) {
      if (patch[size_t{y} * width + x] == 0) continue;
      ++count;
      box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x), std::max(box.y1, y)};
    }
  }
  return box;
}

// Blends each patch pixel between the local outside colour at the border and `target` deeper in,
// and returns how many pixels were written. `box` must enclose the patch.
size_t repaint_patch(Rgb8Image& image, const std::vector<uint8_t>& patch, const PixelBox& box, const RgbColor& target) {
  const std::vector<uint16_t> distance = boundary_distance_map(patch, image.width, image.height, box);
  const Rgb8Image source = image;  // colours are read from outside the patch only, as blended
  size_t repainted = 0;
  for (uint32_t y = box.y0; y <= box.y1; ++y) {
    for (uint32_t x = box.x0; x <= box.x1; ++x) {
      const size_t at = size_t{y} * image.width + x;
      if (patch[at] == 0 || distance[at] == kOutsidePatch) continue;
      const float t = std::min(static_cast<float>(distance[at]) / kTransitionSteps, 1.0f);
      // Smoothstep, flat at both ends so the blend shows no visible edge. Distance 0 gives w = 0
      // (all local colour), 3 gives 0.09 × 2.4 = 0.216, 5 gives 0.5, and 10 or more gives 1 (all
      // target).
      const float w = std::min(std::max(t * t * (3.0f - 2.0f * t), 0.0f), 1.0f);
      // From the transition's end the local colour has no weight: skip its search.
      const RgbColor local = w >= 1.0f ? target : local_color(source, patch, x, y).value_or(target);
      for (size_t c = 0; c < 3; ++c) {
        image.pixels[at * 3 + c] = rounded_channel(w * target[c] + (1.0f - w) * local[c]);
      }
      ++repainted;
    }
  }
  return repainted;
}

}  // namespace

// Tests each outside pixel of the box by scanning a window around it for a region pixel, stopping
// at the first hit. `region` and `image` are addressed with the same coordinates, so they must
// describe the same photo.
std::optional<RgbColor> ring_mean_color(const Rgb8Image& image, const std::vector<uint8_t>& region,
                                        uint32_t region_width, const PixelBox& box) {
  constexpr int64_t r = kRingRadius;
  ColorSum sum;
  for (uint32_t qy = box.y0; qy <= box.y1; ++qy) {
    for (uint32_t qx = box.x0; qx <= box.x1; ++qx) {
      if (region[size_t{qy} * region_width + qx] != 0) continue;
      bool near = false;
      const int64_t y_from = std::max<int64_t>(box.y0, int64_t{qy} - r);
      const int64_t y_to = std::min<int64_t>(box.y1, int64_t{qy} + r);
      const int64_t x_from = std::max<int64_t>(box.x0, int64_t{qx} - r);
      const int64_t x_to = std::min<int64_t>(box.x1, int64_t{qx} + r);
      for (int64_t ry = y_from; ry <= y_to && !near; ++ry) {
        for (int64_t rx = x_from; rx <= x_to && !near; ++rx) {
          const int64_t dx = rx - qx;
          const int64_t dy = ry - qy;
          // The window is square but the test is round: offsets (8, 8) give 128 <= 144 and count,
          // (9, 8) give 145 and do not.
          near = dx * dx + dy * dy <= r * r && region[static_cast<size_t>(ry) * region_width + static_cast<size_t>(rx)] != 0;
        }
      }
      if (near) sum.add(pixel_at(image, qx, qy));
    }
  }
  if (sum.count() < kFewestMeanSamples) return std::nullopt;
  return sum.mean();
}

// Breadth-first search started from the whole border at once, so the first value a pixel receives
// is already its shortest distance.
std::vector<uint16_t> boundary_distance_map(const std::vector<uint8_t>& region, uint32_t width, uint32_t height,
                                            const PixelBox& box) {
  // The outside marker is also the largest uint16_t, so an unvisited pixel accepts any smaller
  // step count.
  std::vector<uint16_t> distance(size_t{width} * height, kOutsidePatch);
  std::deque<std::pair<uint32_t, uint32_t>> queue;
  auto in_region = [&](int64_t x, int64_t y) {
    return x >= 0 && y >= 0 && x < width && y < height &&
           region[static_cast<size_t>(y) * width + static_cast<size_t>(x)] != 0;
  };
  for (uint32_t y = box.y0; y <= box.y1; ++y) {
    for (uint32_t x = box.x0; x <= box.x1; ++x) {
      if (!in_region(x, y)) continue;
      // Neighbours are looked up in the whole region, not just the box: a region pixel at the box
      // edge is no border if the region continues beyond it.
      const bool border = !in_region(int64_t{x} - 1, y) || !in_region(int64_t{x} + 1, y) ||
                          !in_region(x, int64_t{y} - 1) || !in_region(x, int64_t{y} + 1);
      if (!border) continue;
      distance[size_t{y} * width + x] = 0;
      queue.emplace_back(x, y);
    }
  }
  while (!queue.empty()) {
    const auto [x, y] = queue.front();
    queue.pop_front();
    const uint16_t here = distance[size_t{y} * width + x];
    // Prevents a wrap to 0. From 65534 the next value is 65535, which the comparison in `visit`
    // turns away, so the search ends there.
    const uint16_t next = here == kOutsidePatch ? kOutsidePatch : static_cast<uint16_t>(here + 1);
    auto visit = [&](int64_t nx, int64_t ny) {
      if (nx < box.x0 || ny < box.y0 || nx > box.x1 || ny > box.y1 || !in_region(nx, ny)) return;
      uint16_t& value = distance[static_cast<size_t>(ny) * width + static_cast<size_t>(nx)];
      if (next >= value) return;
      value = next;
      queue.emplace_back(static_cast<uint32_t>(nx), static_cast<uint32_t>(ny));
    };
    visit(int64_t{x} - 1, y);
    visit(int64_t{x} + 1, y);
    visit(x, int64_t{y} - 1);
    visit(x, int64_t{y} + 1);
  }
  return distance;
}

void smooth_corner_color_difference(Rgb8Image& image, const std::vector<uint8_t>& dilated_mask) {
  const uint32_t width = image.width;
  const uint32_t height = image.height;
  // The size tests must come first, since an empty photo has no mask entry to read. The last one
  // also meets the flood's demand that the origin be a member.
  if (width == 0 || height == 0 || dilated_mask[0] < kMaskSet) return;
  const PixelBox photo{0, 0, width - 1, height - 1};
  auto [component, reach] = flood_from_origin(width, height, photo, [&](uint32_t x, uint32_t y) {
    return dilated_mask[size_t{y} * width + x] >= kMaskSet;
  });
  const PixelBox component_box{0, 0, reach.x1, reach.y1};
  ColorSum mean_sum;
  for (uint32_t y = 0; y <= reach.y1; ++y) {
    for (uint32_t x = 0; x <= reach.x1; ++x) {
      // The 20 × 20 corner is left out so that the suspected patch does not pull the mean towards
      // itself: (19, 19) is skipped, (20, 0) counts. A component lying wholly inside the square
      // yields no samples and ends the work below.
      if (component[size_t{y} * width + x] == 0 || (x < kCornerSquare && y < kCornerSquare)) continue;
      mean_sum.add(pixel_at(image, x, y));
    }
  }
  if (mean_sum.count() < kFewestMeanSamples) return;
  const RgbColor mean = mean_sum.mean();
  // Also establishes that the origin belongs to the second flood, which marks it untested.
  if (!differs(pixel_at(image, 0, 0), mean)) return;
  // Confined to the component, so off-colour pixels of the untouched photo next to the mask are
  // never taken into the patch.
  auto [patch, patch_reach] = flood_from_origin(width, height, component_box, [&](uint32_t x, uint32_t y) {
    return component[size_t{y} * width + x] != 0 && differs(pixel_at(image, x, y), mean);
  });
  size_t count = 0;
  const PixelBox box = patch_bounds(patch, width, component_box, count);
  if (count < kSmallestPatch) return;
  // Widens the box by the ring radius within the photo, testing before the unsigned subtraction. A
  // patch ending at x = 40 in a photo 1000 wide gives a ring box ending at 52.
  const PixelBox ring{box.x0 >= kRingRadius ? box.x0 - kRingRadius : 0, box.y0 >= kRingRadius ? box.y0 - kRingRadius : 0,
                      std::min(box.x1 + kRingRadius, width - 1), std::min(box.y1 + kRingRadius, height - 1)};
  // The ring may include pixels outside the mask; with too few of them the component's mean stands
  // in.
  const RgbColor target = ring_mean_color(image, patch, width, ring).value_or(mean);
  const size_t repainted = repaint_patch(image, patch, box, target);
  if (repainted > 0) {
    log_info(kInpaintLog, "抹平色差 bbox {}x{}@({},{})：{} 像素（羽化 {}）", box.x1 - box.x0 + 1, box.y1 - box.y0 + 1, box.x0,
             box.y0, repainted, static_cast<int>(kTransitionSteps));
  }
}

}  // namespace engine
