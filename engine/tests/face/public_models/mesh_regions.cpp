/*
 * Turns a face mesh and a matting model's output into pixel masks of a photo, and measures how
 * much of such a region another mask covers. Contours given as mesh indices go through one
 * even-odd fill; the skin is the oval with the other parts subtracted. Hair and clothes are the
 * matte's person pixels sorted by bands measured from the oval's bounds. Masks are matched by flat
 * row-major index without a size check, so those combined must belong to the same photo size.
 */
#include "face/public_models/mesh_regions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "face/mesh/face_mesh_for_face.h"
#include "face/public_models/public_face_models.h"
#include "image/imagenet_tensor.h"
#include "image/resample.h"
#include "models/session_runner.h"

namespace engine::testing {
namespace {

// The contours are rings in drawing order: the fill joins the last index to the first, so none
// repeats its start, and reordering the indices would change the shape.
constexpr std::array<size_t, 36> kFaceOval = {10,  338, 297, 332, 284, 251, 389, 356, 454, 323, 361, 288,
                                              397, 365, 379, 378, 400, 377, 152, 148, 176, 149, 150, 136,
                                              172, 58,  132, 93,  234, 127, 162, 21,  54,  103, 67,  109};
constexpr std::array<size_t, 16> kEyeA = {33, 7, 163, 144, 145, 153, 154, 155, 133, 173, 157, 158, 159, 160, 161, 246};
constexpr std::array<size_t, 16> kEyeB = {362, 382, 381, 380, 374, 373, 390, 249,
                                          263, 466, 388, 387, 386, 385, 384, 398};
constexpr std::array<size_t, 10> kBrowA = {70, 63, 105, 66, 107, 55, 65, 52, 53, 46};
constexpr std::array<size_t, 10> kBrowB = {300, 293, 334, 296, 336, 285, 295, 282, 283, 276};
constexpr std::array<size_t, 20> kLipsOutline = {61, 185, 40, 39, 37, 0, 267, 269, 270, 409,
                                                 291, 375, 321, 405, 314, 17, 84, 181, 91, 146};
constexpr std::array<size_t, 24> kNose = {168, 417, 351, 419, 248, 281, 363, 360, 279, 358, 327, 326,
                                          2,   97,  98,  129, 49,  131, 134, 51,  3,   196, 122, 193};
// Each lip from the mouth's left corner along its outer edge and back along the opening's edge.
constexpr std::array<size_t, 22> kUpperLip = {61, 185, 40, 39, 37, 0, 267, 269, 270, 409, 291,
                                              308, 415, 310, 311, 312, 13, 82, 81, 80, 191, 78};
constexpr std::array<size_t, 22> kLowerLip = {61, 146, 91, 181, 84, 17, 314, 405, 321, 375, 291,
                                              308, 324, 318, 402, 317, 14, 87, 178, 88, 95, 78};
// The inner edges of both lips as one ring, sharing its points with kUpperLip and kLowerLip.
constexpr std::array<size_t, 20> kMouthOpening = {78, 191, 80, 81, 82, 13, 312, 311, 310, 415,
                                                  308, 324, 318, 402, 317, 14, 87, 178, 88, 95};
constexpr uint32_t kPersonMattingSide = 1024;

// Logits are compared directly, without a sigmoid: 1 / (1 + e^0) is 0.5 and 1 / (1 + e^2.2) is
// about 0.1. A pixel between the two limits is neither person nor background.
constexpr float kPersonLogit = 0.0f;       // probability one half
constexpr float kBackgroundLogit = -2.2f;  // probability 0.1

}  // namespace

PersonMatte person_matte(const Rgb8Image& photo) {
  const size_t pixels = size_t{photo.width} * photo.height;
  // Both masks get the photo's size up front, so callers can index them even when an early return
  // leaves every flag false.
  PersonMatte matte{{photo.width, photo.height, std::vector<bool>(pixels)},
                    {photo.width, photo.height, std::vector<bool>(pixels)}};
  const auto model =
      public_model<ModelKind::portrait_matting>("portrait_matting", "birefnet_portrait/birefnet_portrait_fp16.onnx");
  if (!model || !model->slot) return matte;
  // The photo is stretched to a square whatever its aspect, so the loop below maps x and y back
  // with separate scales.
  const Rgb8Image input = resize_rgb8(photo, kPersonMattingSide, kPersonMattingSide, ResampleFilter::Triangle);
  const auto logits = run_session_single_input(*model->slot, {{1, 3, kPersonMattingSide, kPersonMattingSide},
                                                               imagenet_planar_tensor(input)});
  EXPECT_TRUE(logits) << (logits ? "" : logits.error());
  if (!logits || logits->size() != size_t{kPersonMattingSide} * kPersonMattingSide) return matte;
  // Nearest sample of the model's square output at the photo's own size.
  for (uint32_t y = 0; y < photo.height; ++y) {
    for (uint32_t x = 0; x < photo.width; ++x) {
      // Multiplying before dividing keeps the precision, and the index stays below 1024: in a
      // photo 1920 wide, x = 1919 gives 1919 × 1024 / 1920 = 1023.
      const size_t my = size_t{y} * kPersonMattingSide / photo.height;
      const size_t mx = size_t{x} * kPersonMattingSide / photo.width;
      const float logit = (*logits)[my * kPersonMattingSide + mx];
      matte.person.inside[size_t{y} * photo.width + x] = logit > kPersonLogit;
      matte.background.inside[size_t{y} * photo.width + x] = logit <= kBackgroundLogit;
    }
  }
  return matte;
}

std::span<const size_t> mesh_contour(MeshPart part) {
  // There is no default case, so a compiler can warn when a new part is not handled. The spans
  // view arrays of static storage and stay valid for the whole run.
  switch (part) {
    case MeshPart::oval: return kFaceOval;
    case MeshPart::eye_a: return kEyeA;
    case MeshPart::eye_b: return kEyeB;
    case MeshPart::brow_a: return kBrowA;
    case MeshPart::brow_b: return kBrowB;
    case MeshPart::nose: return kNose;
    case MeshPart::upper_lip: return kUpperLip;
    case MeshPart::lower_lip: return kLowerLip;
    case MeshPart::mouth_opening: return kMouthOpening;
    case MeshPart::lips: return kLipsOutline;
  }
  return {};
}

OvalExtent oval_extent(std::span<const FacePoint> mesh) {
  // Starting from a point of the oval, not from zero, keeps the bounds right wherever the face
  // lies. The mesh needs at least 455 points, as the oval's highest index is 454, so an empty mesh
  // must not get here.
  const FacePoint first = mesh[kFaceOval[0]];
  OvalExtent e{first.x, first.y, first.x, first.y};
  for (const size_t i : kFaceOval) {
    e.left = std::min(e.left, mesh[i].x);
    e.right = std::max(e.right, mesh[i].x);
    e.top = std::min(e.top, mesh[i].y);
    e.bottom = std::max(e.bottom, mesh[i].y);
  }
  return e;
}

size_t PixelRegion::count() const { return static_cast<size_t>(std::count(inside.begin(), inside.end(), true)); }

// Fills row by row: it collects where the edges cross the line through the row's pixel centres,
// sorts those crossings and walks the row once. Flags are only ever set, so what the region
// already holds is kept, and an empty index list changes nothing.
void add_polygon(PixelRegion& region, std::span<const FacePoint> mesh, std::span<const size_t> indices) {
  std::vector<float> crossings;
  for (uint32_t y = 0; y < region.height; ++y) {
    const float py = static_cast<float>(y) + 0.5f;
    crossings.clear();
    // j trails k by one and starts at the last index, which adds the closing edge.
    for (size_t k = 0, j = indices.size() - 1; k < indices.size(); j = k++) {
      const FacePoint a = mesh[indices[k]];
      const FacePoint b = mesh[indices[j]];
      // An end exactly on the line counts as not below it, so a corner there is not counted twice
      // where the outline passes through. Horizontal edges are skipped as well, which keeps the
      // divisor in the next step from being zero.
      if ((a.y > py) == (b.y > py)) continue;
      const float x = (b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x;
      if (!std::isnan(x)) crossings.push_back(x);  // no pixel centre lies left of a NaN
    }
    if (crossings.empty()) continue;
    std::ranges::sort(crossings);
    // A pixel centre is inside when an odd number of the row's crossings lie right of it.
    size_t passed = 0;
    // With crossings at 2.2 and 5.0, pixel 1 (centre 1.5) has two to its right and stays out,
    // pixels 2 to 4 have one and are set, and pixel 5 has none. Centres only grow along the row,
    // so passed never has to move back.
    for (uint32_t x = 0; x < region.width; ++x) {
      const float px = static_cast<float>(x) + 0.5f;
      while (passed < crossings.size() && !(px < crossings[passed])) ++passed;
      if ((crossings.size() - passed) % 2 == 1) region.inside[size_t{y} * region.width + x] = true;
    }
  }
}

PixelRegion mesh_polygon(std::span<const FacePoint> mesh, std::span<const size_t> indices, uint32_t width,
                         uint32_t height) {
  PixelRegion region{width, height, std::vector<bool>(size_t{width} * height)};
  add_polygon(region, mesh, indices);
  return region;
}

// The region is a copy unless the caller moves it in; taken is read at the same indices and must
// be at least as long.
PixelRegion without(PixelRegion region, const PixelRegion& taken) {
  for (size_t i = 0; i < region.inside.size(); ++i) region.inside[i] = region.inside[i] && !taken.inside[i];
  return region;
}

PixelRegion face_skin_region(std::span<const FacePoint> mesh, uint32_t width, uint32_t height) {
  PixelRegion skin = mesh_polygon(mesh, kFaceOval, width, height);
  for (const std::span<const size_t> part : {std::span<const size_t>(kEyeA), std::span<const size_t>(kEyeB),
                                             std::span<const size_t>(kBrowA), std::span<const size_t>(kBrowB),
                                             std::span<const size_t>(kLipsOutline)}) {
    // Parts are subtracted one after another, so a pixel covered by two of them just stays out.
    skin = without(std::move(skin), mesh_polygon(mesh, part, width, height));
  }
  return skin;
}

PersonRegions person_regions(const Rgb8Image& photo, std::span<const FacePoint> mesh) {
  const uint32_t w = photo.width;
  const uint32_t h = photo.height;
  PersonMatte matte = person_matte(photo);
  const std::vector<bool> person = std::move(matte.person.inside);
  PersonRegions regions{{w, h, std::vector<bool>(size_t{w} * h)}, {w, h, std::vector<bool>(size_t{w} * h)},
                        std::move(matte.background)};
  // The bands scale with the face. For an oval from x 100 to 260 and y 100 to 300, clothes begin
  // below y 420, hair lies between y -20 and 190 and between x 36 and 324, and the margin of 12.8
  // is cut to a reach of 12 pixels.
  const OvalExtent face = oval_extent(mesh);
  const float face_height = face.bottom - face.top;
  const float face_width = face.right - face.left;
  const float margin = 0.08f * face_width;
  const PixelRegion oval = mesh_polygon(mesh, kFaceOval, w, h);
  const auto near_oval = [&](uint32_t x, uint32_t y) {
    const int reach = static_cast<int>(margin);
    // Steps of two test about a quarter of the window, 169 points instead of 625 for a reach of
    // 12, which is enough to hit a filled area such as the oval.
    for (int dy = -reach; dy <= reach; dy += 2) {
      for (int dx = -reach; dx <= reach; dx += 2) {
        // Signed arithmetic makes neighbours beyond the left or top edge negative, so the bounds
        // check drops them; unsigned values would wrap round.
        const int nx = static_cast<int>(x) + dx;
        const int ny = static_cast<int>(y) + dy;
        if (nx >= 0 && ny >= 0 && nx < static_cast<int>(w) && ny < static_cast<int>(h) &&
            oval.inside[size_t(ny) * w + size_t(nx)]) {
          return true;
        }
      }
    }
    return false;
  };
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      const size_t i = size_t{y} * w + x;
      const float fx = static_cast<float>(x);
      const float fy = static_cast<float>(y);
      if (!person[i]) continue;
      regions.clothes.inside[i] = fy > face.bottom + 0.6f * face_height;
      // near_oval is the costly test and stands last, so it runs only for pixels already inside
      // the hair band.
      regions.hair.inside[i] = fy < face.top + 0.45f * face_height && fy > face.top - 0.6f * face_height &&
                               fx > face.left - 0.4f * face_width && fx < face.right + 0.4f * face_width &&
                               !near_oval(x, y);
    }
  }
  return regions;
}

std::vector<FacePoint> mesh_of_face(const Rgb8Image& photo, const FaceBox& truth) {
  constexpr Homography kIdentity{1, 0, 0, 0, 1, 0, 0, 0, 1};
  const std::vector<DetectedFace> faces = detect_with_public_detector(photo);
  const DetectedFace* face = face_on(faces, truth);
  EXPECT_NE(face, nullptr) << "no face on the truth box, found" << boxes_of(faces);
  // EXPECT_NE records the failure but carries on, so the null pointer still has to be caught
  // before it is dereferenced.
  if (face == nullptr) return {};
  // The identity transform leaves the mesh points in photo pixels, the frame the polygon functions
  // expect.
  auto mesh = face_mesh_for_face(photo, *face, kIdentity);
  EXPECT_TRUE(mesh && mesh->size() == 478) << "the face mesh did not run";
  return mesh ? *mesh : std::vector<FacePoint>{};
}

// Mask values 0.2, 0.5, 0.7 and 0.9 over a region of four pixels give 3 / 4 = 0.75. A region
// without pixels gives 0 instead of a division by zero, and pixels past the mask's end are not
// counted.
float share_at_least_half(std::span<const float> mask, const PixelRegion& region) {
  size_t inside = 0;
  size_t set = 0;
  for (size_t i = 0; i < region.inside.size() && i < mask.size(); ++i) {
    if (!region.inside[i]) continue;
    ++inside;
    set += mask[i] >= 0.5f ? 1 : 0;
  }
  return inside ? static_cast<float>(set) / static_cast<float>(inside) : 0.0f;
}

}  // namespace engine::testing
