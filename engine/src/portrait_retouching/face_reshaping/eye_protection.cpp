/*
 * Builds one weight per field element, starting at 1, and multiplies the field by it at the end.
 * The eye classes lower the weights first, where they are usable, and the two landmark blobs then
 * lower them further. As both steps multiply, either source alone is enough to hold an eye still,
 * and missing classes leave the blobs working.
 */
#include "portrait_retouching/face_reshaping/eye_protection.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "portrait_retouching/face_reshaping/displacement_field_ops.h"
#include "portrait_retouching/face_reshaping/field_mask_filters.h"

namespace engine {
namespace {

struct EyeBlob {
  WarpPoint centre;
  float sigmaX = 1.0f;
  float sigmaY = 1.0f;
};

EyeBlob eye_blob(std::span<const WarpPoint> landmarks, std::size_t first) {
  WarpBounds box;
  // Ten consecutive landmarks make one eye, so the span must reach index 96 for the second.
  for (std::size_t k = first; k < first + 10; ++k) box.fold(landmarks[k]);
  // A 40 by 16 box gives sigmas of 32 and 12. The inner floors keep a collapsed box usable: a
  // single point still gives 3.2 and 1.5, so eye_blob_value does not divide by zero.
  return {{(box.minX + box.maxX) / 2.0f, (box.minY + box.maxY) / 2.0f},
          std::max(0.8f * std::max(box.maxX - box.minX, 4.0f), 1.0f),
          std::max(0.75f * std::max(box.maxY - box.minY, 2.0f), 1.0f)};
}

float eye_blob_value(const EyeBlob& b, float px, float py) {
  const float u = (px - b.centre.x) / b.sigmaX;
  const float v = (py - b.centre.y) / b.sigmaY;
  return std::exp(-0.5f * (u * u + v * v));
}

// (1 − softened eye classes) over the region, when some eye class of image size shows in the window.
void apply_eye_class_protection(std::vector<float>& weights, const DisplacementField& field, int32_t width,
                                int32_t height, const FaceClassMap* classes) {
  std::vector<const ClassMask*> eyes;
  for (uint64_t id : {uint64_t{4}, uint64_t{5}})
    if (const ClassMask* grid = image_sized_class(classes, id, static_cast<uint32_t>(width), static_cast<uint32_t>(height)))
      eyes.push_back(grid);
  if (eyes.empty()) return;
  // Three extra pixels on each side let eye pixels just outside the field still spread into it;
  // the window is then clipped to the image.
  const int32_t ys = std::max(field.y0 - 3, 0);
  const int32_t ye = std::min(field.y0 + static_cast<int32_t>(field.height) + 3, height);
  const int32_t xs = std::max(field.x0 - 3, 0);
  const int32_t xe = std::min(field.x0 + static_cast<int32_t>(field.width) + 3, width);
  if (ye <= ys || xe <= xs) return;
  FloatGrid window(static_cast<std::size_t>(ye - ys), static_cast<std::size_t>(xe - xs));
  bool any = false;
  for (std::size_t r = 0; r < window.rows; ++r)
    for (std::size_t c = 0; c < window.cols; ++c) {
      const std::size_t y = static_cast<std::size_t>(ys) + r;
      const std::size_t x = static_cast<std::size_t>(xs) + c;
      const bool set = std::any_of(eyes.begin(), eyes.end(), [&](const ClassMask* g) { return g->at(y, x) > 0.5f; });
      window.at(r, c) = set ? 1.0f : 0.0f;
      any = any || set;
    }
  // With no eye pixel in the window the weights stay as they are and the two filters are not run.
  if (!any) return;
  const FloatGrid soft = gaussian_blur_field(disk_max_filter(window, 14), 25);
  for (std::size_t i = 0; i < field.height; ++i)
    for (std::size_t j = 0; j < field.width; ++j) {
      // Shifts from field to window rows: field.y0 = 10 gives ys = 7, so field row 0 reads window
      // row 3. With field.y0 = -5, ys is 0 and the first five rows come out negative, so they keep
      // their weight.
      const int64_t r = int64_t{field.y0} - ys + static_cast<int64_t>(i);
      const int64_t c = int64_t{field.x0} - xs + static_cast<int64_t>(j);
      if (r < 0 || c < 0 || r >= static_cast<int64_t>(soft.rows) || c >= static_cast<int64_t>(soft.cols)) continue;
      const float& w = weights[i * field.width + j];
      weights[i * field.width + j] = (1.0f - soft.at(static_cast<std::size_t>(r), static_cast<std::size_t>(c))) * w;
    }
}

}  // namespace

void protect_eyes_in_field(DisplacementField& field, int32_t width, int32_t height, const FaceClassMap* classes,
                           std::span<const WarpPoint> landmarks) {
  if (field.width == 0 || field.height == 0) return;
  std::vector<float> weights(field.width * field.height, 1.0f);
  apply_eye_class_protection(weights, field, width, height, classes);
  const EyeBlob a = eye_blob(landmarks, 33);
  const EyeBlob b = eye_blob(landmarks, 87);
  for (std::size_t i = 0; i < field.height; ++i) {
    const float py = static_cast<float>(field.y0 + static_cast<int32_t>(i)) + 0.5f;
    for (std::size_t j = 0; j < field.width; ++j) {
      const float px = static_cast<float>(field.x0 + static_cast<int32_t>(j)) + 0.5f;
      // The larger blob is taken, not the sum, so overlapping blobs cannot push the weight below
      // zero.
      const float g = std::min(std::max(eye_blob_value(a, px, py), eye_blob_value(b, px, py)), 1.0f);
      // A class weight of 0.5 under a blob value of 0.6 leaves 0.4 * 0.5 = 0.2 of the
      // displacement.
      weights[i * field.width + j] = (1.0f - g) * weights[i * field.width + j];
    }
  }
  scale_field_by_mask(field, weights);
}

}  // namespace engine
