// Smart replace on real portraits with the public face models and the contract re-animation pack: a face in
// shadow replaced by the same person's face from a brighter or warmer shot keeps the light it stands in, with
// and without the donor's own face laid over the re-animated one.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "face/public_models/public_face_models.h"
#include "face/public_models/real_photos.h"
#include "models/load_model.h"
#include "models/model_runtime_fixture.h"
#include "optimal_group_photo/compose/fuse_face_for_op.h"
#include "optimal_group_photo/lp_crop_points.h"

namespace engine::testing {
namespace {

// A face harmonised to its new surroundings stays within this of the face it replaces in every channel of
// its middle's mean; the donor's own light differs from it by several times as much.
constexpr float kKeptLightLevels = 9.0f;
// What makes a donor's light another one: its middle's mean differs from the target's by at least this in
// some channel.
constexpr float kOtherLightLevels = 50.0f;

using MeanColour = std::array<float, 3>;
using ChannelGains = std::array<float, 3>;

// Each channel times its gain, rounded and kept within 0..255: a shot in other light.
Rgb8Image lit(const Rgb8Image& image, ChannelGains gains) {
  Rgb8Image out = image;
  for (size_t i = 0; i < out.pixels.size(); ++i) {
    out.pixels[i] = static_cast<uint8_t>(std::clamp(std::round(float(image.pixels[i]) * gains[i % 3]), 0.0f, 255.0f));
  }
  return out;
}

// The mean colour of the middle half of `box`: skin, eyes, nose and mouth, away from hair and background.
MeanColour middle_mean(const Rgb8Image& image, const FaceBox& box) {
  const auto x0 = static_cast<uint32_t>(box.x + box.width / 4), x1 = static_cast<uint32_t>(box.x + 3 * box.width / 4);
  const auto y0 = static_cast<uint32_t>(box.y + box.height / 4), y1 = static_cast<uint32_t>(box.y + 3 * box.height / 4);
  std::array<double, 3> sum{};
  for (uint32_t y = y0; y < y1; ++y) {
    for (uint32_t x = x0; x < x1; ++x) {
      for (size_t c = 0; c < 3; ++c) sum[c] += image.pixels[(size_t{y} * image.width + x) * 3 + c];
    }
  }
  const double count = std::max(1.0, double(x1 - x0) * double(y1 - y0));
  return {float(sum[0] / count), float(sum[1] / count), float(sum[2] / count)};
}

float largest_channel_gap(const MeanColour& a, const MeanColour& b) {
  return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
}

std::string colour_text(const MeanColour& c) { return fmt::format("({:.1f}, {:.1f}, {:.1f})", c[0], c[1], c[2]); }

struct LightCase {
  const char* name;
  std::string photo;
  FaceBox face;
  ChannelGains base_light;   // the target's shot
  ChannelGains donor_light;  // the donor's shot
};

class SmartReplaceLightTest : public ModelRuntimeTest {
 protected:
  void SetUp() override {
    ModelRuntimeTest::SetUp();
    clear_lp_landmark_cache();
    ASSERT_TRUE(public_model<ModelKind::face_detection>("face_detection", "antelopev2/scrfd_10g_bnkps_fp16.onnx"));
    ASSERT_TRUE(public_model<ModelKind::landmark_106>("landmark_106", "antelopev2/2d106det_fp16.onnx"));
    ASSERT_TRUE(public_model<ModelKind::generic>("face_parsing", "face_parsing/face_parser_fp16.onnx"));
    const auto pack = load_model_by_id("live_portrait", test_model("live_portrait/stitching.onnx"), "");
    ASSERT_TRUE(pack) << pack.error().text();
  }
  void TearDown() override {
    clear_lp_landmark_cache();
    ModelRuntimeTest::TearDown();
  }
};

TEST_F(SmartReplaceLightTest, AFaceReplacedFromAShotInOtherLightKeepsTheLightItStandsIn) {
  const std::vector<LightCase> cases{
      {"in shadow, donor in full light", facedetect_photo("grace_hopper_512x512.jpg"), kHopperFace,
       {0.55f, 0.55f, 0.55f}, {1, 1, 1}},
      {"in shadow, donor in warm light", facedetect_photo("grace_hopper_512x512.jpg"), kHopperFace,
       {0.6f, 0.6f, 0.6f}, {1.15f, 0.95f, 0.75f}},
      {"in shadow, donor in full light, another person", skimage_photo("astronaut.png"), kAstronautFace,
       {0.55f, 0.55f, 0.55f}, {1, 1, 1}},
  };
  for (const LightCase& c : cases) {
    SCOPED_TRACE(c.name);
    clear_lp_landmark_cache();
    const Rgb8Image photo = read_real_photo(c.photo);
    const Rgb8Image base_portrait = lit(photo, c.base_light), donor_portrait = lit(photo, c.donor_light);
    // The donor's shot moved and enlarged, as another shot of the burst frames the same person.
    const GroupShot base = compose_group_shot(1200, 900, {{&base_portrait, c.face, 340, 200, 512}});
    const GroupShot donor = compose_group_shot(1200, 900, {{&donor_portrait, c.face, 300, 150, 620}});
    const std::vector<DetectedFace> base_found = detect_with_public_detector(base.image);
    const std::vector<DetectedFace> donor_found = detect_with_public_detector(donor.image);
    const DetectedFace* base_face = face_on(base_found, base.faces[0]);
    const DetectedFace* donor_face = face_on(donor_found, donor.faces[0]);
    ASSERT_NE(base_face, nullptr) << boxes_of(base_found);
    ASSERT_NE(donor_face, nullptr) << boxes_of(donor_found);
    const MeanColour was = middle_mean(base.image, base.faces[0]);
    const MeanColour donor_light = middle_mean(donor.image, donor.faces[0]);
    ASSERT_GT(largest_channel_gap(donor_light, was), kOtherLightLevels)
        << colour_text(donor_light) << " against " << colour_text(was);
    for (const bool identity : {false, true}) {
      SCOPED_TRACE(identity ? "the donor's own face laid over" : "the re-animated face alone");
      OgpReplaceOp op;
      op.donor_face = *donor_face;
      op.identity_enhance = identity;
      op.expression_weight = 1;
      op.face_sharpen_amount = 0.2f;
      op.crop_scale = 2.3f;
      const auto fused = fuse_face_for_op("", base.image, donor.image, *base_face, op);
      ASSERT_TRUE(fused) << fused.error().text();
      EXPECT_NE(fused->fused_image.pixels, base.image.pixels);
      const MeanColour now = middle_mean(fused->fused_image, base.faces[0]);
      EXPECT_LE(largest_channel_gap(now, was), kKeptLightLevels)
          << "the replaced face's middle is " << colour_text(now) << " where the face it replaces was "
          << colour_text(was) << " and the donor's is " << colour_text(donor_light);
    }
  }
}

}  // namespace
}  // namespace engine::testing
