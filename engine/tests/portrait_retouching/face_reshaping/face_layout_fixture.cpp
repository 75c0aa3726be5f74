/*
 * Builds a synthetic frontal face in a 512-unit face space and carries it into an image with one
 * scale and shift. The place_ functions fill landmark and mesh lists by index, and the inside_
 * tests are rasterised into class masks. frontal_face maps points and masks into image pixels,
 * while frontal_retouch_face maps the points and leaves the masks in face space beside their
 * affine. Points and masks have separate definitions here, so a feature moved in one has to be
 * moved in the other too.
 */
#include "face_layout_fixture.h"

#include <cmath>
#include <functional>
#include <numbers>

#include "gpu/mask_expansion.h"

namespace engine::testing {
namespace {

// Face space: centre column 256, eye line at row 240, chin at row 450.
constexpr float kFaceCx = 256.0f;
constexpr float kFaceCy = 250.0f;
constexpr float kFaceA = 140.0f;
constexpr float kFaceB = 200.0f;
constexpr float kEyeY = 240.0f;
constexpr float kEyeDx = 60.0f;
constexpr float kBrowY = 190.0f;
constexpr float kMouthY = 375.0f;

WarpPoint contour_point(float theta) { return {kFaceCx + kFaceA * std::cos(theta), kFaceCy + kFaceB * std::sin(theta)}; }

void place_contour(std::vector<WarpPoint>& lm) {
  // Both lists run from the side of the face down to the chin in 16 steps of π/32, a quarter turn.
  // For q = 0, landmark 1 lands at (116, 250) and landmark 17 at (396, 250); at q = 16 both lists
  // write landmark 0, at about (256, 450).
  const int left[17] = {1, 9, 10, 11, 12, 13, 14, 15, 16, 2, 3, 4, 5, 6, 7, 8, 0};
  const int right[17] = {17, 25, 26, 27, 28, 29, 30, 31, 32, 18, 19, 20, 21, 22, 23, 24, 0};
  const float step = std::numbers::pi_v<float> / 32.0f;
  for (int q = 0; q < 17; ++q) {
    lm[static_cast<std::size_t>(left[q])] = contour_point(std::numbers::pi_v<float> - static_cast<float>(q) * step);
    lm[static_cast<std::size_t>(right[q])] = contour_point(static_cast<float>(q) * step);
  }
}

// Starts at the right end of the ellipse and turns clockwise on screen, since y grows downwards.
// Point first + 2 is therefore at 72° and first + 6 at 216°, which puts landmarks 35 and 93 at
// different heights.
void place_eye_ring(std::vector<WarpPoint>& lm, std::size_t first, float cx) {
  for (std::size_t k = 0; k < 10; ++k) {
    const float angle = 2.0f * std::numbers::pi_v<float> * static_cast<float>(k) / 10.0f;
    lm[first + k] = {cx + 25.0f * std::cos(angle), kEyeY + 8.0f * std::sin(angle)};
  }
}

float brow_arch(float offset) { return kBrowY - 8.0f * (1.0f - offset * offset); }  // offset in −1 … 1

void place_brow(std::vector<WarpPoint>& lm, std::size_t first, float cx) {
  for (std::size_t k = 0; k < 9; ++k) {
    const float offset = -1.0f + 0.25f * static_cast<float>(k);
    lm[first + k] = {cx + 40.0f * offset, brow_arch(offset)};
  }
}

std::vector<WarpPoint> face_space_landmarks() {
  std::vector<WarpPoint> lm(106, WarpPoint{kFaceCx, 300.0f});
  // Has to run before the single points below, which overwrite 53, 71, 72 and 80. Together with
  // the contour, eyes and brows it gives all 106 entries a position, so the fill value does not
  // survive.
  for (std::size_t k = 52; k < 87; ++k)  // inner points spread over the middle of the face
    lm[k] = {kFaceCx - 30.0f + 60.0f * static_cast<float>(k % 7) / 6.0f, 290.0f + 2.0f * static_cast<float>(k - 52)};
  place_contour(lm);
  place_eye_ring(lm, 33, kFaceCx - kEyeDx);
  place_eye_ring(lm, 87, kFaceCx + kEyeDx);
  place_brow(lm, 43, kFaceCx - kEyeDx);
  place_brow(lm, 97, kFaceCx + kEyeDx);
  lm[72] = {kFaceCx, 280.0f};
  lm[80] = {kFaceCx, 330.0f};
  lm[71] = {kFaceCx, 360.0f};
  lm[53] = {kFaceCx, 385.0f};
  return lm;
}

void place_mouth(std::vector<WarpPoint>& mesh) {
  const int ring[] = {37, 39, 40, 185, 267, 269, 270, 314, 321, 375, 405, 146, 91, 181, 84, 78, 95, 88, 178, 87,
                      317, 318, 324, 308, 80, 81, 82, 191, 312, 311, 310, 415, 402, 409};
  // The order in the list only sets the angle, it does not trace a lip outline. The ring stays
  // within 42 by 12 units of the mouth centre, so 61, 291, 0 and 17 below are the outermost mouth
  // points.
  for (std::size_t k = 0; k < std::size(ring); ++k) {
    const float angle = 2.0f * std::numbers::pi_v<float> * (static_cast<float>(k) + 0.5f) / static_cast<float>(std::size(ring));
    mesh[static_cast<std::size_t>(ring[k])] = {kFaceCx + 42.0f * std::cos(angle), kMouthY + 12.0f * std::sin(angle)};
  }
  mesh[61] = {kFaceCx - 45.0f, kMouthY};
  mesh[291] = {kFaceCx + 45.0f, kMouthY};
  mesh[0] = {kFaceCx, kMouthY - 14.0f};
  mesh[13] = {kFaceCx, kMouthY - 3.0f};
  mesh[14] = {kFaceCx, kMouthY + 3.0f};
  mesh[17] = {kFaceCx, kMouthY + 14.0f};
  mesh[152] = {kFaceCx, 450.0f};
}

void place_nose(std::vector<WarpPoint>& mesh) {
  mesh[168] = {kFaceCx, kEyeY};
  mesh[6] = {kFaceCx, 260.0f};
  mesh[197] = {kFaceCx, 280.0f};
  mesh[5] = {kFaceCx, 305.0f};
  mesh[4] = {kFaceCx, 318.0f};
  mesh[1] = {kFaceCx, 322.0f};
  mesh[19] = {kFaceCx, 328.0f};
  mesh[94] = {kFaceCx, 332.0f};
  mesh[2] = {kFaceCx, 336.0f};
  mesh[248] = {kFaceCx + 10.0f, 300.0f};
  mesh[49] = {kFaceCx - 22.0f, 320.0f};
  mesh[102] = {kFaceCx - 24.0f, 326.0f};
  mesh[129] = {kFaceCx - 20.0f, 314.0f};
  mesh[278] = {kFaceCx + 22.0f, 320.0f};
  mesh[331] = {kFaceCx + 24.0f, 326.0f};
  mesh[358] = {kFaceCx + 20.0f, 314.0f};
}

std::vector<WarpPoint> face_space_mesh() {
  // Points that neither function sets stay at (256, 200), above the eye line. The two index sets
  // do not overlap, so the order of the calls is free.
  std::vector<WarpPoint> mesh(478, WarpPoint{kFaceCx, 200.0f});
  place_nose(mesh);
  place_mouth(mesh);
  return mesh;
}

std::vector<float> face_space_mask(const std::function<bool(float, float)>& inside) {
  std::vector<float> mask(512 * 512, 0.0f);
  // Row-major with v as the row, sampled at whole coordinates: (196, 240) is element 240 × 512 +
  // 196 = 123076.
  for (std::size_t v = 0; v < 512; ++v)
    for (std::size_t u = 0; u < 512; ++u)
      if (inside(static_cast<float>(u), static_cast<float>(v))) mask[v * 512 + u] = 1.0f;
  return mask;
}

bool inside_ellipse(float u, float v, float cx, float cy, float rx, float ry) {
  const float a = (u - cx) / rx;
  const float b = (v - cy) / ry;
  return a * a + b * b <= 1.0f;
}

bool inside_brow(float u, float v, float cx) {
  // The half-width of 44 reaches 4 units past the outermost brow landmarks at 40, and the band is
  // 5 units to either side of the arch.
  const float offset = (u - cx) / 44.0f;
  return std::abs(offset) <= 1.0f && std::abs(v - brow_arch(offset)) <= 5.0f;
}

AlignedFaceMasks face_space_classes(const FacePlacement& placement) {
  AlignedFaceMasks face;
  face.affine = {placement.scale, 0.0f, placement.tx, 0.0f, placement.scale, placement.ty};
  const float firstX = kFaceCx - kEyeDx;
  const float secondX = kFaceCx + kEyeDx;
  // The eyes swap between classes 4 and 5, while the brow classes below stay fixed: 3 on the
  // image's left, 2 on its right.
  const uint64_t secondEyeClass = placement.firstEyeClass == 5 ? 4 : 5;
  face.masks[1] = face_space_mask([](float u, float v) { return inside_ellipse(u, v, kFaceCx, 255.0f, 150.0f, 205.0f); });
  face.masks[3] = face_space_mask([=](float u, float v) { return inside_brow(u, v, firstX); });
  face.masks[2] = face_space_mask([=](float u, float v) { return inside_brow(u, v, secondX); });
  face.masks[placement.firstEyeClass] =
      face_space_mask([=](float u, float v) { return inside_ellipse(u, v, firstX, kEyeY, 28.0f, 10.0f); });
  face.masks[secondEyeClass] =
      face_space_mask([=](float u, float v) { return inside_ellipse(u, v, secondX, kEyeY, 28.0f, 10.0f); });
  face.masks[6] = face_space_mask([](float u, float v) { return inside_ellipse(u, v, kFaceCx, 320.0f, 25.0f, 15.0f); });
  return face;
}

}  // namespace

WarpPoint face_space_to_image(const FacePlacement& placement, WarpPoint p) {
  return {placement.scale * p.x + placement.tx, placement.scale * p.y + placement.ty};
}

FaceLayout frontal_face(const FacePlacement& placement) {
  FaceLayout layout;
  layout.width = placement.width;
  layout.height = placement.height;
  for (WarpPoint p : face_space_landmarks()) layout.landmarks.push_back(face_space_to_image(placement, p));
  for (WarpPoint p : face_space_mesh()) layout.mesh.push_back(face_space_to_image(placement, p));
  const AlignedFaceMasks face = face_space_classes(placement);
  for (const auto& [id, mask] : face.masks) {
    // The grid takes rows before columns, the expansion takes width before height; mixing them up
    // would not show with the square default placement.
    FloatGrid grid(placement.height, placement.width);
    grid.values = *expand_mask_batch_cpu(face, id, placement.width, placement.height);
    layout.classes.emplace(id, std::move(grid));
  }
  return layout;
}

RetouchFace frontal_retouch_face(const FacePlacement& placement) {
  RetouchFace face;
  // Bounding box of the skin ellipse, 256 ± 150 across and 255 ± 205 down. The default placement
  // gives the corner (94.2, 45) and the size 210 × 287.
  const WarpPoint corner = face_space_to_image(placement, {kFaceCx - 150.0f, 50.0f});
  face.box = {corner.x, corner.y, 300.0f * placement.scale, 410.0f * placement.scale};
  std::vector<FacePoint> landmarks;
  for (WarpPoint p : face_space_landmarks()) {
    const WarpPoint q = face_space_to_image(placement, p);
    landmarks.push_back({q.x, q.y});
  }
  face.landmarks = std::move(landmarks);
  AlignedFaceMasks classes = face_space_classes(placement);
  FaceParsingEntry parsing;
  parsing.affine = classes.affine;
  for (auto& [id, mask] : classes.masks) parsing.masks.emplace(static_cast<uint32_t>(id), std::move(mask));
  face.parsing = std::move(parsing);
  return face;
}

const FaceLayout& standard_face() {
  static const FaceLayout face = frontal_face();
  return face;
}

}  // namespace engine::testing
