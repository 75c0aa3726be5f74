/*
 * Finds the teeth as the mouth opening without the lips and makes them brighter and less yellow by
 * lowering saturation and raising value. Each face is expanded to a window of the photo; the
 * windows are merged into one mask over a small region, which is blurred, gated by brightness,
 * blurred again and eased. teeth_whitening_region holds that path, and both the full-size mask and
 * whiten_teeth build on it. Two nested boxes run through the code: the inner one bounds the pixels
 * that may change, the outer one adds the rim that the blurs read.
 */
#include "portrait_retouching/teeth_adjustment/teeth_whitening.h"

#include <tbb/parallel_for.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "gpu/mask_expansion.h"
#include "image/mask_utils.h"
#include "portrait_retouching/skin_adjustment/skin_color_kernels.h"
#include "portrait_retouching/skin_adjustment/skin_color_maps.h"

namespace engine {
namespace {

constexpr uint32_t kMouthClass = 11;
constexpr uint32_t kUpperLipClass = 12;
constexpr uint32_t kLowerLipClass = 13;
// Serves twice: as the least mask value that counts when the box is found, and as the least that
// is whitened in the end.
constexpr float kTeethPresence = 0.01f;
constexpr std::size_t kTeethBoxMargin = 5;
constexpr std::size_t kTeethBlurMargin = 3;

// One face's mouth opening less both lips over the photo pixels its crop reaches (0 everywhere else).
struct FaceTeeth {
  MaskPlaneWindow window;
  std::vector<float> values;  // window.height rows of window.width
};

// Nothing without a parsing or a mouth class.
std::optional<FaceTeeth> face_teeth(const RetouchFace& face, uint32_t width, uint32_t height) {
  // The mouth class is required, while the lips are optional: a lip without a mask is left out
  // below and nothing is subtracted for it.
  if (!face.parsing || !face.parsing->masks.contains(kMouthClass)) return std::nullopt;
  AlignedFaceMasks aligned;
  aligned.affine = face.parsing->affine;
  constexpr std::array<uint64_t, 3> kClasses = {kMouthClass, kUpperLipClass, kLowerLipClass};
  for (const uint64_t id : kClasses)
    if (const auto found = face.parsing->masks.find(static_cast<uint32_t>(id)); found != face.parsing->masks.end())
      aligned.masks.emplace(id, found->second);
  WindowedPhotoMasks expanded = expand_mask_window(aligned, kClasses, width, height);
  FaceTeeth teeth{expanded.window, std::move(expanded.masks[kMouthClass])};
  if (teeth.values.size() != size_t{teeth.window.width} * teeth.window.height) return teeth;
  for (const uint64_t lip : {uint64_t{kUpperLipClass}, uint64_t{kLowerLipClass}}) {
    const auto found = expanded.masks.find(lip);
    if (found == expanded.masks.end() || found->second.size() != teeth.values.size()) continue;
    for (size_t i = 0; i < teeth.values.size(); ++i) teeth.values[i] -= found->second[i];
  }
  // Where a lip outweighs the mouth the difference is negative, as with 0.3 - 0.8 = -0.5, and
  // becomes 0.
  for (float& v : teeth.values) v = std::max(v, 0.0f);
  return teeth;
}

// Every face's teeth, found side by side: each face's expansion is its own work.
std::vector<FaceTeeth> faces_teeth(std::span<const RetouchFace> faces, uint32_t width, uint32_t height) {
  // Each task writes only its own slot, so no lock is needed, and collecting the slots afterwards
  // keeps the order of the faces.
  std::vector<std::optional<FaceTeeth>> found(faces.size());
  tbb::parallel_for(size_t{0}, faces.size(), [&](size_t i) { found[i] = face_teeth(faces[i], width, height); });
  std::vector<FaceTeeth> teeth;
  for (std::optional<FaceTeeth>& face : found)
    if (face) teeth.push_back(std::move(*face));
  return teeth;
}

// The box of the pixels where any face's teeth reach the presence threshold.
std::optional<MaskBox> teeth_box(std::span<const FaceTeeth> faces) {
  std::optional<MaskBox> box;
  for (const FaceTeeth& face : faces) {
    for (size_t y = 0; y < face.window.height; ++y) {
      for (size_t x = 0; x < face.window.width; ++x) {
        // Negated so that a NaN is skipped as well. Window positions turn into photo positions by
        // adding the window's top and left.
        if (!(face.values[y * face.window.width + x] >= kTeethPresence)) continue;
        const size_t row = face.window.top + y;
        const size_t col = face.window.left + x;
        if (!box) box = MaskBox{row, row, col, col};
        box->first_row = std::min(box->first_row, row);
        box->last_row = std::max(box->last_row, row);
        box->first_col = std::min(box->first_col, col);
        box->last_col = std::max(box->last_col, col);
      }
    }
  }
  return box;
}

// Widens an inclusive box on all sides and stops at the image's edge. The comparison comes before
// the subtraction because an unsigned value would wrap: first row 3 grown by 5 gives 0, and last
// row 98 of 100 gives 99. rows and cols must be above 0.
MaskBox grow_box(const MaskBox& box, std::size_t by, std::size_t rows, std::size_t cols) {
  return {box.first_row > by ? box.first_row - by : 0, std::min(box.last_row + by, rows - 1),
          box.first_col > by ? box.first_col - by : 0, std::min(box.last_col + by, cols - 1)};
}

// The largest of the faces' teeth at each pixel of the region, a grid of the region's size.
FloatGrid teeth_over_region(std::span<const FaceTeeth> faces, const MaskBox& region) {
  // The bounds are inclusive, hence the + 1: rows 10 to 19 make a grid of 10 rows.
  FloatGrid grid(region.last_row - region.first_row + 1, region.last_col - region.first_col + 1);
  for (const FaceTeeth& face : faces) {
    // The overlap of window and region, with exclusive ends. Where they don't meet, first is not
    // below last and the loops do nothing.
    const size_t first_row = std::max<size_t>(region.first_row, face.window.top);
    const size_t last_row = std::min<size_t>(region.last_row + 1, size_t{face.window.top} + face.window.height);
    const size_t first_col = std::max<size_t>(region.first_col, face.window.left);
    const size_t last_col = std::min<size_t>(region.last_col + 1, size_t{face.window.left} + face.window.width);
    for (size_t row = first_row; row < last_row; ++row) {
      const float* from = &face.values[(row - face.window.top) * face.window.width];
      for (size_t col = first_col; col < last_col; ++col) {
        float& to = grid.at(row - region.first_row, col - region.first_col);
        // The maximum keeps overlapping faces from adding up to more than either of them.
        to = std::max(to, from[col - face.window.left]);
      }
    }
  }
  return grid;
}

// Replaces the grid by its box blur.
void blur_teeth_region(FloatGrid& grid, std::size_t size) {
  grid = box_blur_mask(FloatGridView(grid.values.data(), grid.rows, grid.cols, static_cast<std::ptrdiff_t>(grid.cols), 1),
                       size);
}

// The encoded channels as the teeth steps read them: red only capped at 1, green and blue within 0..1.
Rgb3f teeth_encoded(Rgb3f working) {
  const Rgb3f linear = working_pixel_to_srgb_linear(working);
  const float red = std::min(linear[0], 1.0f);
  // Red has no lower limit here: -0.01 follows the linear segment and gives -0.1292.
  const float encoded_red = red <= 0.0031308f ? 12.92f * red : srgb_encode(red);
  return {encoded_red, srgb_encode(linear[1]), srgb_encode(linear[2])};
}

}  // namespace

Rgb3f whiten_teeth_pixel(Rgb3f pixel, float strength) {
  // Value covers up to a fifth of its distance to 1 and saturation loses up to half, for strengths
  // up to 1. With strength 0.5, a value of 0.6 becomes 0.6 + 0.4 × 0.5 × 0.2 = 0.64 and a
  // saturation of 0.4 becomes 0.75 × 0.4 = 0.3.
  Hsv hsv = skin_rgb_to_hsv(teeth_encoded(pixel), 1e-6f);
  hsv.v = std::min(1.0f, hsv.v + (1.0f - hsv.v) * strength * 0.2f);
  hsv.s = std::max(0.0f, (1.0f - 0.5f * strength) * hsv.s);
  return srgb_plain_to_working(skin_hsv_to_rgb(hsv));
}

// Fades the mask out in the dark parts of the mouth. Between the limits the brightness is first
// mapped to 0..1, so 0.25 gives 0.5, and easing it twice makes the change steeper in the middle
// and flatter at both ends.
float teeth_brightness_gate(float largest_encoded) {
  if (largest_encoded < 0.15f) return 0.0f;
  if (largest_encoded >= 0.35f) return 1.0f;
  return skin_smoothstep(skin_smoothstep((largest_encoded - 0.15f) / 0.2f));
}

std::optional<TeethRegion> teeth_whitening_region(std::span<const RetouchFace> faces, const WorkingRgb& image) {
  // An empty image must leave here, since grow_box subtracts 1 from the unsigned height and width.
  if (faces.empty() || image.width == 0 || image.height == 0) return std::nullopt;
  const std::vector<FaceTeeth> teeth = faces_teeth(faces, image.width, image.height);
  const std::optional<MaskBox> found = teeth_box(teeth);
  if (!found) return std::nullopt;
  const MaskBox box = grow_box(*found, kTeethBoxMargin, image.height, image.width);
  // The blurs of 5 and 3 reach 2 and 1 pixels to each side, 3 together, so this rim gives the
  // pixels of the inner box their real neighbours.
  const MaskBox region = grow_box(box, kTeethBlurMargin, image.height, image.width);
  FloatGrid mask = teeth_over_region(teeth, region);
  blur_teeth_region(mask, 5);
  // The gate covers the inner box only. The rim lies more than 5 pixels from the nearest value at
  // the presence threshold, so it holds only faint values for the second blur.
  tbb::parallel_for(box.first_row, box.last_row + 1, [&](std::size_t y) {
    for (std::size_t x = box.first_col; x <= box.last_col; ++x) {
      const float* p = &image.data[(y * image.width + x) * 3];
      const Rgb3f encoded = teeth_encoded(Rgb3f{p[0], p[1], p[2]});
      // The mask has the region's size, so photo positions are shifted by the region's first row
      // and column.
      mask.at(y - region.first_row, x - region.first_col) *=
          teeth_brightness_gate(std::max({encoded[0], encoded[1], encoded[2]}));
    }
  });
  // Softens the edges that the brightness gate cut into the mask.
  blur_teeth_region(mask, 3);
  for (std::size_t y = box.first_row; y <= box.last_row; ++y)
    for (std::size_t x = box.first_col; x <= box.last_col; ++x) {
      float& m = mask.at(y - region.first_row, x - region.first_col);
      m = skin_smoothstep(m);
    }
  return TeethRegion{std::move(mask), region, box};
}

std::optional<TeethMask> teeth_whitening_mask(std::span<const RetouchFace> faces, const WorkingRgb& image) {
  std::optional<TeethRegion> teeth = teeth_whitening_region(faces, image);
  if (!teeth) return std::nullopt;
  FloatGrid mask(image.height, image.width);
  // Copies the whole region, rim included, to its place in the photo; the box is passed along
  // because only its pixels went through the gate and the final easing.
  for (std::size_t y = 0; y < teeth->mask.rows; ++y)
    std::copy(teeth->mask.row(y), teeth->mask.row(y) + teeth->mask.cols,
              &mask.at(teeth->region.first_row + y, teeth->region.first_col));
  return TeethMask{std::move(mask), teeth->box};
}

// Takes the image by value and returns it, so a caller that moves it in needs no second full-size
// image. It comes back unchanged for a degree of 0 or less, or when no teeth are found.
std::expected<WorkingRgb, std::string> whiten_teeth(std::span<const RetouchFace> faces, WorkingRgb image, float degree) {
  if (degree <= 0.0f) return image;
  // The mask is complete before the first pixel is written, so the brightness gate has seen only
  // original colours.
  const std::optional<TeethRegion> teeth = teeth_whitening_region(faces, image);
  if (!teeth) return image;
  const MaskBox& box = teeth->box;
  tbb::parallel_for(box.first_row, box.last_row + 1, [&](std::size_t y) {
    for (std::size_t x = box.first_col; x <= box.last_col; ++x) {
      const float m = teeth->mask.at(y - teeth->region.first_row, x - teeth->region.first_col);
      if (!(m >= kTeethPresence)) continue;
      // A full mask at degree 0.5 gives 0.36. At degree 1 a mask of 0.01 passes the test above but
      // gives 0.0072 and is dropped by the next one.
      const float strength = m * degree * 0.72f;
      if (strength < 0.01f) continue;
      // Each task writes pixels of its own row only, so the rows can run side by side on the one
      // image.
      float* pixel = &image.data[(y * image.width + x) * 3];
      const Rgb3f whitened = whiten_teeth_pixel(Rgb3f{pixel[0], pixel[1], pixel[2]}, strength);
      std::copy(whitened.begin(), whitened.end(), pixel);
    }
  });
  return image;
}

}  // namespace engine
