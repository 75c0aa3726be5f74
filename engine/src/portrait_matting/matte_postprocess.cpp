/*
 * Cleans the edges of a matted cut-out in three stages: it shrinks the alpha, re-estimates the
 * foreground colours so that less of the old background shows through, and lends half-transparent
 * pixels some colour from a more opaque neighbour. postprocess_matte fixes that order, so the two
 * colour stages work from the shrunken alpha and leave it unchanged. The colour estimate rests on
 * box means built from running sums, whose cost per pixel does not grow with the window. Loops are
 * split into rows or column strips that write separate pixels, and a stage reading neighbours
 * takes them from data that is not being modified.
 */
#include "portrait_matting/matte_postprocess.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include <tbb/parallel_for.h>

#include "portrait_matting/matting_log.h"
#include "image/grid_parallel.h"
#include "runtime/huge_pages.h"
#include "runtime/logging.h"

namespace engine {
namespace {

constexpr float kFusionEpsilon = 1e-5f;
constexpr uint32_t kMaxErosionPasses = 25;

uint8_t rounded_byte(double value) { return static_cast<uint8_t>(std::min(std::max(std::round(value), 0.0), 255.0)); }

// Indexes past either end repeat the border value, so a window always holds k samples. The size
// must be at least 1, since 0 would turn into index -1.
size_t clamped_index(int64_t index, uint32_t size) {
  return static_cast<size_t>(std::min<int64_t>(std::max<int64_t>(index, 0), int64_t{size} - 1));
}

// Running-sum means of N rows `in` of `size` values each into `out`; the clamping is needed only near the
// ends. The rows' sums are independent chains, run side by side.
template <size_t N>
void box_lines(const std::array<const float*, N>& in, const std::array<float*, N>& out, uint32_t size, uint32_t k,
               int32_t offset) {
  // Sums are kept in double because thousands of additions and subtractions run along one line,
  // and float rounding errors would build up towards its end.
  std::array<double, N> sums{};
  for (size_t n = 0; n < N; ++n) {
    for (int64_t j = offset; j < int64_t{offset} + k; ++j) sums[n] += in[n][clamped_index(j, size)];
  }
  const double scale = 1.0 / k;
  // Positions p whose leaving index p + offset ≥ 0 and entering index p + offset + k < size.
  const int64_t first = std::max<int64_t>(0, -int64_t{offset});
  // With size 100, k 6 and offset -2, first is 2 and last is 96: position 95 takes in index 99,
  // while 96 would need index 100 and has to clamp. When the window is wider than the line, last
  // falls below first and the middle loop does not run.
  const int64_t last = std::min<int64_t>(size, int64_t{size} - offset - k);
  int64_t p = 0;
  auto step = [&](int64_t at, size_t enter, size_t leave) {
    for (size_t n = 0; n < N; ++n) {
      // The mean is stored before the sum slides on to the next position. Input and output must
      // not overlap, because samples behind the current position are still needed when they leave
      // the window.
      out[n][at] = static_cast<float>(sums[n] * scale);
      sums[n] += double{in[n][enter]} - in[n][leave];
    }
  };
  for (; p < std::min<int64_t>(first, size); ++p) step(p, clamped_index(p + offset + k, size), clamped_index(p + offset, size));
  for (; p < last; ++p) step(p, static_cast<size_t>(p + offset + k), static_cast<size_t>(p + offset));
  for (; p < size; ++p) step(p, clamped_index(p + offset + k, size), clamped_index(p + offset, size));
}

// The vertical pass over whole rows at once, so each step reads and writes contiguous memory: for every row y
// and strip [x0, x1), emit(y, x0, x1, means) with the window means of each input in `means`.
template <size_t N, class Emit>
void box_columns(const std::array<const float*, N>& inputs, uint32_t width, uint32_t height, uint32_t k,
                 int32_t offset, Emit&& emit) {
  constexpr uint32_t kStrip = 256;
  // Strips run in parallel with their own sums, so emit is called concurrently, possibly for the
  // same y, and must write only columns x0 to x1. A width of 1000 gives four strips, the last
  // covering 768 to 999.
  tbb::parallel_for(uint32_t{0}, (width + kStrip - 1) / kStrip, [&](uint32_t strip) {
    const uint32_t x0 = strip * kStrip;
    const uint32_t x1 = std::min(width, x0 + kStrip);
    std::array<std::array<double, kStrip>, N> sums{};
    std::array<std::array<float, kStrip>, N> means;
    std::array<const float*, N> mean_rows;
    for (size_t n = 0; n < N; ++n) mean_rows[n] = means[n].data();
    auto row = [&](size_t n, int64_t y) { return inputs[n] + clamped_index(y, height) * width; };
    for (size_t n = 0; n < N; ++n) {
      for (int64_t j = offset; j < int64_t{offset} + k; ++j) {
        const float* r = row(n, j);
        for (uint32_t x = x0; x < x1; ++x) sums[n][x - x0] += r[x];
      }
    }
    const double scale = 1.0 / k;
    for (uint32_t y = 0; y < height; ++y) {
      for (size_t n = 0; n < N; ++n) {
        const float* enter = row(n, int64_t{y} + offset + k);
        const float* leave = row(n, int64_t{y} + offset);
        // The means are indexed from the strip's start, so column x is found at x - x0, in emit as
        // well.
        for (uint32_t x = x0; x < x1; ++x) {
          means[n][x - x0] = static_cast<float>(sums[n][x - x0] * scale);
          sums[n][x - x0] += double{enter[x]} - leave[x];
        }
      }
      emit(y, x0, x1, mean_rows);
    }
  });
}

// A colour sample in 0..1.
float channel_value(const Rgba8Image& image, size_t pixel, size_t channel) { return image.pixels[pixel * 4 + channel] / 255.0f; }

FloatPlane plane_like(const FloatPlane& shape) {
  return FloatPlane{shape.width, shape.height, zeroed_vector<float>(shape.values.size())};
}

// The mean over the k-square window of `in` into `out`, through `scratch` (all width × height).
void box_blur(const float* in, float* scratch, float* out, uint32_t width, uint32_t height, uint32_t k) {
  // Both passes use the same offset, so the window is placed alike across and down. The row pass
  // must finish before the columns are read.
  const int32_t offset = box_window_offset(k);
  grid_for_each_row(height, [&](uint32_t y) {
    const size_t row = size_t{y} * width;
    box_lines<1>({in + row}, {scratch + row}, width, k, offset);
  });
  const std::array<const float*, 1> rows = {scratch};
  box_columns(rows, width, height, k, offset,
              [&](uint32_t y, uint32_t x0, uint32_t x1, const std::array<const float*, 1>& means) {
                std::copy(means[0], means[0] + (x1 - x0), out + size_t{y} * width + x0);
              });
}

// The planes of the blur fusion, in one buffer left unwritten: each plane is written whole before it is read,
// by loops that spread over the pool, so the faults of fresh huge pages are spread too.
class FusionPlanes {
 public:
  FusionPlanes(uint32_t plane_width, uint32_t plane_height)
      : width(plane_width), height(plane_height), size_(size_t{plane_width} * plane_height),
        values_(advised_scratch<float>(size_ * 7)) {}
  float* plane(size_t index) const { return values_.get() + index * size_; }
  float* alpha() const { return plane(0); }
  float* wide_alpha() const { return plane(1); }
  float* fine_alpha() const { return plane(2); }
  float* fg() const { return plane(3); }
  float* bg() const { return plane(4); }
  float* row_mean_fg() const { return plane(5); }  // the row means of F·α, and the blur's scratch
  float* row_mean_bg() const { return plane(6); }
  uint32_t width, height;

 private:
  // Must stay declared before values_: members are initialised in declaration order, and the
  // allocation reads this size.
  size_t size_;
  std::unique_ptr<float[]> values_;
};

// One blur-fusion pass of one channel at window r: fg becomes F′ from the local means of F·α and B·(1 − α),
// bg becomes the mean background. The products are formed row by row as the horizontal pass reads them, and
// the vertical pass writes F′ and B straight from its means.
void blur_fusion_pass(const Rgba8Image& image, size_t channel, const FusionPlanes& planes, const float* blurred_alpha,
                      uint32_t r) {
  const size_t w = planes.width;
  const int32_t offset = box_window_offset(r);
  const float* alpha = planes.alpha();
  float* fg = planes.fg();
  float* bg = planes.bg();
  // Weighting by alpha lets opaque pixels dominate the foreground mean and transparent ones the
  // background mean. The row means go to separate planes, which is why the vertical pass can
  // overwrite fg and bg directly.
  grid_for_each_row_run(planes.height, 4, [&](size_t first, size_t last) {
    std::vector<float> weighted_fg(w);
    std::vector<float> weighted_bg(w);
    for (size_t y = first; y < last; ++y) {
      const size_t row = y * w;
      for (size_t x = 0; x < w; ++x) {
        weighted_fg[x] = fg[row + x] * alpha[row + x];
        weighted_bg[x] = bg[row + x] * (1.0f - alpha[row + x]);
      }
      box_lines<2>({weighted_fg.data(), weighted_bg.data()}, {planes.row_mean_fg() + row, planes.row_mean_bg() + row},
                   planes.width, r, offset);
    }
  });
  const std::array<const float*, 2> row_means = {planes.row_mean_fg(), planes.row_mean_bg()};
  box_columns(row_means, planes.width, planes.height, r, offset,
              [&](uint32_t y, uint32_t x0, uint32_t x1, const std::array<const float*, 2>& means) {
                for (uint32_t x = x0; x < x1; ++x) {
                  const size_t i = y * w + x;
                  const float a = alpha[i];
                  const float ba = blurred_alpha[i];
                  // The epsilon keeps the division finite where the window holds no foreground,
                  // and in the next line where it holds no background.
                  const float f = means[0][x - x0] / (ba + kFusionEpsilon);
                  const float b = means[1][x - x0] / ((1.0f - ba) + kFusionEpsilon);
                  const float colour = channel_value(image, i, channel);
                  // The local mean f is corrected by what the blend a·f + (1 - a)·b fails to
                  // explain of the source colour. With a 0.5, colour 0.6, f 0.9 and b 0.1 the
                  // blend gives 0.5, so the result is 0.9 + 0.5 · 0.1 = 0.95. At a = 1 the source
                  // colour comes back, and at a = 0 the result is f.
                  fg[i] = std::min(std::max(f + a * (colour - a * f - (1.0f - a) * b), 0.0f), 1.0f);
                  bg[i] = b;
                }
              });
}

int64_t alpha_at(const Rgba8Image& image, int64_t x, int64_t y) {
  return image.pixels[(static_cast<size_t>(y) * image.width + static_cast<size_t>(x)) * 4 + 3];
}

// The alpha's minimum over the (2·radius + 1)-square window inside the image, as a plane: the rows' minima
// first, then the columns' minima of those.
std::vector<uint8_t> alpha_min_square(const Rgba8Image& image, uint32_t radius) {
  const uint32_t w = image.width;
  const uint32_t h = image.height;
  auto window = [radius](uint32_t at, uint32_t size) {
    // Subtracting min(at, radius) avoids unsigned wrap-around: at 1 with radius 3 starts at 0. The
    // far end is inclusive and stops at size - 1.
    return std::pair<uint32_t, uint32_t>{at - std::min(at, radius), std::min(size - 1, at + radius)};
  };
  std::vector<uint8_t> across = zeroed_vector<uint8_t>(size_t{w} * h);
  grid_for_each_row(h, [&](uint32_t y) {
    const uint8_t* row = image.pixels.data() + size_t{y} * w * 4 + 3;
    for (uint32_t x = 0; x < w; ++x) {
      const auto [from, to] = window(x, w);
      uint8_t m = row[size_t{from} * 4];
      for (uint32_t j = from + 1; j <= to; ++j) m = std::min(m, row[size_t{j} * 4]);
      across[size_t{y} * w + x] = m;
    }
  });
  // A second plane is needed because neighbouring rows still read the row minima; storing the
  // result in place would spread the erosion too far.
  std::vector<uint8_t> eroded = zeroed_vector<uint8_t>(size_t{w} * h);
  grid_for_each_row(h, [&](uint32_t y) {
    const auto [from, to] = window(y, h);
    uint8_t* m = eroded.data() + size_t{y} * w;
    std::copy_n(across.data() + size_t{from} * w, w, m);
    for (uint32_t j = from + 1; j <= to; ++j) {
      const uint8_t* row = across.data() + size_t{j} * w;
      for (uint32_t x = 0; x < w; ++x) m[x] = std::min(m[x], row[x]);
    }
  });
  return eroded;
}

}  // namespace

// An even window cannot be centred and reaches one further right and down: k 6 covers -2 to +3 and
// k 90 covers -44 to +45, while k 5 covers -2 to +2.
int32_t box_window_offset(uint32_t k) {
  const auto half = static_cast<int32_t>(k / 2);
  return k % 2 == 0 ? -half + 1 : -half;
}

// scratch and out must already hold as many values as plane. An empty plane or k 0 leaves out as
// it was, so box_blur_channel with k 0 returns its fresh plane, not a copy of the input.
void box_blur_into(const FloatPlane& plane, uint32_t k, std::vector<float>& scratch, FloatPlane& out) {
  if (plane.values.empty() || k == 0) return;
  box_blur(plane.values.data(), scratch.data(), out.values.data(), plane.width, plane.height, k);
}

FloatPlane box_blur_channel(const FloatPlane& plane, uint32_t k) {
  FloatPlane out = plane_like(plane);
  std::vector<float> scratch(plane.values.size());
  box_blur_into(plane, k, scratch, out);
  return out;
}

ErosionPlan erosion_plan(std::optional<float> edge_adjust, uint32_t width, uint32_t height) {
  // A missing adjustment counts as 0 and gives an empty plan. Anything above the small threshold
  // yields at least one pass.
  const double s = std::min(std::max(static_cast<double>(edge_adjust.value_or(0.0f)), 0.0), 1.0);
  if (s <= 1e-6) return {};
  // The strongest erosion follows the shorter side, from 2 up to 25 pixels. For a side of 1000 z
  // is 5, so an adjustment of 0.375 gives n = 0.375 · 4 + 1 = 2.5: two full passes and a fraction
  // of 0.5.
  const double z = std::min(std::max(std::min(width, height) * 0.005, 2.0), 25.0);
  const double n = std::min(std::max(s * (z - 1.0) + 1.0, 1.0), 25.0);
  const auto passes = static_cast<uint32_t>(std::floor(n));
  const double fraction = n - passes;
  if (passes >= kMaxErosionPasses || fraction <= 0.0001) return {passes, 0};
  return {passes, fraction};
}

void erode_alpha_once(Rgba8Image& image) { erode_alpha_square(image, 1); }

void erode_alpha_square(Rgba8Image& image, uint32_t radius) {
  if (radius == 0 || image.empty()) return;
  // One minimum over the large square equals radius rounds of a 3x3 minimum. The plane is complete
  // before any alpha is overwritten, so no pixel sees an already eroded neighbour.
  const std::vector<uint8_t> eroded = alpha_min_square(image, radius);
  grid_for_each_row(image.height, [&](uint32_t y) {
    for (size_t i = size_t{y} * image.width; i < size_t{y + 1} * image.width; ++i) image.pixels[i * 4 + 3] = eroded[i];
  });
}

Rgba8Image erode_alpha(Rgba8Image image, std::optional<float> edge_adjust) {
  const StageMs step;
  const ErosionPlan plan = erosion_plan(edge_adjust, image.width, image.height);
  erode_alpha_square(image, plan.passes);
  if (plan.fraction > 0 && !image.empty()) {
    // This starts from the alpha already eroded by the whole passes, so it stands for one pass
    // more. Blending by the fraction makes the strength vary smoothly: alpha 200, eroded to 100 at
    // 0.5, becomes 150.
    const std::vector<uint8_t> further = alpha_min_square(image, 1);
    grid_for_each_row(image.height, [&](uint32_t y) {
      for (size_t i = size_t{y} * image.width; i < size_t{y + 1} * image.width; ++i) {
        const double mixed = plan.fraction * further[i] + (1.0 - plan.fraction) * image.pixels[i * 4 + 3];
        image.pixels[i * 4 + 3] = static_cast<uint8_t>(std::min(std::round(mixed), 255.0));
      }
    });
  }
  log_info(kMattingServiceLog, "{} postprocess erode_alpha: {}ms {}x{}", kMattingTag, step.count(), image.width,
           image.height);
  return image;
}

Rgba8Image refine_fg(Rgba8Image image) {
  if (image.empty()) return image;
  const StageMs step;
  const size_t w = image.width;
  const FusionPlanes planes(image.width, image.height);
  float* alpha = planes.alpha();
  float* fg = planes.fg();
  float* bg = planes.bg();
  grid_for_each_row(image.height, [&](uint32_t y) {
    for (size_t i = y * w; i < (y + 1) * w; ++i) alpha[i] = image.pixels[i * 4 + 3] / 255.0f;
  });
  // The alpha means are the same for the three colours, so they are computed once. Both blurs
  // borrow the row_mean_fg plane as scratch, which is free until the fusion passes start.
  box_blur(alpha, planes.row_mean_fg(), planes.wide_alpha(), image.width, image.height, 90);
  box_blur(alpha, planes.row_mean_fg(), planes.fine_alpha(), image.width, image.height, 6);
  for (size_t c = 0; c < 3; ++c) {
    grid_for_each_row(image.height, [&](uint32_t y) {
      // Both estimates begin as the source colour; the weighting in the passes is what pulls them
      // apart.
      for (size_t i = y * w; i < (y + 1) * w; ++i) fg[i] = bg[i] = channel_value(image, i, c);
    });
    // The wide pass goes first to bring in colour from far inside the person or the background,
    // and the narrow one then refines those estimates locally. Each is paired with the alpha
    // blurred at its own window.
    blur_fusion_pass(image, c, planes, planes.wide_alpha(), 90);
    blur_fusion_pass(image, c, planes, planes.fine_alpha(), 6);
    grid_for_each_row(image.height, [&](uint32_t y) {
      // Written back only after both passes, because each compares its estimate with the source
      // colour still in the image.
      for (size_t i = y * w; i < (y + 1) * w; ++i) image.pixels[i * 4 + c] = rounded_byte(fg[i] * 255.0);
    });
  }
  log_info(kMattingServiceLog, "{} postprocess refine_fg(r=90): {}ms {}x{}", kMattingTag, step.count(), image.width,
           image.height);
  return image;
}

Rgba8Image hair_bleed(const Rgba8Image& image) {
  // Colours are read from the input and written to this copy, so a blended pixel does not feed its
  // neighbours and the result does not depend on the order of rows.
  Rgba8Image out = image;
  if (image.empty()) return out;
  const StageMs step;
  const int64_t w = image.width;
  const int64_t h = image.height;
  grid_for_each_row(image.height, [&](uint32_t row) {
    const int64_t y = row;
    for (int64_t x = 0; x < w; ++x) {
      const int64_t own = alpha_at(image, x, y);
      // Only alphas 16 to 239 pass. Nearly transparent and nearly opaque pixels keep their colour.
      if (own / 255.0 <= 0.06 || own / 255.0 >= 0.94) continue;
      int64_t best = -1;
      int64_t best_x = 0;
      int64_t best_y = 0;
      for (int64_t ny = y - 2; ny <= y + 2; ++ny) {
        for (int64_t nx = x - 2; nx <= x + 2; ++nx) {
          if ((nx == x && ny == y) || nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
          const int64_t a = alpha_at(image, nx, ny);
          // The strict comparison keeps the first of equally opaque neighbours, scanning the 5x5
          // window from the top left.
          if (a > best) {
            best = a;
            best_x = nx;
            best_y = ny;
          }
        }
      }
      if (best <= own) continue;
      // The pull grows with the alpha difference: own 100 beside 255 gives 155 / 255 · 0.38 ≈
      // 0.23, which moves a colour of 60 towards 200 as far as 92.
      const double weight = std::min(static_cast<double>(best - own) / 255.0 * 0.38, 0.38);
      const size_t at = (static_cast<size_t>(y) * image.width + static_cast<size_t>(x)) * 4;
      const size_t from = (static_cast<size_t>(best_y) * image.width + static_cast<size_t>(best_x)) * 4;
      for (size_t c = 0; c < 3; ++c) {
        out.pixels[at + c] = rounded_byte((1.0 - weight) * image.pixels[at + c] + weight * image.pixels[from + c]);
      }
    }
  });
  log_info(kMattingServiceLog, "{} postprocess hair_bleed: {}ms {}x{}", kMattingTag, step.count(), image.width,
           image.height);
  return out;
}

Rgba8Image postprocess_matte(Rgba8Image cutout, std::optional<float> edge_adjust) {
  const StageMs total;
  // Without an edge adjustment the first stage leaves the alpha as it is, but the two colour
  // stages still run.
  Rgba8Image result = hair_bleed(refine_fg(erode_alpha(std::move(cutout), edge_adjust)));
  log_info(kMattingServiceLog, "{} postprocess 合计: {}ms {}x{}", kMattingTag, total.count(), result.width,
           result.height);
  return result;
}

}  // namespace engine
