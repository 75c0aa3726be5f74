// Real faces for the retouch models' checks: the face crops the retouch cuts from the test photos, the
// places of their skin and features, and the measures the checks read.
#pragma once

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "face/public_models/real_photos.h"
#include "image/rgb8_image.h"
#include "models/onnx_runtime/session_slot.h"
#include "optimal_group_photo/ogp_face_composite/lab_d50.h"

namespace engine::testing {

// A face crop as the retouch cuts it, with the features' places inside it.
struct FaceCrop {
  std::string name;
  Rgb8Image image;
  Features features;
};

// The astronaut, her mirror image and her copy at 1.5 times, and Grace Hopper.
std::vector<FaceCrop> real_face_crops();

float eye_distance(const Features& f);

// The eyes' centres and the mouth's corners of a face mesh (478 points, photo pixels); nose and mouth box
// are left empty.
Features mesh_features(std::span<const FacePoint> mesh);
// A mesh point on the side of the nose.
inline constexpr std::size_t kMeshNoseSide = 358;

// A disc of the face crop.
struct Disc {
  FacePoint centre;
  float radius;
  bool holds(float x, float y) const { return std::hypot(x - centre.x, y - centre.y) <= radius; }
};

// Skin away from the features: the cheeks below the eyes and the chin below the mouth.
std::vector<Disc> skin_discs(const Features& f);
// The eyes and the lips: where the features must keep their look.
std::vector<Disc> feature_discs(const Features& f);

// A soft blemish: a Gaussian of σ = radius / 2 darkening the skin to brown, or tinting it red.
struct Spot {
  FacePoint centre;
  float radius;
  bool red;
};


// Seven spots of radius 2 to 6, dark and red in turn, on the cheeks and the chin of the face.
std::vector<Spot> spots_on(const Features& f);
// The image with the spots pasted on.
Rgb8Image with_spots(const Rgb8Image& image, const std::vector<Spot>& spots);

// Luminance, its central gradient and its 4-neighbour Laplacian; coordinates outside repeat the edge.
float luma(const Rgb8Image& image, int x, int y);
float gradient(const Rgb8Image& image, int x, int y);
float laplacian(const Rgb8Image& image, int x, int y);

LabD50 lab_at(const Rgb8Image& image, int x, int y);
float delta_e(LabD50 a, LabD50 b);
// The mean colour of the pixels added.
struct LabSum {
  double l = 0, a = 0, b = 0;
  int count = 0;
  void add(LabD50 lab) { l += lab.l, a += lab.a, b += lab.b, ++count; }
  LabD50 mean() const {
    const double n = std::max(count, 1);
    return {static_cast<float>(l / n), static_cast<float>(a / n), static_cast<float>(b / n)};
  }
};

// Every pixel inside `inside`, visited as (x, y).
template <typename Inside, typename Visit>
void for_pixels(const Rgb8Image& image, Inside inside, Visit visit) {
  for (int y = 0; y < static_cast<int>(image.height); ++y)
    for (int x = 0; x < static_cast<int>(image.width); ++x)
      if (inside(static_cast<float>(x), static_cast<float>(y))) visit(x, y);
}

// Every pixel of `image` inside `disc`, visited as (x, y) in for_pixels' order; only the rows and columns
// about the disc are looked at (a pixel beyond them as well, against rounding).
template <typename Visit>
void for_disc_pixels(const Rgb8Image& image, const Disc& disc, Visit visit) {
  const auto first = [](float centre, float radius) { return std::max(0, static_cast<int>(std::floor(centre - radius)) - 1); };
  const auto last = [](float centre, float radius, uint32_t side) {
    return std::min(static_cast<int>(side) - 1, static_cast<int>(std::ceil(centre + radius)) + 1);
  };
  const int y1 = last(disc.centre.y, disc.radius, image.height);
  const int x0 = first(disc.centre.x, disc.radius);
  const int x1 = last(disc.centre.x, disc.radius, image.width);
  for (int y = first(disc.centre.y, disc.radius); y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (disc.holds(static_cast<float>(x), static_cast<float>(y))) visit(x, y);
}

// The measured model set-up fits for `model_id`, loaded as a plain session.
SessionSlot public_slot(const std::string& model_id, const std::string& relative_path);

}  // namespace engine::testing
