// Through the preview job on a photo with two faces: the pixels that change are exactly those the paste
// geometry and masks give, which checks the alignment matrix, its inverse, the regions and the masks together.
#include <gtest/gtest.h>

#include <cstdlib>

#include "face/detection/face_detection.h"
#include "face_restoration/face_restoration_fixture.h"
#include "face_restoration/face_selection.h"
#include "face_restoration/paste_masks.h"
#include "face_restoration/restoration.h"
#include "face_restoration/restoration_detection.h"
#include "face_restoration/restore_one_face.h"
#include "models/registry/loaded_models.h"

namespace engine::testing {
namespace {

// Resampling the face into the aligned crop and back, with the truncations of both bilinear steps and of
// the model's output, moves a pixel of this smooth photo by a few levels.
constexpr int kResamplingError = 6;

struct FacePlace {
  PasteGeometry geometry;
  PasteMasks masks;
};

class TwoFacePhotoTest : public FaceRestorationModelsTest {
 protected:
  void SetUp() override {
    FaceRestorationModelsTest::SetUp();
    load_restoration();
    load_detector();
    path = write_photo("two_faces.png", photo);
  }

  // Where the engine's own detection, alignment and paste geometry put the two faces.
  std::vector<FacePlace> places(float weight) {
    const auto detector = get_loaded_model_as<ModelKind::face_detection>(kFaceDetectionModelId);
    auto faces = select_faces(*detect_restoration_faces(*detector, photo), photo.width, photo.height, false);
    EXPECT_TRUE(faces);
    std::vector<FacePlace> out;
    for (const DetectedFace& face : *faces) {
      const auto aligned = align_for_restoration(photo, face, 512);
      const PasteGeometry g = paste_geometry(aligned->matrix, 512, weight, photo.width, photo.height);
      out.push_back({g, paste_masks(g, 512)});
    }
    return out;
  }

  // Each pixel's channel difference between the preview and the photo.
  std::vector<int> differences(float weight) {
    const auto preview = restore_face_preview(path, false, false, weight, std::nullopt);
    EXPECT_TRUE(preview) << preview.error().text();
    std::vector<int> diff(size_t(photo.width) * photo.height);
    for (size_t i = 0; i < diff.size(); ++i) {
      for (size_t c = 0; c < 3; ++c)
        diff[i] = std::max(diff[i], std::abs(int((*preview)[8 + i * 4 + c]) - int(photo.pixels[i * 3 + c])));
    }
    return diff;
  }

  Rgb8Image photo = red_face_photo(1200, 800, {{350, 400, 22}, {850, 380, 22}});
  std::string path;
};

const FacePlace* place_covering(const std::vector<FacePlace>& places, uint32_t x, uint32_t y) {
  for (const FacePlace& p : places) {
    const PasteRegion& r = p.geometry.region;
    if (x >= r.x0 && x < r.x0 + r.width && y >= r.y0 && y < r.y0 + r.height) return &p;
  }
  return nullptr;
}

// Every pixel's difference with the place whose region covers it (nullptr outside both).
struct PixelSeen {
  uint32_t x, y;
  int difference;
  const FacePlace* place;
  float mask_at(const FloatGrid& mask) const {
    return mask.at(y - place->geometry.region.y0, x - place->geometry.region.x0);
  }
};

std::vector<PixelSeen> pixels_seen(const Rgb8Image& photo, const std::vector<int>& diff,
                                   const std::vector<FacePlace>& places) {
  std::vector<PixelSeen> seen;
  for (uint32_t y = 0; y < photo.height; ++y)
    for (uint32_t x = 0; x < photo.width; ++x)
      seen.push_back({x, y, diff[size_t(y) * photo.width + x], place_covering(places, x, y)});
  return seen;
}

TEST_F(TwoFacePhotoTest, WeightZeroChangesOnlyTheRegionsAndThereByTheResamplingError) {
  const auto at = places(0.0f);
  ASSERT_EQ(at.size(), 2u);
  int worst_inside = 0;
  for (const PixelSeen& p : pixels_seen(photo, differences(0.0f), at)) {
    if (p.place) {
      worst_inside = std::max(worst_inside, p.difference);
    } else {
      ASSERT_EQ(p.difference, 0) << "outside both regions at " << p.x << "," << p.y;
    }
  }
  EXPECT_LE(worst_inside, kResamplingError);
}

TEST_F(TwoFacePhotoTest, WeightOneChangesPixelsOnlyWhereASoftMaskIsAboveZero) {
  const auto at = places(1.0f);
  ASSERT_EQ(at.size(), 2u);
  const std::vector<int> diff = differences(1.0f);
  size_t changed = 0;
  for (const PixelSeen& p : pixels_seen(photo, diff, at)) {
    const bool soft = p.place && p.mask_at(p.place->masks.soft) > 0.0f && p.mask_at(p.place->masks.edge) > 0.0f;
    if (p.difference != 0) ++changed;
    ASSERT_TRUE(p.difference == 0 || soft) << "changed without a soft mask at " << p.x << "," << p.y;
  }
  // Each face's centre turned into its negative.
  for (const auto& [x, y] : {std::pair{350u, 400u}, {850u, 380u}}) EXPECT_GT(diff[size_t(y) * photo.width + x], 150) << x;
  EXPECT_GT(changed, 2u * 40u * 40u);
}

}  // namespace
}  // namespace engine::testing
