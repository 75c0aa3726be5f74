/*
 * Cuts the rectangle a pasted face may change out of a photo and returns it as a size-limited
 * JPEG. Landmarks become an anchor, the anchor a crop matrix, and the matrix's crop-to-photo
 * direction a rectangle, which is clipped before its pixels are cut. Errors of the crop warp or
 * the encoder travel back in the result, and no state is kept between calls.
 */
#include "live_portrait/roi_preview.h"

#include <algorithm>
#include <cmath>

#include "image/image_crop.h"
#include "image/jpeg/jpeg_encode.h"
#include "image/resample.h"
#include "live_portrait/face_crop.h"
#include "live_portrait/paste.h"

namespace engine {
namespace {

constexpr uint32_t kPreviewLongSide = 640;
constexpr float kPreviewQuality = 92.0f;
constexpr int32_t kSubsampling420 = 2;
constexpr float kPreviewRoiMargin = 2.0f;

uint32_t scaled_preview_side(uint32_t side, double factor) {
  // The lower bound of 1 matters for very thin cuts: 2000 × 1 has the factor 0.32, and its short
  // side would round to 0.
  return static_cast<uint32_t>(std::max(1.0, std::round(static_cast<double>(side) * factor)));
}

}  // namespace

PixelSize roi_preview_size(uint32_t width, uint32_t height) {
  const uint32_t long_side = std::max(width, height);
  if (long_side <= kPreviewLongSide) return {width, height};
  // Both sides share one factor, so the aspect ratio holds up to rounding: 1000 × 500 gives 0.64
  // and thus 640 × 320.
  const double factor = static_cast<double>(kPreviewLongSide) / long_side;
  return {scaled_preview_side(width, factor), scaled_preview_side(height, factor)};
}

PasteRoi clip_paste_roi(PasteRoi roi, uint32_t width, uint32_t height) {
  // The corner is limited first so that width - roi.x cannot wrap below zero. In an image 100
  // wide, x = 90 with width 30 keeps 10 columns, and x = 120 ends as an empty rectangle at 100.
  roi.x = std::min(roi.x, width);
  roi.y = std::min(roi.y, height);
  roi.width = std::min(roi.width, width - roi.x);
  roi.height = std::min(roi.height, height - roi.y);
  return roi;
}

std::expected<std::vector<uint8_t>, EngineError> encode_roi_preview_jpeg(const Rgb8Image& image) {
  const PixelSize size = roi_preview_size(image.width, image.height);
  if (size.width == image.width && size.height == image.height) {
    return encode_jpeg_turbo(image, kSubsampling420, kPreviewQuality);
  }
  return encode_jpeg_turbo(resize_rgb8(image, size.width, size.height, ResampleFilter::Triangle), kSubsampling420,
                           kPreviewQuality);
}

std::expected<std::vector<uint8_t>, EngineError> face_roi_preview_jpeg(const Rgb8Image& photo,
                                                                       std::span<const FacePoint> points,
                                                                       float crop_scale) {
  const FaceAnchor anchor = face_anchor_from_landmarks(points, clamp_crop_scale(crop_scale), kFaceCropVerticalShift);
  auto crop = lp_crop_matrix(photo, {anchor.centre_x, anchor.centre_y}, anchor.width, kFaceCropSide, anchor.angle);
  if (!crop) return std::unexpected(std::move(crop.error()));
  const Matrix3& m = crop->to_photo;
  const PasteRoi roi = clip_paste_roi(
      paste_roi_bounds({m[0], m[1], m[2], m[3], m[4], m[5]}, photo.width, photo.height, kPreviewRoiMargin), photo.width,
      photo.height);
  return encode_roi_preview_jpeg(crop_rgb8(photo, roi.x, roi.y, roi.width, roi.height));
}

}  // namespace engine
