/*
 * Lengthens or shortens parts of the body by resampling the image along its rows, leaving its size
 * unchanged. Each warp derives a few rows from the pose and passes remap_rows a function that
 * names the source row for an output pixel, so the formulas run backwards: dividing by a factor
 * above 1 stretches. The waist and upper body warps share one torso band, while the height and leg
 * warps stretch everything below a pivot row. When the keypoints or the image size don't allow a
 * warp, the image comes back as it was. The pose is only read; its keypoints don't move with the
 * pixels.
 */
#include "portrait_retouching/body_reshaping/length_warps.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

#include "portrait_retouching/face_reshaping/warp_point.h"
#include "portrait_retouching/retouch_log.h"
#include "runtime/logging.h"

namespace engine {
namespace {

using LengthClock = std::chrono::steady_clock;

int64_t length_ms_since(LengthClock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(LengthClock::now() - start).count();
}

// min(max(v, lo), hi): the caller has checked that lo ≤ hi.
float length_clamp(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }

// Every output pixel (x, y) is the row interpolation of the input at row_of(x, y).
template <class RowOf>
WorkingRgb remap_rows(const WorkingRgb& in, RowOf&& row_of) {
  // Writes to a separate buffer, since a row may be read again after the output has passed it.
  WorkingRgb out{std::vector<float>(in.data.size()), in.width, in.height};
  const float last = static_cast<float>(in.height - 1);
  const std::size_t stride = std::size_t{in.width} * 3;
  for (uint32_t y = 0; y < in.height; ++y)
    for (uint32_t x = 0; x < in.width; ++x) {
      const float sy = length_clamp(row_of(x, y), 0.0f, last);
      const auto r0 = static_cast<uint32_t>(sy);
      // On the last row both neighbours are the same row, which keeps the read inside the image.
      const uint32_t r1 = std::min(r0 + 1, in.height - 1);
      const float f = sy - static_cast<float>(r0);
      const float* a = in.data.data() + r0 * stride + std::size_t{x} * 3;
      const float* b = in.data.data() + r1 * stride + std::size_t{x} * 3;
      float* o = out.data.data() + y * stride + std::size_t{x} * 3;
      for (int c = 0; c < 3; ++c) o[c] = f * b[c] + (1.0f - f) * a[c];
    }
  return out;
}

// Rows y0 to y1 are resampled by the factor k. The move fades in from prot_start down to prot_top,
// and sideways it is full from left to right and fades over fx columns beyond. All but k are in
// pixels.
struct TorsoBand {
  float y0 = 0.0f;
  float y1 = 0.0f;
  float prot_start = 0.0f;
  float prot_top = 0.0f;
  float left = 0.0f;
  float right = 0.0f;
  float fx = 0.0f;
  float k = 1.0f;
};

// The rows that fade the head out of the move.
void place_head_protection(const BodyPose& pose, float shoulder_y, float torso, float height, TorsoBand& band) {
  float n = 0.0f;
  float head_top = 0.0f;
  // n is the nose's height above the shoulders and sets the head's size; without a usable nose it
  // is estimated from the torso length.
  if (keypoint_usable(pose, 0)) {
    n = std::max(shoulder_y - pose.keypoints[0].y, 6.0f);
    head_top = pose.keypoints[0].y - 1.1f * n;
  } else {
    n = std::max(0.32f * torso, 8.0f);
    head_top = shoulder_y - 1.08f * n;
  }
  const float last = height - 1.0f;
  const float top_y = length_clamp(head_top, 0.0f, last);
  // The fade lies above the estimated head top, so the head itself moves at full weight. With the
  // nose at 300 and shoulders at 400, n is 100, the head top 190, prot_top 176, the feather 42 and
  // prot_start 134.
  band.prot_top = length_clamp(top_y - 14.0f, 0.0f, last);
  const float feather = length_clamp(0.42f * n, 20.0f, 48.0f);
  band.prot_start = length_clamp(band.prot_top - feather, 0.0f, last);
  // Near the image's top edge both rows clamp to about 0 and leave no room to fade, so a short
  // ramp of 6 to 22 rows from row 0 replaces them.
  if (band.prot_top <= band.prot_start + 2.0f) {
    band.prot_top = length_clamp(0.18f * n, 6.0f, 22.0f);
    band.prot_start = 0.0f;
  }
}

// The band, or none when the image is left as it is.
std::optional<TorsoBand> torso_band(const BodyPose& pose, uint32_t width, uint32_t height, float t) {
  const auto W = static_cast<float>(width);
  const auto H = static_cast<float>(height);
  // The negated comparison also turns away a NaN strength.
  if (!(std::abs(t) > 1e-6f) || height < 8 || width < 2) return std::nullopt;
  for (std::size_t i : {5, 6, 11, 12})
    if (!keypoint_usable(pose, i)) return std::nullopt;
  const auto& kp = pose.keypoints;
  const float shoulder_y = (kp[5].y + kp[6].y) / 2.0f;
  const float hip_y = (kp[11].y + kp[12].y) / 2.0f;
  if (!(shoulder_y + 14.0f < hip_y)) return std::nullopt;
  const float torso = hip_y - shoulder_y;
  // Both clamps below have empty ranges in low images; those copy rather than clamp across.
  if (H - 10.0f < 4.0f) return std::nullopt;
  // Shoulders at 400 and hips at 700 in a tall enough image give a band from 499 to 673.
  TorsoBand band;
  band.y0 = length_clamp(shoulder_y + 0.33f * torso, 4.0f, H - 10.0f);
  if (band.y0 + 8.0f > H - 2.0f) return std::nullopt;
  band.y1 = length_clamp(shoulder_y + 0.91f * torso, band.y0 + 8.0f, H - 2.0f);
  if (band.y1 - band.y0 < 10.0f) return std::nullopt;
  place_head_protection(pose, shoulder_y, torso, H, band);
  // Images narrower than 43 columns stop here, so the side fade set below is at least 12 columns
  // wide.
  if (W * 0.28f < 12.0f) return std::nullopt;
  const float xmin = std::min({kp[5].x, kp[6].x, kp[11].x, kp[12].x});
  const float xmax = std::max({kp[5].x, kp[6].x, kp[11].x, kp[12].x});
  // Torso points spanning columns 200 to 400 give tw 200, a half width of 128, edges at 172 and
  // 428, and a fade of 52 columns if the image is wide enough.
  const float tw = std::max(xmax - xmin, 8.0f);
  band.fx = std::min(W * 0.28f, std::max(12.0f, 0.26f * tw));
  const float half = tw * 0.5f * 1.28f;
  const float cx = (xmin + xmax) / 2.0f;
  band.left = cx - half;
  band.right = cx + half;
  // Full strength gives 1.11 upwards, but downwards 0.89 is raised to 0.9.
  band.k = length_clamp(1.0f + 0.11f * t, 0.9f, 1.12f);
  return band;
}

WorkingRgb stretch_torso_band(const WorkingRgb& image, const TorsoBand& b) {
  // The rows the band gains, or loses when negative: a band of 174 rows at k 1.11 gives about 19.
  const float shift = (b.k - 1.0f) * (b.y1 - b.y0);
  const float last = static_cast<float>(image.height - 1);
  return remap_rows(image, [&](uint32_t xi, uint32_t yi) {
    const auto x = static_cast<float>(xi);
    const auto y = static_cast<float>(yi);
    float ys = y;
    // The band's lower edge stays put and everything above it moves by shift. The pieces meet
    // without a seam: at y0 − shift both formulas read row y0.
    if (y < b.y0 - shift)
      ys = y + shift;
    else if (y < b.y1)
      ys = b.y1 + (y - b.y1) / b.k;
    float wv = y >= b.prot_top ? 1.0f : 0.0f;
    if (b.prot_top > b.prot_start) wv = warp_smoothstep((y - b.prot_start) / (b.prot_top - b.prot_start));
    float wh = 1.0f;
    if (!(b.left <= x && x <= b.right) && !(b.fx < 2.0f))
      wh = x < b.left ? 1.0f - warp_smoothstep((b.left - x) / b.fx) : 1.0f - warp_smoothstep((x - b.right) / b.fx);
    // The weight blends source rows rather than colours, so partly moved pixels bend smoothly
    // instead of showing a double image.
    const float w = wh * wv;
    return length_clamp(y * (1.0f - w) + length_clamp(ys, 0.0f, last) * w, 0.0f, last);
  });
}

// A strength near zero, NaN or a null pose returns before the log line; a pose that gives no band
// still logs its time.
WorkingRgb torso_length_warp(WorkingRgb image, const BodyPose* pose, float value, std::string_view label) {
  if (!(std::abs(value) > 1e-6f) || !pose) return image;
  const auto start = LengthClock::now();
  const float t = length_clamp(value, -1.0f, 1.0f);
  if (const auto band = torso_band(*pose, image.width, image.height, t)) image = stretch_torso_band(image, *band);
  log_info(kRetouchLogModule, "[Warp] {}(纵向带+warp): {} ms", label, length_ms_since(start));
  return image;
}

// The hips' row: their mean, or the one usable hip.
std::optional<float> usable_hip_y(const BodyPose& pose) {
  const bool left = keypoint_usable(pose, 11);
  const bool right = keypoint_usable(pose, 12);
  if (left && right) return (pose.keypoints[11].y + pose.keypoints[12].y) / 2.0f;
  if (left) return pose.keypoints[11].y;
  if (right) return pose.keypoints[12].y;
  return std::nullopt;
}

// Same rule as for the hips: the mean row, or the one usable shoulder.
std::optional<float> usable_shoulder_y(const BodyPose& pose) {
  const bool left = keypoint_usable(pose, 5);
  const bool right = keypoint_usable(pose, 6);
  if (left && right) return (pose.keypoints[5].y + pose.keypoints[6].y) / 2.0f;
  if (left) return pose.keypoints[5].y;
  if (right) return pose.keypoints[6].y;
  return std::nullopt;
}

// The waist row below which the height warp stretches; none to leave the image.
std::optional<float> height_waist_row(const BodyPose& pose, float H) {
  const auto hip_y = usable_hip_y(pose);
  if (!hip_y) return std::nullopt;
  const float hip = length_clamp(*hip_y, 0.22f * H, 0.88f * H);
  if (const auto shoulder_y = usable_shoulder_y(pose)) {
    const float sh = length_clamp(*shoulder_y, 0.05f * H, 0.52f * H);
    // Keeps the range of the clamp below from being empty. At height 1000 with shoulders at 300
    // and hips at 600, the waist is 300 + 0.62 × 300 = 486, within 308 to 594.
    if (hip - 6.0f < sh + 8.0f) return std::nullopt;
    return length_clamp(sh + 0.62f * (hip - sh), sh + 8.0f, hip - 6.0f);
  }
  // Without shoulders the waist is set a little above the hips: at height 1000 and hips at 600,
  // 600 − 38 = 562.
  const float above = hip - std::max(0.038f * H, 14.0f);
  const float b = std::isnan(above) ? 0.11f * H : std::max(0.11f * H, above);
  return std::min(b, hip - 6.0f);
}

WorkingRgb stretch_below_waist(const WorkingRgb& image, const BodyPose& pose, float value) {
  const auto H = static_cast<float>(image.height);
  const auto b = height_waist_row(pose, H);
  const float a = std::min(value, 1.0f);
  if (!b || !(*b > 0.06f * H) || !(a > 1e-6f) || image.height < 3 || image.width == 0) return image;
  // The height check above must come first, as the unsigned height − 2 would wrap for smaller
  // images. The cap leaves at least one row below yb.
  uint32_t yb = std::min(static_cast<uint32_t>(std::floor(length_clamp(*b, 0.08f * H, 0.9f * H))), image.height - 2);
  if (yb == 0) yb = 1;
  const uint32_t n = image.height - 1 - yb;
  if (n == 0) return image;
  const float f = 1.0f + 0.092f * a;
  const float pivot = static_cast<float>(yb + 1);
  // The rows gained by the stretch. At height 1000, yb 486 and full strength, n is 513 and e about
  // 47: output row 0 reads row 47, so the top is cropped while the feet stay at the bottom edge.
  const float e = static_cast<float>(n) * f + pivot - H;
  return remap_rows(image, [&](uint32_t, uint32_t y) {
    const float moved = static_cast<float>(y) + e;
    return moved < pivot ? moved : pivot + (moved - pivot) / f;
  });
}

WorkingRgb stretch_below_hips(const WorkingRgb& image, const BodyPose& pose, float value) {
  const auto H = static_cast<float>(image.height);
  const auto hip_y = usable_hip_y(pose);
  const float a = std::min(value, 1.0f);
  if (!hip_y || !(a > 1e-6f) || image.height < 3 || image.width == 0) return image;
  const auto ys0 = static_cast<uint32_t>(std::floor(length_clamp(*hip_y, 0.1f * H, 0.92f * H)));
  // The pivot is the row after the hips; a hip row of 0 is treated as row 1.
  const float ys = static_cast<float>(ys0 == 0 ? 2 : std::min(ys0, image.height - 2) + 1);
  const float f = 1.0f + 0.092f * a;
  return remap_rows(image, [&](uint32_t, uint32_t yi) {
    const auto y = static_cast<float>(yi);
    // Rows above the pivot stay and the growth leaves through the bottom. With the pivot at 601
    // and full strength, output row 999 reads about row 965.
    return y < ys ? y : ys + (y - ys) / f;
  });
}

}  // namespace

WorkingRgb waist_length_warp(WorkingRgb image, const BodyPose* pose, float value) {
  return torso_length_warp(std::move(image), pose, value, "腰部长度");
}

// Does the same work as waist_length_warp; only the log label differs.
WorkingRgb upper_body_length_warp(WorkingRgb image, const BodyPose* pose, float value) {
  return torso_length_warp(std::move(image), pose, value, "上身长度");
}

// Only lengthens: zero, negative and NaN values return the image without logging, while a null
// pose leaves it unchanged but still logs.
WorkingRgb height_warp(WorkingRgb image, const BodyPose* pose, float value) {
  if (!(value > 0.0f)) return image;
  const auto start = LengthClock::now();
  if (pose) image = stretch_below_waist(image, *pose, value);
  log_info(kRetouchLogModule, "[Warp] 增高(腰下拉长): {} ms", length_ms_since(start));
  return image;
}

// Unlike height_warp, it keeps the upper body in place and crops the bottom instead of the top.
WorkingRgb long_legs_warp(WorkingRgb image, const BodyPose* pose, float value) {
  if (!(value > 0.0f)) return image;
  const auto start = LengthClock::now();
  if (pose) image = stretch_below_hips(image, *pose, value);
  log_info(kRetouchLogModule, "[Warp] 长腿(髋下向底、裁底): {} ms", length_ms_since(start));
  return image;
}

}  // namespace engine
