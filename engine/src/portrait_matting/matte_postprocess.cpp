#include "portrait_matting/matte_postprocess.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <tbb/parallel_for.h>

#include "portrait_matting/matting_log.h"
#include "image/grid_parallel.h"
#include "runtime/logging.h"

namespace engine {
namespace {

constexpr float kFusionEpsilon = 1e-5f;
constexpr uint32_t kMaxErosionPasses = 25;

uint8_t rounded_byte(double value) { return static_cast<uint8_t>(std::min(std::max(std::round(value), 0.0), 255.0)); }

size_t clamped_index(int64_t index, uint32_t size) {
  return static_cast<size_t>(std::min<int64_t>(std::max<int64_t>(index, 0), int64_t{size} - 1));
}

// Running-sum means of one row `in` of `size` values into `out`; the clamping is needed only near the ends.
void box_line(const float* in, float* out, uint32_t size, uint32_t k, int32_t offset) {
  double sum = 0;
  for (int64_t j = offset; j < int64_t{offset} + k; ++j) sum += in[clamped_index(j, size)];
  const double scale = 1.0 / k;
  // Positions p whose leaving index p + offset ≥ 0 and entering index p + offset + k < size.
  const int64_t first = std::max<int64_t>(0, -int64_t{offset});
  const int64_t last = std::min<int64_t>(size, int64_t{size} - offset - k);
  int64_t p = 0;
  auto step = [&](int64_t at, double enter, double leave) {
    out[at] = static_cast<float>(sum * scale);
    sum += enter - leave;
  };
  for (; p < std::min<int64_t>(first, size); ++p) {
    step(p, in[clamped_index(p + offset + k, size)], in[clamped_index(p + offset, size)]);
  }
  for (; p < last; ++p) step(p, in[p + offset + k], in[p + offset]);
  for (; p < size; ++p) step(p, in[clamped_index(p + offset + k, size)], in[clamped_index(p + offset, size)]);
}


// The vertical pass over whole rows at once, so each step reads and writes contiguous memory.
void box_columns(const std::vector<float>& in, std::vector<float>& out, uint32_t width, uint32_t height, uint32_t k,
                 int32_t offset) {
  constexpr uint32_t kStrip = 256;
  tbb::parallel_for(uint32_t{0}, (width + kStrip - 1) / kStrip, [&](uint32_t strip) {
    const uint32_t x0 = strip * kStrip;
    const uint32_t x1 = std::min(width, x0 + kStrip);
    std::array<double, kStrip> sums{};
    auto row = [&](int64_t y) { return in.data() + clamped_index(y, height) * width; };
    for (int64_t j = offset; j < int64_t{offset} + k; ++j) {
      const float* r = row(j);
      for (uint32_t x = x0; x < x1; ++x) sums[x - x0] += r[x];
    }
    const double scale = 1.0 / k;
    for (uint32_t y = 0; y < height; ++y) {
      float* o = out.data() + size_t{y} * width;
      const float* enter = row(int64_t{y} + offset + k);
      const float* leave = row(int64_t{y} + offset);
      for (uint32_t x = x0; x < x1; ++x) {
        o[x] = static_cast<float>(sums[x - x0] * scale);
        sums[x - x0] += double{enter[x]} - leave[x];
      }
    }
  });
}

FloatPlane plane_like(const FloatPlane& shape) {
  return FloatPlane{shape.width, shape.height, std::vector<float>(shape.values.size())};
}

// The planes one blur-fusion pass needs besides its inputs, made once and reused for every channel and both
// passes: fresh 12 MB buffers cost more in page faults than the blur itself.
struct FusionWorkspace {
  explicit FusionWorkspace(const FloatPlane& shape)
      : weighted_fg(plane_like(shape)), weighted_bg(plane_like(shape)), mean_fg(plane_like(shape)),
        mean_bg(plane_like(shape)), scratch(shape.values.size()) {}
  FloatPlane weighted_fg, weighted_bg, mean_fg, mean_bg;
  std::vector<float> scratch;
};

// One blur-fusion pass of one channel at window r: fg becomes F′ from the local means of F·α and B·(1 − α),
// bg becomes the mean background. Channels are independent, so each runs both passes on its own planes.
void blur_fusion_pass(const FloatPlane& image, FloatPlane& fg, FloatPlane& bg, const FloatPlane& alpha,
                      const FloatPlane& blurred_alpha, uint32_t r, FusionWorkspace& ws) {
  const size_t w = alpha.width;
  grid_for_each_row(alpha.height, [&](uint32_t y) {
    for (size_t i = y * w; i < (y + 1) * w; ++i) {
      ws.weighted_fg.values[i] = fg.values[i] * alpha.values[i];
      ws.weighted_bg.values[i] = bg.values[i] * (1.0f - alpha.values[i]);
    }
  });
  box_blur_into(ws.weighted_fg, r, ws.scratch, ws.mean_fg);
  box_blur_into(ws.weighted_bg, r, ws.scratch, ws.mean_bg);
  grid_for_each_row(alpha.height, [&](uint32_t y) {
    for (size_t i = y * w; i < (y + 1) * w; ++i) {
      const float a = alpha.values[i];
      const float ba = blurred_alpha.values[i];
      const float f = ws.mean_fg.values[i] / (ba + kFusionEpsilon);
      const float b = ws.mean_bg.values[i] / ((1.0f - ba) + kFusionEpsilon);
      fg.values[i] = std::min(std::max(f + a * (image.values[i] - a * f - (1.0f - a) * b), 0.0f), 1.0f);
      bg.values[i] = b;
    }
  });
}

int64_t alpha_at(const Rgba8Image& image, int64_t x, int64_t y) {
  return image.pixels[(static_cast<size_t>(y) * image.width + static_cast<size_t>(x)) * 4 + 3];
}

}  // namespace

int32_t box_window_offset(uint32_t k) {
  const auto half = static_cast<int32_t>(k / 2);
  return k % 2 == 0 ? -half + 1 : -half;
}

void box_blur_into(const FloatPlane& plane, uint32_t k, std::vector<float>& scratch, FloatPlane& out) {
  if (plane.values.empty() || k == 0) return;
  const int32_t offset = box_window_offset(k);
  grid_for_each_row(plane.height, [&](uint32_t y) {
    const size_t row = size_t{y} * plane.width;
    box_line(plane.values.data() + row, scratch.data() + row, plane.width, k, offset);
  });
  box_columns(scratch, out.values, plane.width, plane.height, k, offset);
}

FloatPlane box_blur_channel(const FloatPlane& plane, uint32_t k) {
  FloatPlane out = plane_like(plane);
  std::vector<float> scratch(plane.values.size());
  box_blur_into(plane, k, scratch, out);
  return out;
}

ErosionPlan erosion_plan(std::optional<float> edge_adjust, uint32_t width, uint32_t height) {
  const double s = std::min(std::max(static_cast<double>(edge_adjust.value_or(0.0f)), 0.0), 1.0);
  if (s <= 1e-6) return {};
  const double z = std::min(std::max(std::min(width, height) * 0.005, 2.0), 25.0);
  const double n = std::min(std::max(s * (z - 1.0) + 1.0, 1.0), 25.0);
  const auto passes = static_cast<uint32_t>(std::floor(n));
  const double fraction = n - passes;
  if (passes >= kMaxErosionPasses || fraction <= 0.0001) return {passes, 0};
  return {passes, fraction};
}

void erode_alpha_once(Rgba8Image& image) {
  const uint32_t w = image.width;
  const uint32_t h = image.height;
  std::vector<uint8_t> across(size_t{w} * h);
  grid_for_each_row(h, [&](uint32_t y) {
    for (uint32_t x = 0; x < w; ++x) {
      const size_t i = size_t{y} * w + x;
      uint8_t m = image.pixels[i * 4 + 3];
      if (x > 0) m = std::min(m, image.pixels[(i - 1) * 4 + 3]);
      if (x + 1 < w) m = std::min(m, image.pixels[(i + 1) * 4 + 3]);
      across[i] = m;
    }
  });
  grid_for_each_row(h, [&](uint32_t y) {
    for (uint32_t x = 0; x < w; ++x) {
      const size_t i = size_t{y} * w + x;
      uint8_t m = across[i];
      if (y > 0) m = std::min(m, across[i - w]);
      if (y + 1 < h) m = std::min(m, across[i + w]);
      image.pixels[i * 4 + 3] = m;
    }
  });
}

Rgba8Image erode_alpha(Rgba8Image image, std::optional<float> edge_adjust) {
  const StageMs step;
  const ErosionPlan plan = erosion_plan(edge_adjust, image.width, image.height);
  for (uint32_t pass = 0; pass < plan.passes; ++pass) erode_alpha_once(image);
  if (plan.fraction > 0) {
    Rgba8Image further = image;
    erode_alpha_once(further);
    for (size_t i = 3; i < image.pixels.size(); i += 4) {
      const double mixed = plan.fraction * further.pixels[i] + (1.0 - plan.fraction) * image.pixels[i];
      image.pixels[i] = static_cast<uint8_t>(std::min(std::round(mixed), 255.0));
    }
  }
  log_info(kMattingServiceLog, "{} postprocess erode_alpha: {}ms {}x{}", kMattingTag, step.count(), image.width,
           image.height);
  return image;
}

Rgba8Image refine_fg(Rgba8Image image) {
  if (image.empty()) return image;
  const StageMs step;
  const size_t w = image.width;
  FloatPlane alpha{image.width, image.height, std::vector<float>(w * image.height)};
  grid_for_each_row(image.height, [&](uint32_t y) {
    for (size_t i = y * w; i < (y + 1) * w; ++i) alpha.values[i] = image.pixels[i * 4 + 3] / 255.0f;
  });
  FusionWorkspace ws(alpha);
  FloatPlane wide_alpha = plane_like(alpha);
  FloatPlane fine_alpha = plane_like(alpha);
  box_blur_into(alpha, 90, ws.scratch, wide_alpha);
  box_blur_into(alpha, 6, ws.scratch, fine_alpha);
  FloatPlane colour = plane_like(alpha);
  FloatPlane fg = plane_like(alpha);
  FloatPlane bg = plane_like(alpha);
  for (size_t c = 0; c < 3; ++c) {
    grid_for_each_row(image.height, [&](uint32_t y) {
      for (size_t i = y * w; i < (y + 1) * w; ++i) colour.values[i] = image.pixels[i * 4 + c] / 255.0f;
    });
    fg.values = colour.values;
    bg.values = colour.values;
    blur_fusion_pass(colour, fg, bg, alpha, wide_alpha, 90, ws);
    blur_fusion_pass(colour, fg, bg, alpha, fine_alpha, 6, ws);
    grid_for_each_row(image.height, [&](uint32_t y) {
      for (size_t i = y * w; i < (y + 1) * w; ++i) image.pixels[i * 4 + c] = rounded_byte(fg.values[i] * 255.0);
    });
  }
  log_info(kMattingServiceLog, "{} postprocess refine_fg(r=90): {}ms {}x{}", kMattingTag, step.count(), image.width,
           image.height);
  return image;
}

Rgba8Image hair_bleed(const Rgba8Image& image) {
  Rgba8Image out = image;
  if (image.empty()) return out;
  const StageMs step;
  const int64_t w = image.width;
  const int64_t h = image.height;
  grid_for_each_row(image.height, [&](uint32_t row) {
    const int64_t y = row;
    for (int64_t x = 0; x < w; ++x) {
      const int64_t own = alpha_at(image, x, y);
      if (own / 255.0 <= 0.06 || own / 255.0 >= 0.94) continue;
      int64_t best = -1;
      int64_t best_x = 0;
      int64_t best_y = 0;
      for (int64_t ny = y - 2; ny <= y + 2; ++ny) {
        for (int64_t nx = x - 2; nx <= x + 2; ++nx) {
          if ((nx == x && ny == y) || nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
          const int64_t a = alpha_at(image, nx, ny);
          if (a > best) {
            best = a;
            best_x = nx;
            best_y = ny;
          }
        }
      }
      if (best <= own) continue;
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
  Rgba8Image result = hair_bleed(refine_fg(erode_alpha(std::move(cutout), edge_adjust)));
  log_info(kMattingServiceLog, "{} postprocess 合计: {}ms {}x{}", kMattingTag, total.count(), result.width,
           result.height);
  return result;
}

}  // namespace engine
