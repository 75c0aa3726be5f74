/*
 * Prepares face crops with known feature places and measures pixels on them, so that checks can
 * compare skin and features before and after a retouch. Crops are cut from real photos, and the
 * features travel along through the same shift, flip or scale as the pixels. The eye distance is
 * the unit for placing discs and spots, so the places follow the size of the face. Spots are
 * painted on a copy, and the luminance and colour measures read single pixels. Nothing is kept
 * between calls.
 */
#include "face/public_models/public_retouch_faces.h"

#include <algorithm>
#include <cmath>

#include "face/public_models/mesh_regions.h"
#include "face/public_models/public_face_models.h"
#include "portrait_retouching/orchestration/face_precompute.h"

namespace engine::testing {
namespace {

FacePoint moved(FacePoint p, float dx, float dy, float factor) { return {(p.x - dx) * factor, (p.y - dy) * factor}; }

// The crop rectangle's corner becomes the new origin: an eye at x = 230 in a crop starting at x =
// 200 lands at 30. Sizes and the tolerance stay, as nothing is scaled.
FaceCrop face_crop(const std::string& name, const Rgb8Image& photo, const FaceBox& box, const Features& f) {
  const FaceCropRect rect = face_crop_rect(box, photo.width, photo.height);
  const auto dx = static_cast<float>(rect.x);
  const auto dy = static_cast<float>(rect.y);
  const Features local{moved(f.left_eye, dx, dy, 1), moved(f.right_eye, dx, dy, 1), moved(f.nose, dx, dy, 1),
                       moved(f.left_mouth, dx, dy, 1), moved(f.right_mouth, dx, dy, 1),
                       {f.mouth.x - dx, f.mouth.y - dy, f.mouth.width, f.mouth.height}, f.tolerance};
  return {name, cropped(photo, rect.x, rect.y, rect.width, rect.height), local};
}

// Left and right swap as well as flip, so the left eye keeps the smaller x, which skin_discs and
// spots_on rely on to step outwards from the face.
Features mirrored_features(const Features& f, uint32_t width) {
  // Pixel indices mirror about width - 1: at width 512, x = 0 goes to 511 and not to 512.
  const auto w = static_cast<float>(width) - 1.0f;
  const auto flip = [&](FacePoint p) { return FacePoint{w - p.x, p.y}; };
  return {flip(f.right_eye), flip(f.left_eye), flip(f.nose), flip(f.right_mouth), flip(f.left_mouth),
          mirrored_box(f.mouth, width), f.tolerance};
}

Features scaled_features(const Features& f, float k) {
  const auto s = [&](FacePoint p) { return FacePoint{p.x * k, p.y * k}; };
  return {s(f.left_eye), s(f.right_eye), s(f.nose), s(f.left_mouth), s(f.right_mouth), scaled_box(f.mouth, k),
          f.tolerance * k};
}

// Needs a radius above zero, since sigma divides below.
void paste_spot(Rgb8Image& image, const Spot& spot) {
  const float sigma = spot.radius / 2;
  // Three sigmas out the weight is about 0.011, so the square can stop there: radius 6 gives sigma
  // 3 and a reach of 9 pixels.
  const auto reach = static_cast<int>(std::ceil(3 * sigma));
  for (int y = static_cast<int>(spot.centre.y) - reach; y <= static_cast<int>(spot.centre.y) + reach; ++y) {
    for (int x = static_cast<int>(spot.centre.x) - reach; x <= static_cast<int>(spot.centre.x) + reach; ++x) {
      // Must come before the pixel address is formed, as a spot near the border reaches outside
      // the image.
      if (x < 0 || y < 0 || x >= static_cast<int>(image.width) || y >= static_cast<int>(image.height)) continue;
      const float a = std::exp(-0.5f * (std::pow(x - spot.centre.x, 2.0f) + std::pow(y - spot.centre.y, 2.0f)) / (sigma * sigma));
      uint8_t* p = image.pixels.data() + (static_cast<std::size_t>(y) * image.width + x) * 3;
      constexpr float kDark[3] = {0.28f, 0.33f, 0.33f};
      constexpr float kRed[3] = {185, 70, 70};
      for (int c = 0; c < 3; ++c) {
        const float v = p[c];
        // At the centre (a = 1) a red value of 200 becomes 200 × 0.55 + 185 × 0.45 = 193 in a red
        // spot, and 200 × 0.72 = 144 in a dark one.
        const float out = spot.red ? v * (1 - 0.45f * a) + kRed[c] * 0.45f * a : v * (1 - kDark[c] * a);
        // Rounding keeps faint edges unchanged: 199.9 stays 200, where a plain cast would give
        // 199.
        p[c] = static_cast<uint8_t>(std::clamp(std::round(out), 0.0f, 255.0f));
      }
    }
  }
}

}  // namespace

// The whole photo is mirrored or scaled before cropping, so the crop rule runs anew on the changed
// photo and box.
std::vector<FaceCrop> real_face_crops() {
  const Rgb8Image astronaut = read_real_photo(skimage_photo("astronaut.png"));
  const Rgb8Image hopper = read_real_photo(facedetect_photo("grace_hopper_512x512.jpg"));
  return {face_crop("astronaut", astronaut, kAstronautFace, kAstronautFeatures),
          face_crop("astronaut mirrored", mirrored(astronaut), mirrored_box(kAstronautFace, astronaut.width),
                    mirrored_features(kAstronautFeatures, astronaut.width)),
          face_crop("astronaut ×1.5", scaled(astronaut, 1.5f), scaled_box(kAstronautFace, 1.5f),
                    scaled_features(kAstronautFeatures, 1.5f)),
          face_crop("grace hopper", hopper, kHopperFace, kHopperFeatures)};
}

// The mesh must reach at least index 291, since the span is read without a bounds check.
Features mesh_features(std::span<const FacePoint> mesh) {
  const auto centre_of = [&](std::span<const size_t> indices) {
    FacePoint sum{0, 0};
    for (size_t i : indices) sum = {sum.x + mesh[i].x, sum.y + mesh[i].y};
    const auto n = static_cast<float>(indices.size());
    return FacePoint{sum.x / n, sum.y / n};
  };
  constexpr size_t kMouthCorners[] = {61, 291};
  return {centre_of(mesh_contour(MeshPart::eye_a)), centre_of(mesh_contour(MeshPart::eye_b)), {},
          mesh[kMouthCorners[0]], mesh[kMouthCorners[1]], {}, 0};
}

float eye_distance(const Features& f) { return std::hypot(f.right_eye.x - f.left_eye.x, f.right_eye.y - f.left_eye.y); }


std::vector<Disc> skin_discs(const Features& f) {
  const float d = eye_distance(f);
  // Measured from the lower mouth corner, so that a tilted mouth does not pull the disc up into
  // the lips.
  const float chin_y = std::max(f.left_mouth.y, f.right_mouth.y) + 0.45f * d;
  return {{{f.left_eye.x - 0.15f * d, f.left_eye.y + 0.5f * d}, 0.18f * d},
          {{f.right_eye.x + 0.15f * d, f.right_eye.y + 0.5f * d}, 0.18f * d},
          {{(f.left_mouth.x + f.right_mouth.x) / 2, chin_y}, 0.16f * d}};
}

// Reads the mouth box, which mesh_features leaves empty; skin_discs and spots_on need only the
// eyes and mouth corners.
std::vector<Disc> feature_discs(const Features& f) {
  const float d = eye_distance(f);
  return {{f.left_eye, 0.16f * d}, {f.right_eye, 0.16f * d},
          {{f.mouth.x + f.mouth.width / 2, f.mouth.y + f.mouth.height / 2}, f.mouth.width / 2}};
}

float luma(const Rgb8Image& image, int x, int y) {
  x = std::clamp(x, 0, static_cast<int>(image.width) - 1);
  y = std::clamp(y, 0, static_cast<int>(image.height) - 1);
  const uint8_t* p = image.pixels.data() + (static_cast<std::size_t>(y) * image.width + x) * 3;
  return 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
}

// On a ramp of 10 per pixel this gives 20 / 2 = 10; in the border column the repeated edge halves
// it to 5.
float gradient(const Rgb8Image& image, int x, int y) {
  return std::hypot(luma(image, x + 1, y) - luma(image, x - 1, y), luma(image, x, y + 1) - luma(image, x, y - 1)) / 2;
}

float laplacian(const Rgb8Image& image, int x, int y) {
  return luma(image, x - 1, y) + luma(image, x + 1, y) + luma(image, x, y - 1) + luma(image, x, y + 1) - 4 * luma(image, x, y);
}

// Unlike luma, does not clamp: x and y must lie inside the image.
LabD50 lab_at(const Rgb8Image& image, int x, int y) {
  return srgb8_to_lab_d50(image.pixels.data() + (static_cast<std::size_t>(y) * image.width + x) * 3);
}

float delta_e(LabD50 a, LabD50 b) { return std::sqrt(std::pow(a.l - b.l, 2.0f) + std::pow(a.a - b.a, 2.0f) + std::pow(a.b - b.b, 2.0f)); }

SessionSlot public_slot(const std::string& model_id, const std::string& relative_path) {
  return public_model<ModelKind::generic>(model_id, relative_path);
}


// Each place is a reference point and an offset in eye distances: the first eye, the second eye or the
// mouth's centre.
std::vector<Spot> spots_on(const Features& f) {
  enum class From { first_eye, second_eye, mouth };
  struct Place {
    From from;
    float dx, dy;
  };
  // The order matters, as the index also picks each spot's size and colour.
  constexpr Place kPlaces[] = {{From::first_eye, -0.3f, 0.35f}, {From::second_eye, 0.3f, 0.35f}, {From::mouth, 0.0f, 0.5f},
                               {From::first_eye, -0.3f, 0.6f},  {From::second_eye, 0.3f, 0.6f},  {From::mouth, -0.35f, 0.45f},
                               {From::mouth, 0.35f, 0.45f}};
  const float d = eye_distance(f);
  const FacePoint mouth{(f.left_mouth.x + f.right_mouth.x) / 2, (f.left_mouth.y + f.right_mouth.y) / 2};
  std::vector<Spot> spots;
  for (std::size_t i = 0; i < std::size(kPlaces); ++i) {
    const Place& p = kPlaces[i];
    const FacePoint base = p.from == From::first_eye ? f.left_eye : p.from == From::second_eye ? f.right_eye : mouth;
    // Radii run 2, 3, 4, 5, 6, 2, 3 in pixels, whatever the face's size, and indices 1, 3 and 5
    // are red.
    spots.push_back({{base.x + p.dx * d, base.y + p.dy * d}, static_cast<float>(2 + i % 5), i % 2 == 1});
  }
  return spots;
}

// Where spots overlap, the later one is blended over the earlier result.
Rgb8Image with_spots(const Rgb8Image& image, const std::vector<Spot>& spots) {
  Rgb8Image out = image;
  for (const Spot& s : spots) paste_spot(out, s);
  return out;
}

}  // namespace engine::testing
