/*
 * Turns four hair sliders into one displacement field for a face. The entry function checks
 * sliders, landmarks and hair mask, then builds a face frame that has the eye distance as its unit
 * and measures positions along and across the face axis. Two independent layers follow from it:
 * pushes at the hair's outer edge, found by rays from the eye centre, and a smooth shift of a band
 * around the hairline. Both are weakened over facial features before they are added. The frame has
 * to come first, since the scans, limits and strengths are scaled by it.
 */
#include "portrait_retouching/face_reshaping/hair_reshaping.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "image/grid_parallel.h"
#include "portrait_retouching/face_reshaping/displacement_field_ops.h"
#include "portrait_retouching/face_reshaping/face_warp_fields.h"
#include "portrait_retouching/face_reshaping/field_mask_filters.h"
#include "portrait_retouching/face_reshaping/parsing_class_expansion.h"
#include "portrait_retouching/retouch_log.h"
#include "runtime/logging.h"

namespace engine {
namespace {

constexpr uint32_t kHairClass = 17;
// This list is the feature list below plus class 1, the class skin_at samples, so volume pushes
// are held off the skin as well as the features.
constexpr std::array<uint64_t, 6> kHairVolumeProtectClasses{1, 2, 3, 4, 5, 10};
constexpr std::array<uint64_t, 5> kHairFeatureClasses{2, 3, 4, 5, 10};

WarpPoint hair_landmark(std::span<const FacePoint> l, std::size_t i) { return {l[i].x, l[i].y}; }

bool hair_inside(WarpPoint q, uint32_t width, uint32_t height) {
  return !(q.x < 0.0f || q.y < 0.0f || q.x >= static_cast<float>(width) || q.y >= static_cast<float>(height));
}

bool hair_at(const FaceParsingEntry& source, WarpPoint q) { return sample_face_mask_512(source, kHairClass, q.x, q.y) > 0.5f; }
bool skin_at(const FaceParsingEntry& parsing, WarpPoint q) { return sample_face_mask_512(parsing, 1, q.x, q.y) > 0.5f; }
// Either brow class counts, at a lower threshold than hair and skin, so faint brow edges are found
// too.
bool brow_at(const FaceParsingEntry& parsing, WarpPoint q) {
  return sample_face_mask_512(parsing, 2, q.x, q.y) > 0.3f || sample_face_mask_512(parsing, 3, q.x, q.y) > 0.3f;
}

float hair_clamp(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }

const FaceParsingEntry* hair_mask_source(const RetouchFace& face) {
  // A separate hair parsing takes precedence over the face parsing. The choice is made before the
  // class test, so a hair parsing without the hair class yields null and the face parsing is not
  // tried.
  const FaceParsingEntry* source = face.hair_parsing ? &*face.hair_parsing : (face.parsing ? &*face.parsing : nullptr);
  if (!source || source->masks.empty() || !source->masks.contains(kHairClass)) return nullptr;
  return source;
}

// The last hair point of the ray from the eye centre along d before it leaves the image or half the diagonal.
std::optional<WarpPoint> ray_hair_boundary(const FaceParsingEntry& source, const HairFrame& f, WarpPoint d, uint32_t width,
                                           uint32_t height) {
  std::optional<WarpPoint> last;
  // Sampling every 2 pixels without stopping at the first gap lets the ray cross face or
  // background between strands; the outermost hit wins.
  for (float r = 2.0f; r < f.half_diagonal; r += 2.0f) {
    const WarpPoint q = f.centre + r * d;
    if (!hair_inside(q, width, height)) break;
    if (hair_at(source, q)) last = q;
  }
  return last;
}

void append_push(std::vector<PushPt>& points, WarpPoint b, WarpPoint d, float e, float s) {
  // The negated comparison drops tiny strengths and NaN alike.
  if (!(std::abs(s) >= 0.01f)) return;
  // The disc sits slightly outside the boundary and carries a positive strength, with the sign
  // moved into the direction. For e = 100 and s = -2 the centre lies 3 pixels out, the radius is
  // 50, the strength 2 and the direction -d.
  const WarpPoint c = b + 0.03f * e * d;
  const WarpPoint dir = s > 0.0f ? d : d * -1.0f;
  points.push_back({c.x, c.y, 0.5f * e, std::abs(s), dir.x, dir.y});
}

void boundary_pushes(std::vector<PushPt>& points, WarpPoint b, WarpPoint d, const HairFrame& f, const HairValues& v) {
  const WarpPoint offset = b - f.centre;
  // The floor of 1 keeps the division defined when the boundary is at the eye centre.
  const float dist = std::max(length(offset), 1.0f);
  const WarpPoint u = offset / dist;
  // Hair farther from the eyes is pushed harder, within limits: with e = 100 a distance of 180
  // gives 1.5, and anything from 240 up gives 2.
  const float g = hair_clamp(dist / (1.2f * f.e), 0.3f, 2.0f);
  const float up = dot(f.axis, u);
  // This is the component of u across the face; for an upright axis (0, -1) it equals u.x, so
  // negative means image left.
  const float side = u.y * f.axis.x - u.x * f.axis.y;
  // The gate on up also keeps the square root's argument positive. With e = 100, g = 1.5, up = 1
  // and a crown value of 1 the strength is 3.
  if (std::abs(v.crown) > 0.001f && up > 0.15f) append_push(points, b, d, f.e, g * std::sqrt(up) * f.e * v.crown * 0.02f);
  // Image y grows downwards, so side pushes stop 0.2 e below the eye centre and longer hair
  // beneath stays put.
  const bool above_cheeks = b.y < f.centre.y + 0.2f * f.e;
  const float dy = b.y - (f.brow_top - 0.3f * f.e);
  // Side pushes are strongest 0.3 e above the brow top and fade as a Gaussian with a sigma of 0.7
  // e, so the effect has no hard upper or lower edge.
  const float height_weight = std::exp(-(dy * dy) / (2.0f * (0.7f * f.e) * (0.7f * f.e)));
  // The base of pow is positive because of the side gate. A diagonal ray can pass both this test
  // and the crown test and then adds two pushes.
  if (std::abs(v.volume_left) > 0.001f && side < -0.15f && above_cheeks)
    append_push(points, b, d, f.e, std::pow(-side, 0.4f) * height_weight * g * f.e * v.volume_left * 0.02f);
  if (std::abs(v.volume_right) > 0.001f && side > 0.15f && above_cheeks)
    append_push(points, b, d, f.e, std::pow(side, 0.4f) * height_weight * g * f.e * v.volume_right * 0.02f);
}

// Drops points whose along coordinate lies 0.5 e or more from the median's; fewer than 3 are kept.
std::vector<WarpPoint> drop_hairline_outliers(std::vector<WarpPoint> points, const HairFrame& f) {
  if (points.size() < 3) return points;
  std::vector<float> t;
  for (WarpPoint p : points) t.push_back(f.along(p));
  std::vector<float> sorted = t;
  std::sort(sorted.begin(), sorted.end());
  // With an even count this is the upper of the two middle values. For e = 100 and coordinates 80,
  // 82, 85 and 200 it is 85, and 200 is dropped for lying 115 away.
  const float m = sorted[sorted.size() / 2];
  std::vector<WarpPoint> kept;
  for (std::size_t i = 0; i < points.size(); ++i)
    if (std::abs(t[i] - m) < 0.5f * f.e) kept.push_back(points[i]);
  return kept;
}

// Holds the band's limits in two systems: crown_y and brow_y are image rows that grow downwards,
// while top and brow_t are distances from the eye centre that grow up the face axis.
struct HairlineBand {
  float crown_y = 0.0f;
  float top = 0.0f;
  float brow_y = 0.0f;
  float brow_t = 0.0f;
};

// The highest hair above the hairline, near the face's centre line.
void find_crown(const FaceParsingEntry& source, const HairFrame& f, uint32_t width, uint32_t height, float mt, HairlineBand& b) {
  // Five lines parallel to the axis are climbed from just above the mean hairline to 2 e beyond
  // it. The row and the axis distance are folded separately, so on a tilted face they may come
  // from different samples.
  for (float o : {0.0f, -0.2f * f.e, 0.2f * f.e, -0.4f * f.e, 0.4f * f.e}) {
    for (float t = mt + 1.0f; t < mt + 2.0f * f.e; t += 2.0f) {
      const WarpPoint q = f.centre + o * f.across + t * f.axis;
      if (!hair_inside(q, width, height)) break;
      if (hair_at(source, q)) {
        b.crown_y = std::min(b.crown_y, q.y);
        b.top = std::max(b.top, t);
      }
    }
  }
}

// The brows' top from the parsing, when it finds them above the landmark brow line.
void find_brow_line(const FaceParsingEntry& parsing, const HairFrame& f, uint32_t width, uint32_t height, HairlineBand& b) {
  // Samples a grid of 4 pixels across by 2 along the axis, around the landmark brow line. Points
  // outside the image are skipped one by one, since a later one on a tilted line may be inside
  // again.
  for (float o = -0.8f * f.e; o <= 0.8f * f.e; o += 4.0f)
    for (float t = f.brow_t - 0.15f * f.e; t <= f.brow_t + 0.3f * f.e; t += 2.0f) {
      const WarpPoint q = f.centre + o * f.across + t * f.axis;
      if (!hair_inside(q, width, height) || !brow_at(parsing, q)) continue;
      b.brow_y = std::min(b.brow_y, q.y);
      b.brow_t = std::min(b.brow_t, t);
    }
}

FieldRegion hairline_region(const HairFrame& f, const HairlineBand& b, uint32_t width, uint32_t height) {
  WarpBounds bounds;
  // Folding all four corners covers a tilted band. The 1.1 e half width exceeds the 0.9 e at which
  // the row weights reach zero, so the field is not cut off sideways.
  for (float s : {-1.1f, 1.1f})
    for (float t : {b.brow_t, b.top}) bounds.fold(f.centre + s * f.e * f.across + t * f.axis);
  const auto x0 = static_cast<int32_t>(std::max(std::floor(bounds.minX) - 2.0f, 0.0f));
  const auto x1 = static_cast<int32_t>(std::min(std::ceil(bounds.maxX) + 2.0f, static_cast<float>(width)));
  const auto y0 = static_cast<int32_t>(std::max(std::floor(bounds.minY) - 2.0f, 0.0f));
  const auto y1 = static_cast<int32_t>(std::min(std::ceil(bounds.maxY) + 2.0f, static_cast<float>(height)));
  // The far ends are exclusive here. The minimum of 1 keeps a band outside the image from turning
  // a negative difference into a huge unsigned size.
  return {x0, y0, static_cast<std::size_t>(std::max(x1 - x0, 1)), static_cast<std::size_t>(std::max(y1 - y0, 1))};
}

// Positions along the face axis, with t_low < new_t < t_top; l_up and l_low are the lengths of the
// ramps above and below new_t and are used as divisors.
struct BandShape {
  float t_top = 0.0f;
  float t_low = 0.0f;
  float new_t = 0.0f;
  float shift = 0.0f;
  float l_up = 1.0f;
  float l_low = 1.0f;
};

void hairline_band_row(std::size_t j, const FieldRegion& region, const HairFrame& f, const BandShape& s,
                       DisplacementField& field) {
  for (std::size_t i = 0; i < region.width; ++i) {
    const WarpPoint q{static_cast<float>(region.x0 + static_cast<int32_t>(i)), static_cast<float>(region.y0 + static_cast<int32_t>(j))};
    const float u = f.along(q);
    const float v = f.side(q);
    float move = 0.0f;
    // The shift is full at new_t and eases to zero at both limits by a smoothstep, so the band
    // joins the still area without a crease. With new_t = 100 and t_top = 140, u = 120 gives r =
    // 0.5 and half the shift.
    if (u < s.t_top && u >= s.new_t) {
      const float r = hair_clamp((s.t_top - u) / s.l_up, 0.0f, 1.0f);
      move = s.shift * r * r * (3.0f - 2.0f * r);
    } else if (u > s.t_low && u < s.new_t) {
      const float r = hair_clamp((u - s.t_low) / s.l_low, 0.0f, 1.0f);
      move = s.shift * r * r * (3.0f - 2.0f * r);
    }
    // Full strength reaches 0.7 e from the centre line and falls linearly to zero at 0.9 e.
    const float across_weight = hair_clamp((0.9f * f.e - std::abs(v)) / (0.2f * f.e), 0.0f, 1.0f);
    field.dx[j * region.width + i] = across_weight * move * f.axis.x;
    field.dy[j * region.width + i] = across_weight * move * f.axis.y;
  }
}

void weaken_over_features(DisplacementField& field, const FaceParsingEntry* face_parsing, uint32_t width, uint32_t height) {
  if (!face_parsing) return;
  if (const auto w = features_protect_weight(*face_parsing, width, height, field.x0, field.y0, field.width, field.height))
    scale_field_by_mask(field, *w);
}

std::optional<DisplacementField> hair_volume_layer(const RetouchFace& face, const FaceParsingEntry& source,
                                                   const HairFrame& frame, uint32_t width, uint32_t height,
                                                   const HairValues& values) {
  const std::vector<PushPt> points = hair_volume_push_points(source, frame, width, height, values);
  if (points.empty()) return std::nullopt;
  std::optional<FloatGrid> mask;
  // The mask is built at full image size because gpu_face_warp_fields ignores one of any other
  // size.
  if (face.parsing) mask = hair_protect_weight(*face.parsing, width, height);
  std::optional<ClassMask> protect;
  if (mask) protect = ClassMask(std::move(*mask));
  auto field =
      gpu_face_warp_fields(static_cast<int32_t>(width), static_cast<int32_t>(height), points, protect ? &*protect : nullptr);
  // The field is weakened a second time with the finer feature weights, which leave out class 1.
  if (field) weaken_over_features(*field, face.parsing ? &*face.parsing : nullptr, width, height);
  return field;
}

}  // namespace

// Reads landmark indices up to 105, so the caller must pass the full set of 106.
HairFrame hair_face_frame(std::span<const FacePoint> l, uint32_t width, uint32_t height) {
  HairFrame f;
  const WarpPoint left_eye = hair_landmark(l, 35);
  const WarpPoint right_eye = hair_landmark(l, 93);
  f.e = length(right_eye - left_eye);
  f.centre = (left_eye + right_eye) / 2.0f;
  const WarpPoint mid = (hair_landmark(l, 72) + hair_landmark(l, 86)) / 2.0f;
  const WarpPoint up = mid - hair_landmark(l, 0);
  const float len2 = dot(up, up);
  // An axis shorter than 0.3 e or not finite would give an unstable direction, so straight up in
  // the image is used instead; with e = 100 that applies below 30 pixels.
  f.axis = !std::isfinite(len2) || len2 < (0.3f * f.e) * (0.3f * f.e) ? WarpPoint{0.0f, -1.0f} : up / std::sqrt(len2);
  // The axis turned by a quarter: (0, -1) gives (1, 0), so across points to image right on an
  // upright face.
  f.across = WarpPoint{-f.axis.y, f.axis.x};
  f.brow_top = l[43].y;
  for (std::size_t i = 43; i <= 51; ++i) f.brow_top = std::min(f.brow_top, l[i].y);
  for (std::size_t i = 97; i <= 105; ++i) f.brow_top = std::min(f.brow_top, l[i].y);
  // Projects a point straight above the eye centre at the brow's height onto the axis. Upright,
  // with the brow top at 80 and the centre at 100, this is 20.
  f.brow_t = f.axis.y * (f.brow_top - f.centre.y);
  const auto W = static_cast<float>(width);
  const auto H = static_cast<float>(height);
  f.half_diagonal = std::sqrt(W * W + H * H) / 2.0f;
  f.left_eye_side = f.side(left_eye);
  f.right_eye_side = f.side(right_eye);
  return f;
}

std::vector<PushPt> hair_volume_push_points(const FaceParsingEntry& hair_source, const HairFrame& frame, uint32_t width,
                                            uint32_t height, const HairValues& values) {
  std::vector<PushPt> points;
  // Rays start at a radius of 2, so a smaller limit could not yield a sample.
  if (frame.half_diagonal <= 2.0f) return points;
  for (int k = 0; k < 36; ++k) {
    // The rays are 10 degrees apart. Each adds at most one crown and one side push, so the list
    // holds at most 72 points.
    const float theta = static_cast<float>(k) * 6.2831855f / 36.0f;
    const WarpPoint d{std::cos(theta), std::sin(theta)};
    if (const auto b = ray_hair_boundary(hair_source, frame, d, width, height)) boundary_pushes(points, *b, d, frame, values);
  }
  return points;
}

std::optional<FloatGrid> hair_protect_weight(const FaceParsingEntry& face_parsing, uint32_t width, uint32_t height) {
  // Works on a quarter-size grid, rounded up so the last partial block has a cell: a width of 1001
  // gives 251.
  const uint32_t qw = (width + 3) / 4;
  const uint32_t qh = (height + 3) / 4;
  const FaceClassMap classes = expand_parsing_classes(face_parsing, kHairVolumeProtectClasses, qw, qh, 0.25f);
  if (classes.empty()) return std::nullopt;
  FloatGrid quarter(qh, qw);
  bool any = false;
  for (const auto& [id, mask] : classes)
    for (std::size_t r = 0; r < mask.window.rows; ++r)
      for (std::size_t c = 0; c < mask.window.cols; ++c)
        if (mask.window.at(r, c) > 0.5f) {
          quarter.at(mask.top + r, mask.left + c) = 1.0f;
          any = true;
        }
  if (!any) return std::nullopt;
  // Growing by 4 cells, about 16 image pixels, before blurring keeps the soft edge outside the
  // features instead of eating into them.
  const FloatGrid soft = gaussian_blur_field(disk_max_filter(quarter, 9), 13);
  FloatGrid out(height, width);
  grid_for_each_row(height, [&](std::size_t y) {
    // Each block of 4 by 4 pixels takes the value of one cell, without interpolation.
    const std::size_t qy = std::min<std::size_t>(y / 4, qh - 1);
    for (std::size_t x = 0; x < width; ++x) out.at(y, x) = soft.at(qy, std::min<std::size_t>(x / 4, qw - 1));
  });
  return out;
}

std::vector<WarpPoint> hairline_points(const FaceParsingEntry& hair_source, const FaceParsingEntry* face_parsing,
                                       const HairFrame& f, uint32_t width, uint32_t height) {
  std::vector<WarpPoint> points;
  const float t_start = f.brow_t + 1.5f * f.e;
  const float t_end = f.brow_t - 0.5f * f.e;
  // Scan lines run from 0.6 e outside one eye to 0.6 e outside the other; with eyes at -50 and 50
  // and e = 100 that is -110 to 110.
  for (float l = f.left_eye_side - 0.6f * f.e; l <= f.right_eye_side + 0.6f * f.e; l += 4.0f) {
    bool previous = false;
    for (float t = t_start; t >= t_end; t -= 1.0f) {
      const WarpPoint q = f.centre + l * f.across + t * f.axis;
      // The scan comes down from above and may begin outside the image, so outside samples are
      // passed over instead of ending the line.
      if (!hair_inside(q, width, height)) continue;
      const bool current = hair_at(hair_source, q);
      // The hairline is the first step from hair to skin. A gap that is not skin, such as
      // background between strands, is passed and the descent goes on.
      if (previous && !current && (!face_parsing || skin_at(*face_parsing, q))) {
        points.push_back(q);
        break;
      }
      previous = current;
    }
  }
  return drop_hairline_outliers(std::move(points), f);
}

std::optional<DisplacementField> hairline_band_field(std::span<const WarpPoint> points,
                                                     const FaceParsingEntry& hair_source,
                                                     const FaceParsingEntry* face_parsing, const HairFrame& f,
                                                     uint32_t width, uint32_t height, float value) {
  if (points.empty()) return std::nullopt;
  float mt = 0.0f;
  float my = 0.0f;
  for (WarpPoint p : points) {
    mt += f.along(p);
    my += p.y;
  }
  mt /= static_cast<float>(points.size());
  my /= static_cast<float>(points.size());
  // The mean hairline and the landmark brows are the starting limits; the two searches below widen
  // them where the masks show more.
  HairlineBand band{my, mt, f.brow_top, f.brow_t};
  find_crown(hair_source, f, width, height, mt, band);
  if (face_parsing) find_brow_line(*face_parsing, f, width, height, band);
  // A positive value lowers the hairline: with e = 100 and a value of 1 it moves 10 pixels towards
  // the brows. Moves under 0.1 pixel are dropped.
  const float a = -0.1f * f.e * value;
  if (std::abs(a) < 0.1f) return std::nullopt;
  const float y_top = band.crown_y + 0.15f * f.e;
  const float y_brow = band.brow_y - 0.15f * f.e;
  BandShape shape;
  shape.t_top = band.top - 0.15f * f.e;
  shape.t_low = band.brow_t + 0.15f * f.e;
  // More than 10 pixels must remain between the limits, so that the 5 pixel margins below cannot
  // cross; the negated form also rejects NaN.
  if (!(y_top < y_brow - 10.0f) || !(shape.t_low < shape.t_top - 10.0f)) return std::nullopt;
  // This row position serves the log line; the field itself is driven by new_t.
  const float new_y = hair_clamp(my - a, y_top + 5.0f, y_brow - 5.0f);
  shape.new_t = hair_clamp(mt + a, shape.t_low + 5.0f, shape.t_top - 5.0f);
  // Taken after the clamp, so the shift may be smaller than asked for. With mt = 90, a = -10 and
  // limits of 65 and 185, new_t is 80, the shift -10 and the ramps 105 and 15 long.
  shape.shift = shape.new_t - mt;
  shape.l_up = std::max(shape.t_top - shape.new_t, 1.0f);
  shape.l_low = std::max(shape.new_t - shape.t_low, 1.0f);
  const FieldRegion region = hairline_region(f, band, width, height);
  DisplacementField field = zero_field(region);
  grid_for_each_row(region.height, [&](std::size_t j) { hairline_band_row(j, region, f, shape, field); });
  weaken_over_features(field, face_parsing, width, height);
  log_info(kRetouchLogModule, "发际线调整: crown_y={:.0f}, hl_y={:.0f}→{:.0f}, brow_top={:.0f}, shift={:.1f}", band.crown_y, my,
           new_y, band.brow_y, my - new_y);
  return field;
}

std::optional<std::vector<float>> features_protect_weight(const FaceParsingEntry& face_parsing, uint32_t width,
                                                          uint32_t height, int32_t x0, int32_t y0, std::size_t region_width,
                                                          std::size_t region_height) {
  const uint32_t hw = (width + 1) / 2;
  const uint32_t hh = (height + 1) / 2;
  const FaceClassMap classes = expand_parsing_classes(face_parsing, kHairFeatureClasses, hw, hh, 0.5f);
  if (classes.empty()) return std::nullopt;
  // Every class is 0 outside its window (one window for all of them), so the classes are folded from a
  // number-less start only there.
  FloatGrid m(hh, hw);
  for (const auto& [id, mask] : classes)
    for (std::size_t r = 0; r < mask.window.rows; ++r)
      std::fill_n(m.row(mask.top + r) + mask.left, mask.window.cols, std::numeric_limits<float>::quiet_NaN());
  for (const auto& [id, mask] : classes)
    for (std::size_t r = 0; r < mask.window.rows; ++r)
      for (std::size_t c = 0; c < mask.window.cols; ++c) {
        // The NaN start lets the first class store its value whatever its sign; later classes
        // replace it when they are larger.
        float& cell = m.at(mask.top + r, mask.left + c);
        const float v = mask.window.at(r, c);
        if (std::isnan(cell) || v > cell) cell = v;
      }
  // Too faint a mask gives no weights, and the caller then leaves the field as it is.
  if (std::none_of(m.values.begin(), m.values.end(), [](float v) { return v > 0.1f; })) return std::nullopt;
  const FloatGrid soft = gaussian_blur_field(disk_max_filter(m, 7), 11);
  std::vector<float> weights(region_width * region_height);
  grid_for_each_row(region_height, [&](std::size_t j) {
    // Region coordinates are image pixels, halved to reach the mask's cells. Negative ones are
    // held at 0 before the unsigned cast.
    const auto y = static_cast<std::size_t>(std::max<int64_t>(int64_t{y0} + static_cast<int64_t>(j), 0)) / 2;
    for (std::size_t i = 0; i < region_width; ++i) {
      const auto x = static_cast<std::size_t>(std::max<int64_t>(int64_t{x0} + static_cast<int64_t>(i), 0)) / 2;
      // Pixels beyond the grid count as free of features and get weight 1; a soft value of 0.3
      // gives 0.7 and full coverage gives 0.
      const float cell = y < hh && x < hw ? soft.at(y, x) : 0.0f;
      weights[j * region_width + i] = std::max(1.0f - cell, 0.0f);
    }
  });
  return weights;
}

std::optional<DisplacementField> hair_field_for_face(const RetouchFace& face, uint32_t width, uint32_t height,
                                                     const HairValues& values) {
  auto quiet = [](float v) { return std::abs(v) < 0.001f; };
  if (quiet(values.crown) && quiet(values.volume_left) && quiet(values.volume_right) && quiet(values.hairline))
    return std::nullopt;
  if (!face.landmarks || face.landmarks->size() != 106) return std::nullopt;
  const FaceParsingEntry* source = hair_mask_source(face);
  if (!source) return std::nullopt;
  const HairFrame frame = hair_face_frame(*face.landmarks, width, height);
  std::optional<DisplacementField> volume;
  if (!(quiet(values.crown) && quiet(values.volume_left) && quiet(values.volume_right)))
    volume = hair_volume_layer(face, *source, frame, width, height, values);
  std::optional<DisplacementField> hairline;
  if (std::abs(values.hairline) > 0.001f) {
    // Hair comes from the chosen source, while skin and brows come from the face parsing. Without
    // the latter, a step from hair to anything counts as hairline and the landmark brows stand.
    const FaceParsingEntry* parsing = face.parsing ? &*face.parsing : nullptr;
    const std::vector<WarpPoint> points = hairline_points(*source, parsing, frame, width, height);
    hairline = hairline_band_field(points, *source, parsing, frame, width, height, values.hairline);
  }
  // Both layers were measured on the same unmoved face, so neither accounts for the other's shift,
  // and either may be absent.
  return add_displacement_fields(std::move(volume), std::move(hairline));
}

}  // namespace engine
