/*
 * Turns a photo and a pose into the two inputs of the fbbr model and runs it. prepare_fbbr_inputs
 * finds the person crop, draws the skeleton at a reduced scale, and samples both skeleton and
 * photo through the same padded crop into 256 × 256 planes. It also records the crop geometry,
 * which the body flow later needs to bring the model's output back to image size. run_fbbr then
 * returns the raw flow after checking its length.
 */
#include "portrait_retouching/body_reshaping/body_flow_inputs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "models/ort_tensors.h"
#include "models/registry/gpu_recovery.h"
#include "portrait_retouching/shared/model_output_check.h"
#include "portrait_retouching/shared/saturating_cast.h"

namespace engine {

namespace {

// Smallest crop side in pixels and fewest confident keypoints; below either limit there are no
// inputs and the model isn't run.
constexpr uint32_t kBodyFlowMinCrop = 50;
constexpr std::size_t kBodyFlowMinKeypoints = 8;

struct PersonCrop {
  uint32_t x0 = 0, y0 = 0, width = 0, height = 0;
};

bool keypoint_present(const BodyPose& pose, std::size_t k) { return pose.scores[k] > kBodyKeypointMinScore; }

// The box around the confident keypoints, widened by a quarter of its span on each side and
// clipped to the image. Keypoints from x = 100 to 300 give 50 to 350, a width of 300, if the image
// is wide enough.
std::optional<PersonCrop> person_crop(const BodyPose& pose, uint32_t image_width, uint32_t image_height) {
  float min_x = INFINITY, min_y = INFINITY, max_x = -INFINITY, max_y = -INFINITY;
  std::size_t confident = 0;
  for (std::size_t k = 0; k < kBodyKeypointCount; ++k) {
    if (!keypoint_present(pose, k)) continue;
    ++confident;
    min_x = std::min(min_x, pose.keypoints[k].x);
    min_y = std::min(min_y, pose.keypoints[k].y);
    max_x = std::max(max_x, pose.keypoints[k].x);
    max_y = std::max(max_y, pose.keypoints[k].y);
  }
  // This has to come before the conversions below: with no confident keypoint the bounds are still
  // infinite.
  if (confident < kBodyFlowMinKeypoints) return std::nullopt;
  const uint32_t left = saturating_u32(min_x), top = saturating_u32(min_y);
  const uint32_t right = saturating_u32(max_x), bottom = saturating_u32(max_y);
  const auto span_x = static_cast<float>(right - left), span_y = static_cast<float>(bottom - top);
  PersonCrop crop;
  crop.x0 = saturating_u32(std::max(static_cast<float>(left) - 0.25f * span_x, 0.0f));
  crop.y0 = saturating_u32(std::max(static_cast<float>(top) - 0.25f * span_y, 0.0f));
  const uint32_t x1 = saturating_u32(std::min(static_cast<float>(right) + 0.25f * span_x, static_cast<float>(image_width)));
  const uint32_t y1 = saturating_u32(std::min(static_cast<float>(bottom) + 0.25f * span_y, static_cast<float>(image_height)));
  // A box wholly outside the image would make the unsigned difference wrap. With keypoints from
  // 200 to 240 in an image 100 wide, x0 is 190 and x1 is 100, so the width becomes 0 and the crop
  // is refused.
  crop.width = x1 > crop.x0 ? x1 - crop.x0 : 0;
  crop.height = y1 > crop.y0 ? y1 - crop.y0 : 0;
  if (crop.width < kBodyFlowMinCrop || crop.height < kBodyFlowMinCrop) return std::nullopt;
  return crop;
}

// One axis of the half-pixel bilinear rule: position clamped at 0, upper neighbour at the last index.
struct HalfPixelAxis {
  uint32_t first = 0;
  uint32_t second = 0;
  float fraction = 0.0f;
};

// Precomputes the two neighbours and their mix for each output index. in_size must be at least 1.
// Reducing 4 to 2, index 0 lands at 0.5 and mixes 0 and 1 equally; enlarging 2 to 4, index 3 lands
// at 1.25 and both neighbours are 1.
std::vector<HalfPixelAxis> half_pixel_axis(uint32_t in_size, uint32_t out_size) {
  std::vector<HalfPixelAxis> axis(out_size);
  for (uint32_t i = 0; i < out_size; ++i) {
    const float position = std::max(
        static_cast<float>(in_size) * (static_cast<float>(i) + 0.5f) / static_cast<float>(out_size) - 0.5f, 0.0f);
    axis[i].first = static_cast<uint32_t>(std::floor(position));
    axis[i].second = std::min(axis[i].first + 1, in_size - 1);
    axis[i].fraction = position - static_cast<float>(axis[i].first);
  }
  return axis;
}

// Mixes across the columns first, then between the two rows. The callable takes the column before
// the row, which the samplers below must match.
template <class Sample>
float bilinear_sample(const HalfPixelAxis& column, const HalfPixelAxis& row, Sample&& at) {
  const float top = at(column.first, row.first) * (1.0f - column.fraction) + at(column.second, row.first) * column.fraction;
  const float bottom =
      at(column.first, row.second) * (1.0f - column.fraction) + at(column.second, row.second) * column.fraction;
  return top * (1.0f - row.fraction) + bottom * row.fraction;
}

// The skeleton drawn at the drawing scale, interleaved.
std::vector<float> drawn_skeleton(const BodyPose& pose, const PersonCrop& crop, const SkeletonDrawing& drawing) {
  std::vector<float> drawn(std::size_t{drawing.width} * drawing.height * kSkeletonChannels, 0.0f);
  for (std::size_t limb = 0; limb < kSkeletonLimbs.size(); ++limb) {
    const auto [a, b] = kSkeletonLimbs[limb];
    // A limb with a missing end is left out, so its channel stays zero.
    if (!keypoint_present(pose, a) || !keypoint_present(pose, b)) continue;
    const auto end = [&](std::size_t k) {
      // Relative to the crop's corner first, then scaled, because the drawing covers the crop and
      // not the image.
      return std::pair{saturating_i32((pose.keypoints[k].x - static_cast<float>(crop.x0)) * drawing.scale),
                       saturating_i32((pose.keypoints[k].y - static_cast<float>(crop.y0)) * drawing.scale)};
    };
    const auto [xa, ya] = end(a);
    const auto [xb, yb] = end(b);
    // Each limb goes into its own channel and into the last one, which gathers the whole skeleton.
    for (const std::size_t channel : {limb, kSkeletonChannels - 1}) {
      draw_skeleton_limb(drawn, channel, xa, ya, xb, yb, drawing.width, drawing.height, drawing.thickness);
    }
  }
  return drawn;
}

// The skeleton at the crop's size, read through the resize from the drawing scale when it was drawn small
// (the same samples as resizing the whole map first, without holding a crop-size map of 13 channels).
class CropSkeleton {
 public:
  CropSkeleton(std::vector<float> drawn, const PersonCrop& crop, const SkeletonDrawing& drawing)
      : drawn_(std::move(drawn)),
        width_(drawing.width),
        resized_(drawing.width != crop.width || drawing.height != crop.height),
        rows_(half_pixel_axis(drawing.height, crop.height)),
        columns_(half_pixel_axis(drawing.width, crop.width)) {}

  float at(uint32_t x, uint32_t y, std::size_t channel) const {
    // When the drawing already has the crop's size, the stored value is returned directly and no
    // mixing is done.
    if (!resized_) return drawn_value(x, y, channel);
    return bilinear_sample(columns_[x], rows_[y], [&](uint32_t sx, uint32_t sy) { return drawn_value(sx, sy, channel); });
  }

 private:
  float drawn_value(uint32_t x, uint32_t y, std::size_t channel) const {
    return drawn_[(std::size_t{y} * width_ + x) * kSkeletonChannels + channel];
  }

  std::vector<float> drawn_;
  uint32_t width_;
  bool resized_;
  std::vector<HalfPixelAxis> rows_;
  std::vector<HalfPixelAxis> columns_;
};

// The padded skeleton (background −1, the crop's values minus 1) resized to 256 × 256 and binarised.
std::vector<float> skeleton_tensor(const CropSkeleton& skeleton, const PersonCrop& crop, uint32_t pad_x,
                                   uint32_t pad_y) {
  // skeleton_tensor and crop_image_tensor must use the same padding and axes, or the skeleton
  // would shift against the photo.
  const uint32_t padded_width = crop.width + 2 * pad_x, padded_height = crop.height + 2 * pad_y;
  const auto rows = half_pixel_axis(padded_height, kBodyFlowSide);
  const auto columns = half_pixel_axis(padded_width, kBodyFlowSide);
  constexpr std::size_t plane = std::size_t{kBodyFlowSide} * kBodyFlowSide;
  std::vector<float> tensor(plane * kSkeletonChannels);
  for (std::size_t c = 0; c < kSkeletonChannels; ++c) {
    // Padding is worked out on each read, so no padded map is held in memory.
    const auto padded = [&](uint32_t px, uint32_t py) {
      if (px < pad_x || py < pad_y || px >= pad_x + crop.width || py >= pad_y + crop.height) return -1.0f;
      // Drawn pixels hold 2 and become 1; empty ones hold 0 and become −1, the same as the
      // padding.
      return skeleton.at(px - pad_x, py - pad_y, c) - 1.0f;
    };
    for (uint32_t y = 0; y < kBodyFlowSide; ++y) {
      for (uint32_t x = 0; x < kBodyFlowSide; ++x) {
        const float value = bilinear_sample(columns[x], rows[y], padded);
        // Interpolation leaves values between −1 and 1. An even mix gives 0 and counts as limb.
        tensor[c * plane + std::size_t{y} * kBodyFlowSide + x] = value < 0.0f ? -1.0f : 1.0f;
      }
    }
  }
  return tensor;
}

// The crop padded by repeating its edges, resized to 256 × 256 (bytes truncated), planes B, G, R.
std::vector<float> crop_image_tensor(const Rgb8Image& image, const PersonCrop& crop, uint32_t pad_x, uint32_t pad_y) {
  const uint32_t padded_width = crop.width + 2 * pad_x, padded_height = crop.height + 2 * pad_y;
  const auto rows = half_pixel_axis(padded_height, kBodyFlowSide);
  const auto columns = half_pixel_axis(padded_width, kBodyFlowSide);
  constexpr std::size_t plane = std::size_t{kBodyFlowSide} * kBodyFlowSide;
  std::vector<float> tensor(plane * 3);
  for (std::size_t c = 0; c < 3; ++c) {
    const auto padded = [&](uint32_t px, uint32_t py) {
      // Columns left of the crop take its first column, and those right of it its last. With a pad
      // of 10 and a width of 200, px 3 gives 0, 15 gives 5 and 215 gives 199. Comparing before
      // subtracting avoids an unsigned wrap.
      const uint32_t cx = std::min(px > pad_x ? px - pad_x : 0, crop.width - 1);
      const uint32_t cy = std::min(py > pad_y ? py - pad_y : 0, crop.height - 1);
      // person_crop has clipped the box to the image, so this index stays within its rows and
      // columns.
      return static_cast<float>(image.pixels[(std::size_t{crop.y0 + cy} * image.width + (crop.x0 + cx)) * 3 + c]);
    };
    const std::size_t out_plane = 2 - c;  // blue first
    for (uint32_t y = 0; y < kBodyFlowSide; ++y) {
      for (uint32_t x = 0; x < kBodyFlowSide; ++x) {
        const float sample = std::min(255.0f, std::max(0.0f, bilinear_sample(columns[x], rows[y], padded)));
        // The fraction is dropped, not rounded: 127.9 becomes 127. The next line maps 0 to −1 and
        // 255 to 1.
        const auto byte = static_cast<float>(static_cast<uint8_t>(sample));
        tensor[out_plane * plane + std::size_t{y} * kBodyFlowSide + x] = (byte / 255.0f - 0.5f) * 2.0f;
      }
    }
  }
  return tensor;
}

}  // namespace

// Line thickness grows with the crop's shorter side but is capped at 5; beyond that the drawing
// shrinks instead. For 800 × 600, k is 20, the thickness 5 and the scale 0.25, so the drawing is
// 200 × 150. For 120 × 100, k is 3 and the drawing keeps the crop's size.
SkeletonDrawing skeleton_drawing(uint32_t crop_width, uint32_t crop_height) {
  const uint32_t a = std::min(crop_width, crop_height) / 30;
  const uint32_t k = a >= 3 ? a : 2;
  SkeletonDrawing drawing;
  drawing.thickness = std::min(k, 5u);
  drawing.scale = static_cast<float>(drawing.thickness) / static_cast<float>(k);
  if (drawing.scale < 0.99f) {
    drawing.width = saturating_u32(static_cast<float>(crop_width) * drawing.scale);
    drawing.height = saturating_u32(static_cast<float>(crop_height) * drawing.scale);
  } else {
    drawing.scale = 1.0f;
    drawing.width = crop_width;
    drawing.height = crop_height;
  }
  return drawing;
}

// Stamps a square at each step along the line. The map must hold width × height ×
// kSkeletonChannels values. The half-width is thickness / 2 rounded down, so thickness 5 gives 5 ×
// 5 squares, and both 2 and 3 give 3 × 3.
void draw_skeleton_limb(std::span<float> map, std::size_t channel, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                        uint32_t width, uint32_t height, uint32_t thickness) {
  const int64_t n = std::max(std::llabs(int64_t{x1} - x0), std::llabs(int64_t{y1} - y0));
  // One step per pixel of the longer axis leaves no gaps: (0, 0) to (4, 2) takes 4 steps and 5
  // stamps. At least one step keeps t from dividing by zero when both ends coincide.
  const int64_t steps = n >= 2 ? n : 1;
  const auto r = static_cast<int64_t>(thickness / 2);
  for (int64_t i = 0; i <= steps; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    const int64_t px = saturating_i32(static_cast<float>(x0) + t * static_cast<float>(int64_t{x1} - x0));
    const int64_t py = saturating_i32(static_cast<float>(y0) + t * static_cast<float>(int64_t{y1} - y0));
    for (int64_t dy = -r; dy <= r; ++dy) {
      const int64_t y = py + dy;
      // Clipping is done pixel by pixel, so ends outside the drawing are allowed and the visible
      // part is still drawn.
      if (y < 0 || y >= height) continue;
      for (int64_t dx = -r; dx <= r; ++dx) {
        const int64_t x = px + dx;
        if (x < 0 || x >= width) continue;
        // Values are set, not added, so overlapping stamps and crossing limbs stay at 2, which
        // skeleton_tensor relies on.
        map[static_cast<std::size_t>((y * width + x) * int64_t{kSkeletonChannels}) + channel] = 2.0f;
      }
    }
  }
}

std::optional<BodyFlowInputs> prepare_fbbr_inputs(const Rgb8Image& image, const BodyPose& pose) {
  const auto crop = person_crop(pose, image.width, image.height);
  if (!crop) return std::nullopt;
  // A twentieth of the crop on each side: a width of 300 gets 15 and a padded width of 330.
  const uint32_t pad_x = crop->width / 20, pad_y = crop->height / 20;
  BodyFlowInputs inputs;
  const SkeletonDrawing drawing = skeleton_drawing(crop->width, crop->height);
  const CropSkeleton skeleton(drawn_skeleton(pose, *crop, drawing), *crop, drawing);
  inputs.skeleton_map = skeleton_tensor(skeleton, *crop, pad_x, pad_y);
  inputs.image = crop_image_tensor(image, *crop, pad_x, pad_y);
  // The geometry must repeat the crop and pads used for the tensors, since the flow is mapped back
  // through them. The flow itself isn't filled in here.
  FbbrPrecompute& g = inputs.geometry;
  g.roi_left = crop->x0;
  g.roi_top = crop->y0;
  g.roi_width = crop->width;
  g.roi_height = crop->height;
  g.roi_width_pad = pad_x;
  g.roi_height_pad = pad_y;
  g.paded_roi_w = crop->width + 2 * pad_x;
  g.paded_roi_h = crop->height + 2 * pad_y;
  g.img_w = image.width;
  g.img_h = image.height;
  return inputs;
}

std::expected<std::vector<float>, EngineError> run_fbbr(SessionSlotCell& slot, const BodyFlowInputs& inputs) {
  auto flow = run_with_gpu_recovery("fbbr", [&] {
    return run_in_slot(slot, [&](ModelSession& session) -> std::expected<std::vector<float>, std::string> {
      // Names and tensors are paired by position, so both lists must keep the same order.
      const std::array<const char*, 2> names = {"image", "skeleton_map"};
      const std::array<int64_t, 4> image_shape = {1, 3, kBodyFlowSide, kBodyFlowSide};
      const std::array<int64_t, 4> map_shape = {1, int64_t{kSkeletonChannels}, kBodyFlowSide, kBodyFlowSide};
      const std::array tensors = {float_input_tensor_over(inputs.image, image_shape),
                                  float_input_tensor_over(inputs.skeleton_map, map_shape)};
      auto outputs = session.run(names, tensors, session.output_name_ptrs());
      if (!outputs) return std::unexpected(std::move(outputs.error()));
      if (outputs->empty()) return std::unexpected(std::string("fbbr 模型输出为空"));
      const auto view = float_output_view(outputs->front());
      if (!view) return std::unexpected(view.error());
      // Copied out because the view reads from outputs, which ends with this lambda.
      return std::vector<float>(view->values.begin(), view->values.end());
    });
  });
  if (!flow) return flow;
  // A length other than 2 × 256 × 256 becomes an error here, the same count precompute_usable
  // later asks for.
  if (auto full = require_model_output("fbbr", *flow, std::size_t{2} * kBodyFlowSide * kBodyFlowSide); !full) {
    return std::unexpected(std::move(full.error()));
  }
  return flow;
}

}  // namespace engine
