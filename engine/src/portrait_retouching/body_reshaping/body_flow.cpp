/*
 * Builds a displacement field, two floats per pixel, from two sources: the model's flow, resampled
 * from 256 × 256 and faded into the image around the person crop, and Gaussian pushes placed along
 * the limbs and trunk from the pose. gpu_fused_body_flow picks the sources from the sliders and
 * tries the GPU. When a GPU pass fails, the CPU functions compute the same stages: gather,
 * protect, smooth, and for the model flow resample, diffuse and filter.
 */
#include "portrait_retouching/body_reshaping/body_flow.h"

#include <algorithm>
#include <cmath>
#include <expected>
#include <string>

#include "gpu/gpu_context.h"
#include "image/grid_parallel.h"
#include "portrait_retouching/face_reshaping/warp_point.h"
#include "portrait_retouching/gpu/retouch_gpu_operations.h"
#include "portrait_retouching/retouch_log.h"
#include "runtime/logging.h"

namespace engine {
namespace {

WarpPoint body_keypoint(const BodyPose& pose, std::size_t i) { return {pose.keypoints[i].x, pose.keypoints[i].y}; }

// Pairs of centres either side of points on the line, pushing left and right.
void add_horizontal_pairs(std::vector<Center>& centres, WarpPoint origin, WarpPoint step, std::span<const float> fractions,
                          float offset, float sigma, float max_disp) {
  for (float t : fractions) {
    const WarpPoint q = origin + t * step;
    // Each point gives two mirrored centres, offset to either side and pushing away from the line.
    // The push is purely horizontal even when the line is tilted.
    centres.push_back({q.x - offset, q.y, -1.0f, 0.0f, sigma, max_disp, 0.0f, 0.0f});
    centres.push_back({q.x + offset, q.y, 1.0f, 0.0f, sigma, max_disp, 0.0f, 0.0f});
  }
}

void add_neck_centers(std::vector<Center>& centres, const BodyPose& pose, float n) {
  // The negated comparison also turns away a NaN slider, which n <= 0 would let through.
  if (!(n > 0.0f) || !keypoint_usable(pose, 5) || !keypoint_usable(pose, 6) || !keypoint_usable(pose, 0)) return;
  const WarpPoint mid = (body_keypoint(pose, 5) + body_keypoint(pose, 6)) / 2.0f;
  const WarpPoint l = body_keypoint(pose, 0) - mid;
  // Too short a line gives no reliable span to spread the fractions over.
  if (!(length(l) >= 10.0f)) return;
  const float sw = length(body_keypoint(pose, 6) - body_keypoint(pose, 5));
  // All sizes follow the distance between keypoints 5 and 6. At 200 px, sigma is 28.8, the offset
  // 11.5 and the push at slider 1 is 0.05 × 0.18 × 200 = 1.8 px.
  const float sigma = 0.8f * 0.18f * sw;
  static constexpr float kNeckFractions[] = {0.25f, 0.30f, 0.35f, 0.40f, 0.45f, 0.50f, 0.55f, 0.60f};
  add_horizontal_pairs(centres, mid, l, kNeckFractions, 0.4f * sigma, sigma, n * 0.05f * 0.18f * sw);
}

void add_waist_centers(std::vector<Center>& centres, const BodyPose& pose, float w) {
  if (!(w > 0.0f)) return;
  // All four corners are needed, since both the centre line and the mean width use them; one
  // missing keypoint drops the whole waist.
  for (std::size_t i : {5, 6, 11, 12})
    if (!keypoint_usable(pose, i)) return;
  const WarpPoint s = (body_keypoint(pose, 5) + body_keypoint(pose, 6)) / 2.0f;
  const WarpPoint hips = (body_keypoint(pose, 11) + body_keypoint(pose, 12)) / 2.0f;
  // The mean of the widths at the two ends of the line. With 200 and 160 px, e is 180, sigma 45,
  // the offset 36 and the push at slider 1 is 4.32 px.
  const float e = (length(body_keypoint(pose, 12) - body_keypoint(pose, 11)) +
                   length(body_keypoint(pose, 6) - body_keypoint(pose, 5))) /
                  2.0f;
  const float sigma = 0.25f * e;
  static constexpr float kWaistFractions[] = {0.5f, 0.6f, 0.7f, 0.8f, 0.9f};
  add_horizontal_pairs(centres, s, hips - s, kWaistFractions, 0.8f * sigma, sigma, w * 0.024f * e);
}

// A limb from keypoint i to j and its width factor.
struct BodyLimb {
  std::size_t i;
  std::size_t j;
  float width_factor;
};

// Consecutive limbs share a keypoint, as 7 does here, so an unusable shared keypoint removes both
// of them.
constexpr BodyLimb kArmLimbs[] = {{5, 7, 0.5f}, {7, 9, 0.4f}, {6, 8, 0.5f}, {8, 10, 0.4f}};
constexpr BodyLimb kLegLimbs[] = {{11, 13, 0.45f}, {13, 15, 0.35f}, {12, 14, 0.45f}, {14, 16, 0.35f}};

void add_limb_group(std::vector<Center>& centres, const BodyPose& pose, std::span<const BodyLimb> limbs, float slider);

// Adds the centres' pushes to one row.
void gather_row(std::span<const Center> centres, uint32_t width, std::size_t y, float* out) {
  const auto fy = static_cast<float>(y);
  for (const Center& c : centres) {
    // At 2.5 σ the weight is exp(−3.125), about 0.04, so the cut-off leaves only a small step at
    // the rim.
    const float reach = 2.5f * c.sigma;
    const float ddy = fy - c.cy;
    // A row out of reach is skipped before any exponent is computed. A zero sigma also fails this
    // test, which keeps the division by inv below from being 0 / 0.
    if (!(ddy * ddy < reach * reach)) continue;
    const float inv = 2.0f * c.sigma * c.sigma;
    // The column range is clipped to the image. For a centre far off either side, first ends up
    // beyond last and the loop doesn't run.
    const auto first = static_cast<int64_t>(std::max(std::floor(c.cx - reach), 0.0f));
    const auto last = std::min<int64_t>(static_cast<int64_t>(std::ceil(c.cx + reach)), int64_t{width} - 1);
    for (int64_t x = first; x <= last; ++x) {
      const float ddx = static_cast<float>(x) - c.cx;
      const float d2 = ddx * ddx + ddy * ddy;
      if (!(d2 < reach * reach)) continue;
      const float weight = std::exp(-d2 / inv);
      // Pushes add up, so opposite directions from overlapping centres cancel where they are
      // equally strong.
      out[2 * x] += weight * c.max_disp * c.dir_x;
      out[2 * x + 1] += weight * c.max_disp * c.dir_y;
    }
  }
}

void weaken_by_protect(DenseFlow& flow, const FloatGrid& protect) {
  // Only the area shared by mask and flow is touched; if the mask is smaller, pixels beyond it
  // keep their full push.
  const std::size_t rows = std::min<std::size_t>(protect.rows, flow.height);
  const std::size_t cols = std::min<std::size_t>(protect.cols, flow.width);
  grid_for_each_row(rows, [&](std::size_t y) {
    for (std::size_t x = 0; x < cols; ++x) {
      const float m = protect.at(y, x);
      if (!(m > 0.0f)) continue;
      // A mask value of 0.25 keeps 0.75 of the vector, and 1 or more stops it entirely.
      const float keep = std::max(1.0f - m, 0.0f);
      flow.values[(y * flow.width + x) * 2] *= keep;
      flow.values[(y * flow.width + x) * 2 + 1] *= keep;
    }
  });
}

// Must hold before model_flow_for_crop runs: it divides by the padded sizes and indexes the flow
// as 256 × 256 × 2. The crop plus its leading pad has to fit in the padded size, or the sample
// rows and columns would run past 255.
bool precompute_usable(const FbbrPrecompute& p) {
  return p.roi_width > 0 && p.roi_height > 0 && p.paded_roi_w > 0 && p.paded_roi_h > 0 && p.img_w > 0 && p.img_h > 0 &&
         p.flow.size() == std::size_t{kBodyFlowSide} * kBodyFlowSide * 2 &&
         p.roi_width + p.roi_width_pad <= p.paded_roi_w && p.roi_height + p.roi_height_pad <= p.paded_roi_h;
}

// The model's flow resampled to the padded crop, scaled, and cut to the crop: roi_width × roi_height × 2.
std::vector<float> model_flow_for_crop(const FbbrPrecompute& p, float ai) {
  std::vector<float> crop(std::size_t{p.roi_width} * p.roi_height * 2);
  // The model's values are relative to the padded crop, so each axis is scaled by its own size:
  // with a padded width of 500 and ai at 1 the factor is 100, and a value of 0.1 becomes 10 px.
  const float scale_x = static_cast<float>(p.paded_roi_w) * 0.2f * ai;
  const float scale_y = static_cast<float>(p.paded_roi_h) * 0.2f * ai;
  grid_for_each_row(p.roi_height, [&](std::size_t row) {
    // Maps the pixel's centre into the 256 grid, after adding the pad because the model saw the
    // padded crop. With a padded height of 512, padded row 10 gives 10.5 × 0.5 − 0.5 = 4.75: rows
    // 4 and 5, the second weighted 0.75.
    const float sy = std::max((static_cast<float>(row + p.roi_height_pad) + 0.5f) * 256.0f / static_cast<float>(p.paded_roi_h) - 0.5f, 0.0f);
    const auto y0 = static_cast<std::size_t>(sy);
    const std::size_t y1 = std::min<std::size_t>(y0 + 1, 255);
    const float fy = sy - static_cast<float>(y0);
    for (std::size_t col = 0; col < p.roi_width; ++col) {
      const float sx = std::max((static_cast<float>(col + p.roi_width_pad) + 0.5f) * 256.0f / static_cast<float>(p.paded_roi_w) - 0.5f, 0.0f);
      const auto x0 = static_cast<std::size_t>(sx);
      const std::size_t x1 = std::min<std::size_t>(x0 + 1, 255);
      const float fx = sx - static_cast<float>(x0);
      for (std::size_t ch = 0; ch < 2; ++ch) {
        auto at = [&](std::size_t y, std::size_t x) { return p.flow[(y * 256 + x) * 2 + ch]; };
        const float v = (at(y0, x0) * (1.0f - fx) + at(y0, x1) * fx) * (1.0f - fy) + (at(y1, x0) * (1.0f - fx) + at(y1, x1) * fx) * fy;
        crop[(row * p.roi_width + col) * 2 + ch] = v * (ch == 0 ? scale_x : scale_y);
      }
    }
  });
  return crop;
}

// The fade of the ramped margin at position g of a span of n with margins m on either side.
float margin_weight(int64_t g, int64_t n, int64_t m) {
  const float inv = 1.0f / static_cast<float>(m);
  // Both ramps reach zero at the outermost position. With n = 30 and m = 10, g = 5 gives 0.5, 10
  // to 39 give 1, 40 gives 0.9 and 49 gives 0.
  if (g < m) return static_cast<float>(g) * inv;
  if (g >= m + n) return 1.0f - static_cast<float>(g - m - n + 1) * inv;
  return 1.0f;
}

// The crop placed at its position in the image with its ramped margins; outside them zero.
DenseFlow diffuse_crop_into_image(const std::vector<float>& crop, const FbbrPrecompute& p) {
  const int64_t wc = p.roi_width;
  const int64_t hc = p.roi_height;
  // The margin is a third of the crop, but at least 1, because margin_weight divides by it: 300
  // gives 100, and 5 gives 1.
  const int64_t dw = wc / 3 < 2 ? 1 : wc / 3;
  const int64_t dh = hc / 3 < 2 ? 1 : hc / 3;
  DenseFlow out{std::vector<float>(std::size_t{p.img_w} * p.img_h * 2, 0.0f), p.img_w, p.img_h};
  grid_for_each_row(p.img_h, [&](std::size_t y) {
    // Row position counted from the top of the upper margin. With roi_top 200 and dh 100, image
    // row 150 gives g = 50, which is halfway up the ramp.
    const int64_t g = static_cast<int64_t>(y) + dh - int64_t{p.roi_top};
    if (g < 0 || g >= hc + 2 * dh) return;
    const float row_weight = margin_weight(g, hc, dh);
    // Clamping makes the margin repeat the crop's nearest edge row, so the flow fades out from its
    // edge value instead of breaking off. Columns do the same below.
    const int64_t src_row = std::min(std::max<int64_t>(g - dh, 0), hc - 1);
    for (int64_t x = 0; x < int64_t{p.img_w}; ++x) {
      const int64_t k = x + dw - int64_t{p.roi_left};
      if (k < 0 || k >= wc + 2 * dw) continue;
      const float w = std::max(row_weight * margin_weight(k, wc, dw), 0.0f);
      const std::size_t from = static_cast<std::size_t>(src_row * wc + std::min(std::max<int64_t>(k - dw, 0), wc - 1)) * 2;
      out.values[(y * p.img_w + static_cast<std::size_t>(x)) * 2] = crop[from] * w;
      out.values[(y * p.img_w + static_cast<std::size_t>(x)) * 2 + 1] = crop[from + 1] * w;
    }
  });
  return out;
}

}  // namespace

void add_limb_centers(std::vector<Center>& centres, const BodyPose& pose, std::size_t i, std::size_t j, float slider,
                      float width_factor) {
  if (!keypoint_usable(pose, i) || !keypoint_usable(pose, j)) return;
  const WarpPoint d = body_keypoint(pose, j) - body_keypoint(pose, i);
  const float len = length(d);
  // Besides dropping tiny limbs, this keeps the division by len away from zero.
  if (!(len >= 10.0f)) return;
  // The limb direction turned by 90° and brought to length 1, so max_disp alone sets how far a
  // centre pushes.
  const WarpPoint n{-d.y / len, d.x / len};
  // For a 200 px limb with factor 0.5, sigma is 50, the push at slider 1 is 3 px and the centres
  // sit 45 px either side of the axis.
  const float sigma = 0.5f * width_factor * len;
  const float max_disp = slider * 0.03f * width_factor * len;
  const WarpPoint o = 0.45f * width_factor * len * n;
  for (float t : {0.15f, 0.29f, 0.43f, 0.57f, 0.71f, 0.85f}) {
    const WarpPoint q = body_keypoint(pose, i) + t * d;
    centres.push_back({q.x + o.x, q.y + o.y, n.x, n.y, sigma, max_disp, 0.0f, 0.0f});
    centres.push_back({q.x - o.x, q.y - o.y, -n.x, -n.y, sigma, max_disp, 0.0f, 0.0f});
  }
}

namespace {

void add_limb_group(std::vector<Center>& centres, const BodyPose& pose, std::span<const BodyLimb> limbs, float slider) {
  if (!(slider > 0.0f)) return;
  for (const BodyLimb& limb : limbs) add_limb_centers(centres, pose, limb.i, limb.j, slider, limb.width_factor);
}

}  // namespace

std::vector<Center> body_flow_centers(const BodyPose& pose, const BodySlimming& s) {
  std::vector<Center> centres;
  // Enough for the fullest case, 16 + 48 + 10 + 48 = 122 centres, so the list doesn't grow while
  // it is filled.
  centres.reserve(128);
  add_neck_centers(centres, pose, s.neck);
  add_limb_group(centres, pose, kArmLimbs, s.arm);
  add_waist_centers(centres, pose, s.waist);
  add_limb_group(centres, pose, kLegLimbs, s.leg);
  return centres;
}

DenseFlow gather_center_flow(std::span<const Center> centres, uint32_t width, uint32_t height) {
  DenseFlow flow{std::vector<float>(std::size_t{width} * height * 2, 0.0f), width, height};
  if (centres.empty()) return flow;
  // Each call writes only its own row's slice and reads the shared centres, so the rows don't
  // depend on each other.
  grid_for_each_row(height, [&](std::size_t y) { gather_row(centres, width, y, flow.values.data() + y * width * 2); });
  return flow;
}

void smooth_flow_3x3(std::vector<float>& flow, uint32_t width, uint32_t height) {
  // Without an interior there is nothing to smooth, and height - 2 would wrap around for a height
  // below 2.
  if (width < 3 || height < 3) return;
  // Reads come from a copy; working in place would mix already smoothed neighbours into later
  // pixels.
  const std::vector<float> src = flow;
  grid_for_each_row(height - 2, [&](std::size_t r) {
    const std::size_t y = r + 1;
    for (std::size_t x = 1; x + 1 < width; ++x)
      for (std::size_t ch = 0; ch < 2; ++ch) {
        auto at = [&](std::size_t yy, std::size_t xx) { return src[(yy * width + xx) * 2 + ch]; };
        // The weights sum to 16, so a constant field passes through unchanged.
        const float sum = at(y - 1, x - 1) + 2.0f * at(y - 1, x) + at(y - 1, x + 1) + 2.0f * at(y, x - 1) +
                          4.0f * at(y, x) + 2.0f * at(y, x + 1) + at(y + 1, x - 1) + 2.0f * at(y + 1, x) +
                          at(y + 1, x + 1);
        flow[(y * width + x) * 2 + ch] = sum / 16.0f;
      }
  });
}

void filter_flow_by_magnitude(std::vector<float>& flow) {
  grid_for_each_row(flow.size() / 2, [&](std::size_t k) {
    // The tiny offset gives a zero vector a direction, while its length still falls to 0 below. A
    // vector (3, 4) of length 5 keeps its angle and shrinks to length 2, about (1.2, 1.6).
    const float dx = flow[2 * k] + 1e-8f;
    const float dy = flow[2 * k + 1] + 1e-8f;
    const float m = std::max(std::sqrt(dx * dx + dy * dy) - 3.0f, 0.0f);
    const float theta = std::atan2(dy, dx);
    flow[2 * k] = std::cos(theta) * m;
    flow[2 * k + 1] = std::sin(theta) * m;
  });
}

DenseFlow extra_body_flow(const BodyPose& pose, uint32_t width, uint32_t height, const BodySlimming& sliders,
                          const FloatGrid* protect) {
  const std::vector<Center> centres = body_flow_centers(pose, sliders);
  DenseFlow flow = gather_center_flow(centres, width, height);
  if (centres.empty()) return flow;
  // The mask comes before the smoothing, so its edge is softened too; a fully protected pixel
  // beside a moving one can therefore regain a small push.
  if (protect) weaken_by_protect(flow, *protect);
  smooth_flow_3x3(flow.values, width, height);
  return flow;
}

std::optional<DenseFlow> fused_body_flow_cpu(const FbbrPrecompute& p, const BodyPose& pose, float ai,
                                             const BodySlimming& sliders, const FloatGrid* protect) {
  if (!precompute_usable(p)) return std::nullopt;
  DenseFlow flow = diffuse_crop_into_image(model_flow_for_crop(p, ai), p);
  // Filtering comes before the centre pushes are added. Those are often only a few pixels long,
  // and the 3 px cut would erase much of them.
  filter_flow_by_magnitude(flow.values);
  if (!sliders.any()) return flow;
  // This still tries the GPU for the centre flow, which has its own fallback. The protect mask
  // goes to this part alone; the model's flow is added unweakened.
  const DenseFlow centres = gpu_extra_body_flow(pose, p.img_w, p.img_h, sliders, protect);
  const std::size_t n = std::min(flow.values.size(), centres.values.size());
  flow.values.resize(n);
  for (std::size_t k = 0; k < n; ++k) flow.values[k] += centres.values[k];
  return flow;
}

DenseFlow gpu_extra_body_flow(const BodyPose& pose, uint32_t width, uint32_t height, const BodySlimming& sliders,
                              const FloatGrid* protect) {
  const std::vector<Center> centres = body_flow_centers(pose, sliders);
  if (centres.empty()) return DenseFlow{std::vector<float>(std::size_t{width} * height * 2, 0.0f), width, height};
  if (gpu_context_available()) {
    // The gather takes the mask itself, so the CPU smoothing below must not apply it a second
    // time.
    auto gathered = gpu_extra_flow_gather(centres, width, height, protect);
    if (gathered) {
      // Only the smoothing moves to the CPU when its pass fails, without a log line.
      if (auto smoothed = gpu_flow_smooth(*gathered)) return std::move(*smoothed);
      smooth_flow_3x3(gathered->values, width, height);
      return std::move(*gathered);
    }
    log_warn(kRetouchLogModule, "[fbbr] GPU extra_flow 失败，回退 CPU: {}", gathered.error());
  }
  // Starts again from the pose, so nothing from a failed gather is reused.
  return extra_body_flow(pose, width, height, sliders, protect);
}

std::optional<DenseFlow> gpu_fused_body_flow(const FbbrPrecompute& precompute, const BodyPose& pose,
                                             const BodySlimming& sliders, const FloatGrid* protect, float ai) {
  // Without the AI slider only the precompute's image size is read, so its crop and flow may be
  // unusable here.
  if (!(ai > 0.0f)) {
    if (!sliders.any()) return std::nullopt;
    return gpu_extra_body_flow(pose, precompute.img_w, precompute.img_h, sliders, protect);
  }
  if (!precompute_usable(precompute)) return std::nullopt;
  if (gpu_context_available()) {
    // An empty list tells the passes that there are no slimming pushes to add to the model's flow.
    const std::vector<Center> centres = sliders.any() ? body_flow_centers(pose, sliders) : std::vector<Center>{};
    auto fused = gpu_fused_body_flow_passes(precompute, centres, ai, protect);
    if (fused) return std::move(*fused);
    log_warn(kRetouchLogModule, "[fbbr] GPU 链式管线失败: {}", fused.error());
    log_warn(kRetouchLogModule, "[fbbr] GPU fused body flow 失败，回退 CPU");
  }
  return fused_body_flow_cpu(precompute, pose, ai, sliders, protect);
}

}  // namespace engine
