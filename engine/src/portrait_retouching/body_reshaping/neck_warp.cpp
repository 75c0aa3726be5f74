/*
 * Lengthens or shortens the neck by resampling the image through a per-pixel displacement field.
 * The head's width is measured first from the parsing masks of the largest face; that width, the
 * pose and the slider then give one set of parameters, and the field is filled row by row from
 * those. Measurement and field share one coordinate, the signed distance across the line from the
 * shoulder midpoint to the nose, so both have to derive it from the pose in the same way. Sampling
 * goes to the GPU when that works and to the CPU loop otherwise.
 */
#include "portrait_retouching/body_reshaping/neck_warp.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>

#include <fmt/format.h>

#include "gpu/gpu_context.h"
#include "image/grid_parallel.h"
#include "portrait_retouching/face_reshaping/parsing_class_expansion.h"
#include "portrait_retouching/gpu/retouch_gpu_operations.h"
#include "portrait_retouching/retouch_log.h"
#include "portrait_retouching/shared/saturating_cast.h"
#include "runtime/logging.h"

namespace engine {
namespace {

// Class 17 is in both lists: hair found in the face parsing map and hair from the separate hair
// map widen the same extent.
constexpr std::array<uint64_t, 15> kHeadParsingClasses{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 17, 18};
constexpr std::array<uint64_t, 1> kHairParsingClass{17};

// min(max(v, lo), hi) for bounds the caller knows not to cross.
float neck_clamp(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }

// Pixel ranges with the upper ends excluded, so x_hi may equal the image width.
struct SpanWindow {
  uint32_t x_lo = 0;
  uint32_t x_hi = 0;
  uint32_t y_lo = 0;
  uint32_t y_hi = 0;
};

// Null for an empty list. Of equal areas the later face wins, and the pointer refers into the
// caller's span.
const RetouchFace* largest_face(std::span<const RetouchFace> faces) {
  const RetouchFace* best = nullptr;
  float best_area = 0.0f;
  for (const RetouchFace& face : faces) {
    const float area = face.box.width * face.box.height;
    if (!best || area >= best_area) {
      best = &face;
      best_area = area;
    }
  }
  return best;
}

// std::max(NaN, 0) returns its first argument, so a NaN box value passes through the clamps in
// head_search_window and has to be replaced here.
float number_or(float v, float fallback) { return std::isnan(v) ? fallback : v; }

// The face box grown on each side by about its own size, with a pixel minimum for small faces and
// a cap from the image size. In a 1000 × 1500 image a 200 × 250 face at (400, 300) gets margins of
// 184 and 220, so columns 216 to 784 and rows 80 to 770 are searched.
std::optional<SpanWindow> head_search_window(const FaceBox& box, uint32_t width, uint32_t height) {
  const auto W = static_cast<float>(width);
  const auto H = static_cast<float>(height);
  const float x = number_or(std::max(box.x, 0.0f), 0.0f);
  const float w = number_or(std::max(box.width, 1.0f), 1.0f);
  const float y = number_or(std::max(box.y, 0.0f), 0.0f);
  const float h = number_or(std::max(box.height, 1.0f), 1.0f);
  const float margin_x = std::min(0.44f * W, std::max(0.92f * w, 72.0f));
  const float margin_y = std::min(0.4f * H, std::max(0.88f * h, 80.0f));
  SpanWindow win{saturating_u32(std::max(std::floor(x - margin_x), 0.0f)), saturating_u32(std::min(W, std::ceil(x + w + margin_x))),
                 saturating_u32(std::max(std::floor(y - margin_y), 0.0f)), saturating_u32(std::min(H, std::ceil(y + h + margin_y)))};
  // Fewer than three columns or rows hold no measurable head; this also catches a face box lying
  // beyond the right or bottom edge, where lo passes hi.
  if (win.x_hi <= win.x_lo + 2 || win.y_hi <= win.y_lo + 2) return std::nullopt;
  return win;
}

// NaN marks an extent into which nothing was folded; the first value replaces both ends. Without
// any mask pixel both stay NaN and measure_head_span rejects them.
struct HeadExtent {
  float lo = std::numeric_limits<float>::quiet_NaN();
  float hi = std::numeric_limits<float>::quiet_NaN();
  void fold(float v) {
    lo = std::isnan(lo) || v < lo ? v : lo;
    hi = std::isnan(hi) || v > hi ? v : hi;
  }
};

// The across-axis coordinate of a pixel, or its column without an axis.
struct SpanCoordinate {
  bool has_axis = false;
  WarpPoint mid;
  WarpPoint across;
  float operator()(float x, float y) const { return has_axis ? (x - mid.x) * across.x + (y - mid.y) * across.y : x; }
};

// The midpoint, the across vector and the conditions must match neck_warp_params, since
// HeadSpan::centre is subtracted from that coordinate in neck_field_rows. When this falls back to
// plain columns, neck_warp_params refuses the pose too, so a centre in columns does not reach the
// field. For an upright head the across vector is (1, 0), pointing right.
SpanCoordinate span_coordinate(const BodyPose& pose) {
  SpanCoordinate c;
  if (!keypoint_usable(pose, 5) || !keypoint_usable(pose, 6) || !keypoint_usable(pose, 0)) return c;
  const WarpPoint nose{pose.keypoints[0].x, pose.keypoints[0].y};
  c.mid = WarpPoint{(pose.keypoints[5].x + pose.keypoints[6].x) / 2.0f, (pose.keypoints[5].y + pose.keypoints[6].y) / 2.0f};
  if (!(nose.y + 8.0f < c.mid.y)) return c;
  const float dx = nose.x - c.mid.x;
  const float dy = nose.y - c.mid.y;
  const float len = std::max(std::sqrt(dx * dx + dy * dy), 0.001f);
  c.has_axis = true;
  c.across = WarpPoint{-dy / len, dx / len};
  return c;
}

void fold_class_extent(const FaceClassMap& masks, const SpanWindow& win, const SpanCoordinate& coord, HeadExtent& extent) {
  for (const auto& [id, mask] : masks) {
    const ClassMask::Span held = mask.held_part(win.x_lo, win.y_lo, win.x_hi, win.y_hi);
    for (std::size_t y = held.y0; y < held.y1; ++y)
      for (std::size_t x = held.x0; x < held.x1; ++x)
        if (mask.at(y, x) > 0.45f) extent.fold(coord(static_cast<float>(x), static_cast<float>(y)));
  }
}

// The rows over the head where the warp fades in.
void place_neck_ramp(float nose_y, float head_h, float H, NeckWarpParams& p) {
  const float band = std::min(std::max(0.5f * head_h, 18.0f), 44.0f);
  const float last = H - 1.0f;
  // With the nose at row 300 and head_h 200, top is 80, t1 is 58 and, with a band of 44, t2 is 14:
  // the warp grows from nothing at row 14 to full at row 58.
  const float top = neck_clamp(nose_y - 1.1f * head_h, 0.0f, last);
  const float t1 = neck_clamp(top - 22.0f, 0.0f, last);
  const float t2 = neck_clamp(t1 - band, 0.0f, last);
  if (t1 > t2 + 2.0f) {
    p.ramp_top = t2;
    p.ramp_bottom = t1;
  } else {
    // The head reaches too near the top edge for a ramp above it, so the fade starts at row 0,
    // which stays still, and ends 6 to 22 rows down.
    p.ramp_top = 0.0f;
    p.ramp_bottom = std::min(std::max(0.18f * head_h, 6.0f), 22.0f);
  }
}

std::string head_span_text(const HeadSpan& head) {
  return head.valid ? fmt::format("Some({})", head.span) : std::string("None");
}

using NeckClock = std::chrono::steady_clock;

}  // namespace

// An invalid result does not stop the warp: neck_warp_params then takes the shoulder width
// instead, centred on the neck axis.
HeadSpan measure_head_span(std::span<const RetouchFace> faces, uint32_t width, uint32_t height, const BodyPose& pose) {
  const RetouchFace* face = largest_face(faces);
  if (!face || !face->parsing || width < 4 || height < 4) return {};
  const auto win = head_search_window(face->box, width, height);
  if (!win) return {};
  const SpanCoordinate coord = span_coordinate(pose);
  HeadExtent extent;
  fold_class_extent(expand_parsing_classes(*face->parsing, kHeadParsingClasses, width, height), *win, coord, extent);
  if (face->hair_parsing)
    fold_class_extent(expand_parsing_classes(*face->hair_parsing, kHairParsingClass, width, height), *win, coord, extent);
  if (!std::isfinite(extent.lo) || !std::isfinite(extent.hi) || !(extent.hi > extent.lo + 6.0f)) return {};
  return HeadSpan{true, extent.hi - extent.lo, (extent.lo + extent.hi) / 2.0f};
}

// Each early return leaves valid false, though some other fields may already be filled, so callers
// must test valid before they read anything else.
NeckWarpParams neck_warp_params(uint32_t width, uint32_t height, const BodyPose& pose, const HeadSpan& head,
                                float slider) {
  NeckWarpParams p;
  const float s = neck_clamp(slider, -1.0f, 1.0f);
  // The negated comparison also turns away a NaN slider, which passes through the clamp.
  if (!(std::abs(s) > 1e-6f) || height < 8 || width < 2) return p;
  if (!keypoint_usable(pose, 5) || !keypoint_usable(pose, 6) || !keypoint_usable(pose, 0)) return p;
  const auto W = static_cast<float>(width);
  const WarpPoint nose{pose.keypoints[0].x, pose.keypoints[0].y};
  p.mid = WarpPoint{(pose.keypoints[5].x + pose.keypoints[6].x) / 2.0f, (pose.keypoints[5].y + pose.keypoints[6].y) / 2.0f};
  if (!(nose.y + 8.0f < p.mid.y)) return p;
  const float dy = nose.y - p.mid.y;
  if (std::abs(dy) < 2.0f) return p;
  // The chin range is empty with the nose 8 to 14 px above the shoulders: no warp there.
  if (nose.y + 6.0f > p.mid.y - 8.0f) return p;
  // The chin is put 70 % of the way up from the shoulders to the nose, at least 6 px below the
  // nose and 8 px above the shoulders. With the nose at row 300 and the shoulders at 500 it falls
  // on row 360.
  const float chin_y = neck_clamp(p.mid.y + 0.7f * dy, nose.y + 6.0f, p.mid.y - 8.0f);
  if (p.mid.y - chin_y < 8.0f) return p;
  const float dx = nose.x - p.mid.x;
  const float len = std::max(std::sqrt(dx * dx + dy * dy), 0.001f);
  // Turns the vertical share into a length along the tilted axis: 0.7 of a 250 px shoulder to nose
  // line is 175 px.
  p.neck_len = (chin_y - p.mid.y) / dy * len;
  if (p.neck_len < 8.0f) return p;
  p.axis = WarpPoint{dx / len, dy / len};
  p.across = WarpPoint{-p.axis.y, p.axis.x};
  const float head_h = std::max(p.mid.y - nose.y, 6.0f);
  p.scale = std::min(std::max(1.0f + 0.1f * s, 0.9f), 1.12f);
  place_neck_ramp(nose.y, head_h, static_cast<float>(height), p);
  const float shoulder_w = std::max(length(WarpPoint{pose.keypoints[6].x - pose.keypoints[5].x,
                                                     pose.keypoints[6].y - pose.keypoints[5].y}),
                                    12.0f);
  float neck_w = shoulder_w;
  if (head.valid && std::isfinite(head.span) && std::isfinite(head.centre)) {
    p.centre = head.centre;
    // A very narrow measured span is not trusted, and others are held to at least 0.68 of the
    // shoulder width. Shoulders of 300 px keep a 260 px head at 260 but raise a 100 px one to 204.
    if (head.span >= 16.0f)
      neck_w = std::max(0.68f * shoulder_w,
                        neck_clamp(head.span, 0.58f * shoulder_w, std::max(2.85f * shoulder_w, 0.94f * W)));
  }
  // The feather range is empty in images narrower than about 57 px: no warp there.
  if (0.14f * W < 8.0f) return p;
  // For a width of 260 in a 1000 px wide image the warp is full within 98.8 px of the centre and
  // gone 57.2 px further out.
  p.core = 0.38f * neck_w;
  p.feather = neck_clamp(0.22f * neck_w, 8.0f, 0.14f * W);
  p.width = width;
  p.height = height;
  p.start = 0.0f;
  p.valid = true;
  return p;
}

// The field points backwards: each output pixel stores the offset to where it reads. The flow must
// already have the size in the parameters; rows write separate slices, so they can run in
// parallel.
void neck_field_rows(const NeckWarpParams& p, DenseFlow& flow) {
  grid_for_each_row(p.height, [&](std::size_t row) {
    const auto y = static_cast<float>(row);
    // A ramp without height becomes a hard step at ramp_bottom, which avoids dividing by zero.
    float h = y >= p.ramp_bottom ? 1.0f : 0.0f;
    if (p.ramp_top < p.ramp_bottom) h = warp_smoothstep((y - p.ramp_top) / (p.ramp_bottom - p.ramp_top));
    float* out = flow.values.data() + row * p.width * 2;
    for (uint32_t xi = 0; xi < p.width; ++xi) {
      const auto x = static_cast<float>(xi);
      const float u = x - p.mid.x;
      const float v = y - p.mid.y;
      const float c = std::abs(p.across.x * u + p.across.y * v - p.centre);
      const float g = c <= p.core || p.feather < 2.0f ? 1.0f : 1.0f - warp_smoothstep((c - p.core) / p.feather);
      const float a = p.axis.x * u + p.axis.y * v;
      float moved = a;
      // At scale 1.1 and neck_len 140, a pixel 70 px up the axis reads from 63.6. Past the neck
      // each pixel reads 12.7 px lower, so the head shifts without being stretched, and the two
      // branches meet at 140. Pixels at or below the shoulder midpoint stay put.
      if (a >= p.neck_len)
        moved = a + p.neck_len * (1.0f / p.scale - 1.0f);
      else if (p.start < a)
        moved = p.start + (a - p.start) / p.scale;
      const float w = g * h;
      const float sx = (x + p.axis.x * (moved - a)) * w + (1.0f - w) * x;
      const float sy = (y + p.axis.y * (moved - a)) * w + (1.0f - w) * y;
      out[2 * xi] = sx - x;
      out[2 * xi + 1] = sy - y;
    }
  });
}

std::optional<DenseFlow> build_neck_field(uint32_t width, uint32_t height, const BodyPose& pose, const HeadSpan& head,
                                          float slider) {
  const NeckWarpParams params = neck_warp_params(width, height, pose, head, slider);
  if (!params.valid) return std::nullopt;
  DenseFlow flow{std::vector<float>(std::size_t{width} * height * 2, 0.0f), width, height};
  neck_field_rows(params, flow);
  return flow;
}

// Rows of the source are stepped by its own width, the flow and the output by the given one, so
// the source must be at least width × height. The output must be a separate buffer, as a row may
// read source rows already passed.
void dense_flow_warp_rows(const WorkingRgb& source, const DenseFlow& flow, uint32_t width, uint32_t height,
                          std::span<float> out) {
  const float last_x = static_cast<float>(width - 1);
  const float last_y = static_cast<float>(height - 1);
  const std::size_t stride = std::size_t{source.width} * 3;
  grid_for_each_row(height, [&](std::size_t y) {
    for (uint32_t x = 0; x < width; ++x) {
      const std::size_t k = (y * width + x) * 2;
      // Clamping first keeps the positions non-negative, so the casts below round down, and keeps
      // x0 and y0 inside the image; x1 and y1 need their own limit at the last column and row.
      const float sx = neck_clamp(static_cast<float>(x) + flow.values[k], 0.0f, last_x);
      const float sy = neck_clamp(static_cast<float>(y) + flow.values[k + 1], 0.0f, last_y);
      const auto x0 = static_cast<uint32_t>(sx);
      const auto y0 = static_cast<uint32_t>(sy);
      const uint32_t x1 = std::min(x0 + 1, width - 1);
      const uint32_t y1 = std::min(y0 + 1, height - 1);
      const float fx = sx - static_cast<float>(x0);
      const float fy = sy - static_cast<float>(y0);
      const float* a = source.data.data() + y0 * stride;
      const float* b = source.data.data() + y1 * stride;
      float* o = out.data() + (y * width + x) * 3;
      for (std::size_t c = 0; c < 3; ++c)
        o[c] = (a[x0 * 3 + c] * (1.0f - fx) + a[x1 * 3 + c] * fx) * (1.0f - fy) +
               (b[x0 * 3 + c] * (1.0f - fx) + b[x1 * 3 + c] * fx) * fy;
    }
  });
}

WorkingRgb neck_length_warp(WorkingRgb image, std::span<const RetouchFace> faces, const BodyPose& pose, float slider) {
  const auto start = NeckClock::now();
  const HeadSpan head = measure_head_span(faces, image.width, image.height, pose);
  const NeckWarpParams params = neck_warp_params(image.width, image.height, pose, head, slider);
  if (params.valid) {
    DenseFlow flow{std::vector<float>(std::size_t{image.width} * image.height * 2, 0.0f), image.width, image.height};
    neck_field_rows(params, flow);
    std::optional<WorkingRgb> warped;
    if (gpu_context_available()) {
      // An empty GPU result leaves warped unset, and the CPU loop below takes over with the same
      // flow.
      if (auto on_gpu = gpu_flow_warp(image, flow.values, 0, 0, image.width, image.height)) warped = std::move(*on_gpu);
    }
    if (!warped) {
      warped = WorkingRgb{std::vector<float>(image.data.size(), 0.0f), image.width, image.height};
      dense_flow_warp_rows(image, flow, params.width, params.height, warped->data);
    }
    image = std::move(*warped);
  }
  log_info(kRetouchLogModule, "[Warp] 脖子长度(纵向带+warp, head_span={}): {} ms", head_span_text(head),
           std::chrono::duration_cast<std::chrono::milliseconds>(NeckClock::now() - start).count());
  return image;
}

}  // namespace engine
