// The face parts model as set-up fits it (the face mesh network inside, colour cues outside the face),
// through the retouch's face and hair parsing passes on real photos and their darkened and mirrored copies:
// each part drawn by hand on the photo (brows, eyes, nose, lips, skin) gets its class, the hair above the face
// is hair and the background around the person is no class.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "face/public_models/drawn_face_parts.h"
#include "face/public_models/mesh_regions.h"
#include "face/public_models/public_face_models.h"
#include "face/public_models/real_photos.h"
#include "portrait_retouching/facade/build_inference_cache.h"

namespace engine::testing {
namespace {

constexpr float kPartFound = 0.9f;
// Most of a part drawn by hand, which lies a pixel or two inside its part; half of a brow, three or four photo
// pixels thick, where an outline a pixel off takes a third of it.
constexpr float kDrawnPartFound = 0.7f;
constexpr float kDrawnBrowFound = 0.5f;

float drawn_share_needed(uint32_t label) {
  return label == kBrowAClass || label == kBrowBClass ? kDrawnBrowFound : kDrawnPartFound;
}
constexpr uint32_t kHair = 17;

// The class of every pixel of a 512 × 512 face space (0 where no kept class is), and the face-space
// points of photo points.
struct FaceSpace {
  std::vector<uint32_t> labels;
  std::array<float, 6> to_face{};

  explicit FaceSpace(const FaceParsingEntry& entry) : labels(size_t{kFaceSpaceSide} * kFaceSpaceSide, 0) {
    for (const auto& [label, mask] : entry.masks) {
      for (size_t i = 0; i < mask.size() && i < labels.size(); ++i) {
        if (mask[i] > 0.5f) labels[i] = label;
      }
    }
    const auto& m = entry.affine;
    const float det = m[0] * m[4] - m[1] * m[3];
    to_face = {m[4] / det, -m[1] / det, (m[1] * m[5] - m[2] * m[4]) / det,
               -m[3] / det, m[0] / det, (m[2] * m[3] - m[0] * m[5]) / det};
  }
  std::vector<FacePoint> mapped(const std::vector<FacePoint>& points) const {
    std::vector<FacePoint> out;
    for (const FacePoint& p : points) {
      out.push_back(
          {to_face[0] * p.x + to_face[1] * p.y + to_face[2], to_face[3] * p.x + to_face[4] * p.y + to_face[5]});
    }
    return out;
  }
  // The photo pixel under face-space pixel (x, y), or false when it lies outside the photo.
  bool photo_pixel(const std::vector<float>& affine, uint32_t x, uint32_t y, uint32_t w, uint32_t h,
                   size_t& index) const {
    const float fx = static_cast<float>(x) + 0.5f;
    const float fy = static_cast<float>(y) + 0.5f;
    const float px = affine[0] * fx + affine[1] * fy + affine[2];
    const float py = affine[3] * fx + affine[4] * fy + affine[5];
    if (px < 0 || py < 0 || px >= static_cast<float>(w) || py >= static_cast<float>(h)) return false;
    index = size_t(py) * w + size_t(px);
    return true;
  }
  float share(const PixelRegion& region, uint32_t label) const {
    size_t inside = 0, hit = 0;
    for (size_t i = 0; i < labels.size(); ++i) {
      if (!region.inside[i]) continue;
      ++inside;
      hit += labels[i] == label ? 1 : 0;
    }
    return inside ? static_cast<float>(hit) / static_cast<float>(inside) : 0.0f;
  }
};

// The region of face-space pixels whose photo pixel is in `photo_region`, within `band` (left, top, right,
// bottom in face-space pixels).
PixelRegion face_space_region(const FaceSpace& space, const FaceParsingEntry& entry, const PixelRegion& photo_region,
                              const std::array<float, 4>& band) {
  PixelRegion region{kFaceSpaceSide, kFaceSpaceSide, std::vector<bool>(size_t{kFaceSpaceSide} * kFaceSpaceSide)};
  for (uint32_t y = 0; y < kFaceSpaceSide; ++y) {
    for (uint32_t x = 0; x < kFaceSpaceSide; ++x) {
      const float fx = static_cast<float>(x);
      const float fy = static_cast<float>(y);
      if (fx < band[0] || fy < band[1] || fx > band[2] || fy > band[3]) continue;
      size_t index = 0;
      if (!space.photo_pixel(entry.affine, x, y, photo_region.width, photo_region.height, index)) continue;
      region.inside[size_t{y} * kFaceSpaceSide + x] = photo_region.inside[index];
    }
  }
  return region;
}

struct Parsed {
  RetouchFace face;
  std::vector<FacePoint> mesh;  // photo pixels
};

Parsed parse_with_retouch_passes(const Rgb8Image& photo, const FaceBox& truth) {
  const std::vector<DetectedFace> faces = detect_with_public_detector(photo);
  const DetectedFace* found = face_on(faces, truth);
  EXPECT_NE(found, nullptr) << "no face on the truth box, found" << boxes_of(faces);
  if (found == nullptr) return {};
  InferenceNeeds needs;
  needs.face_parsing = true;
  needs.hair_parsing = true;
  RetouchInferenceCache cache =
      build_inference_cache(loaded_retouch_models(), photo, {retouch_face_from_detection(*found)}, needs);
  EXPECT_EQ(cache.faces.size(), 1u);
  if (cache.faces.size() != 1) return {};
  return {cache.faces[0], mesh_of_face(photo, truth)};
}

struct PhotoCase {
  std::string name;
  Rgb8Image photo;
  FaceBox face;
  bool has_hair_above;
  std::vector<DrawnPart> drawn;
};

std::vector<PhotoCase> photo_cases() {
  const Rgb8Image astronaut = read_real_photo(skimage_photo("astronaut.png"));
  const Rgb8Image hopper = read_real_photo(facedetect_photo("grace_hopper_512x512.jpg"));
  const std::vector<DrawnPart> astronaut_parts = astronaut_drawn_parts();
  const std::vector<DrawnPart> hopper_parts = hopper_drawn_parts();
  return {
      {"astronaut", astronaut, kAstronautFace, true, astronaut_parts},
      {"astronaut darkened", brightened(astronaut, 0.55f), kAstronautFace, true, astronaut_parts},
      {"astronaut mirrored", mirrored(astronaut), mirrored_box(kAstronautFace, astronaut.width), true,
       mirrored_parts(astronaut_parts, astronaut.width)},
      {"hopper", hopper, kHopperFace, false, hopper_parts},  // a cap above the face
      {"hopper darkened", brightened(hopper, 0.55f), kHopperFace, false, hopper_parts},
      {"hopper mirrored", mirrored(hopper), mirrored_box(kHopperFace, hopper.width), false,
       mirrored_parts(hopper_parts, hopper.width)},
  };
}

// The retouch passes run once a photo for the suite: both tests read each photo's parsing.
class PublicFaceParsingModel : public ::testing::Test {
 protected:
  void SetUp() override {
    load_public_face_models();
    ASSERT_TRUE(public_model<ModelKind::generic>("face_parsing", "face_parsing/face_parser_fp16.onnx"));
  }
  static void TearDownTestSuite() { parsed_.clear(); }

  static const Parsed& parsing_of(const PhotoCase& c) {
    auto found = parsed_.find(c.name);
    if (found == parsed_.end()) found = parsed_.emplace(c.name, parse_with_retouch_passes(c.photo, c.face)).first;
    return found->second;
  }

 private:
  static inline std::map<std::string, Parsed> parsed_;
};

TEST_F(PublicFaceParsingModel, EveryPartDrawnByHandGetsItsClass) {
  for (const PhotoCase& c : photo_cases()) {
    SCOPED_TRACE(c.name);
    const Parsed& parsed = parsing_of(c);
    ASSERT_TRUE(parsed.face.parsing) << "no face parsing";
    const FaceParsingEntry& faces = *parsed.face.parsing;
    const FaceSpace space(faces);
    for (const DrawnPart& part : c.drawn) {
      const PixelRegion drawn = drawn_region(part, c.photo.width, c.photo.height);
      const PixelRegion region = face_space_region(space, faces, drawn, {0, 0, 511, 511});
      ASSERT_GT(region.count(), 40u) << part.name;
      EXPECT_GE(space.share(region, part.label), drawn_share_needed(part.label)) << part.name << ", class " << part.label;
    }
  }
}

TEST_F(PublicFaceParsingModel, HairAboveTheFaceAndNoClassOnTheBackground) {
  for (const PhotoCase& c : photo_cases()) {
    SCOPED_TRACE(c.name);
    const Parsed& parsed = parsing_of(c);
    ASSERT_TRUE(parsed.face.parsing && parsed.face.hair_parsing) << "no face or hair parsing";
    ASSERT_EQ(parsed.mesh.size(), 478u);
    const PersonMatte matte = person_matte(c.photo);
    const PixelRegion& background = matte.background;
    const FaceParsingEntry& faces = *parsed.face.parsing;
    const FaceSpace face_space(faces);
    const PixelRegion face_background = face_space_region(face_space, faces, background, {0, 0, 511, 511});
    ASSERT_GT(face_background.count(), 2000u);
    EXPECT_GE(face_space.share(face_background, 0), kPartFound) << "background";
    if (!c.has_hair_above) continue;
    const FaceParsingEntry& hair = *parsed.face.hair_parsing;
    const FaceSpace hair_space(hair);
    const OvalExtent oval = oval_extent(hair_space.mapped(parsed.mesh));
    const float height = oval.bottom - oval.top;
    const std::array<float, 4> band = {oval.left, oval.top - 0.4f * height, oval.right, oval.top - 0.05f * height};
    const PixelRegion above = face_space_region(hair_space, hair, matte.person, band);
    ASSERT_GT(above.count(), 1000u);
    EXPECT_GE(hair_space.share(above, kHair), kPartFound) << "hair above the face";
  }
}

}  // namespace
}  // namespace engine::testing
