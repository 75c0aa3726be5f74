/*
 * Brightens both eyes of each face in turn, working on one image that is handed on from face to
 * face. The slider degree is turned into base amounts, which each eye scales by its openness
 * before the white, iris and sharpening passes run. The pixels around a face are saved before its
 * first pass, because the passes write in place and a later one can fail after an earlier one has
 * changed the image.
 */
#include "portrait_retouching/eye_enhancement/eye_brightening.h"

#include <algorithm>
#include <expected>
#include <string>
#include <vector>

#include "portrait_retouching/eye_enhancement/eye_passes.h"
#include "portrait_retouching/retouch_log.h"
#include "portrait_retouching/shared/saturating_cast.h"
#include "runtime/logging.h"

namespace engine {
namespace {

// At degree 1 and openness 1 the white amount is 0.35, the iris amount 0.35 * 0.5 = 0.175 and the
// sharpening amount (0.35 + 0.175) * 0.1 = 0.0525.
constexpr float kEyeWhiteFactor = 0.35f;
constexpr float kEyeIrisFactor = 0.5f;
constexpr float kEyeSharpenFactor = 0.5f * 0.2f;

// `size` must be at least 1, since size - 1 wraps at zero; run_eye_brightening returns early for
// an empty image.
uint32_t roi_bound(float value, uint32_t size) {
  return saturating_u32(std::min(std::max(value, 0.0f), static_cast<float>(size - 1)));
}

// The three passes of one eye on `image`, each on the previous one's result.
std::expected<void, std::string> brighten_one_eye(WorkingRgb& image, const EyeRegionMasks& eye, const MaskRect& roi,
                                                  float white_base, float iris_base) {
  const float white = white_base * eye.openness;
  const float iris = iris_base * eye.openness;
  const float sharpen = (white + iris) * kEyeSharpenFactor;
  const auto placed = [&](const bridge::Array2F32& mask) { return PlacedEyeMask{mask, eye.first_row, eye.first_column}; };
  if (white > 0.0f) {
    // An error returns at once and keeps what earlier passes wrote; undoing that is left to the
    // caller.
    if (auto done = eye_brighten_lab_b_in_place(image, placed(eye.white_mask), roi, white); !done) return done;
  }
  if (iris > 0.0f) {
    if (auto done = eye_brighten_lab_a_in_place(image, placed(eye.iris_mask), roi, iris); !done) return done;
  }
  if (sharpen > 0.0f) return eye_sharpen_cpu_in_place(image, placed(eye.eye_mask), roi, sharpen);
  return {};
}

// The pixels of `roi`, so that a face whose pass fails can be put back as it was.
class RoiBackup {
 public:
  RoiBackup(const WorkingRgb& image, const MaskRect& roi) : _roi(roi) {
    for (std::size_t i = 0; i < row_count(); ++i) {
      const auto from = row_start(image, i);
      _pixels.insert(_pixels.end(), from, from + row_length());
    }
  }
  void restore(WorkingRgb& image) const {
    auto from = _pixels.begin();
    for (std::size_t i = 0; i < row_count(); ++i, from += row_length())
      std::copy(from, from + row_length(), image.data.begin() + (row_start(image, i) - image.data.cbegin()));
  }

 private:
  std::size_t row_count() const {
    // An inverted rectangle counts as no rows, so nothing is saved or restored and row_length is
    // not called.
    if (_roi.last_row < _roi.first_row || _roi.last_column < _roi.first_column) return 0;
    return std::size_t{_roi.last_row} - _roi.first_row + 1;
  }
  // Both column bounds are inclusive, hence the + 1; three floats per pixel.
  std::ptrdiff_t row_length() const { return static_cast<std::ptrdiff_t>(_roi.last_column - _roi.first_column + 1) * 3; }
  std::vector<float>::const_iterator row_start(const WorkingRgb& image, std::size_t i) const {
    return image.data.cbegin() + static_cast<std::ptrdiff_t>(((_roi.first_row + i) * image.width + _roi.first_column) * 3);
  }

  MaskRect _roi;
  std::vector<float> _pixels;
};

}  // namespace

MaskRect eye_brightening_roi(const FaceBox& box, uint32_t width, uint32_t height) {
  const float cx = box.x + box.width / 2.0f;
  const float cy = box.y + box.height / 2.0f;
  // A box at (100, 100), 50 wide and 100 high, has its centre at (125, 150) and half = 80: rows 70
  // to 230, columns 45 to 205. In an image 200 wide the last column becomes 199.
  const float half = std::max(box.width, box.height) * 1.6f * 0.5f;
  return {roi_bound(cy - half, height), roi_bound(cy + half, height), roi_bound(cx - half, width),
          roi_bound(cx + half, width)};
}

WorkingRgb run_eye_brightening(std::span<const RetouchFace> faces, std::span<const std::optional<FaceCache>> caches,
                               WorkingRgb image, float degree) {
  if (degree <= 0.0f || image.width == 0 || image.height == 0) return image;
  const float white_base = degree * kEyeWhiteFactor;
  const float iris_base = white_base * kEyeIrisFactor;
  for (std::size_t k = 0; k < faces.size(); ++k) {
    // Both eyes must be present in the cache, even if only one of them is valid.
    if (k >= caches.size() || !caches[k] || !caches[k]->first_eye || !caches[k]->second_eye) continue;
    const MaskRect roi = eye_brightening_roi(faces[k].box, image.width, image.height);
    // Taken after the earlier faces are done, so a restore keeps their results where the
    // rectangles overlap.
    const RoiBackup before(image, roi);
    std::expected<void, std::string> face_result;
    for (const EyeRegionMasks* eye : {&*caches[k]->first_eye, &*caches[k]->second_eye}) {
      // Once the first eye has failed the second is not tried, as the restore below would discard
      // its result too.
      if (!eye->valid || !face_result) continue;
      face_result = brighten_one_eye(image, *eye, roi, white_base, iris_base);
    }
    if (!face_result) {
      log_warn(kRetouchLogModule, "人脸 {} 亮眼失败: {}", k + 1, face_result.error());
      before.restore(image);
    }
  }
  return image;
}

}  // namespace engine
