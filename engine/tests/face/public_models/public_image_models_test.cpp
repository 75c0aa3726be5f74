// The public whole-image models as set-up fits them, run through the engine's sessions on real photos: the
// matting mask covers the person and leaves the sky and the backdrop out, ×4 super resolution brings a photo
// shrunk to a quarter closer back to itself than bicubic enlargement does (×2 at least as close), and the
// body pose finds the astronaut's nose, eyes and shoulders.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "face/public_models/public_face_models.h"
#include "face/public_models/real_photos.h"
#include "image/imagenet_tensor.h"
#include "image/resample.h"
#include "models/load_model.h"
#include "models/registry/loaded_models.h"
#include "models/session_runner.h"
#include "portrait_retouching/body_reshaping/body_pose_detection.h"

namespace engine::testing {
namespace {

constexpr uint32_t kMattingSide = 1024;

// The share of the box's pixels (in photo pixels of a side × side photo) whose logit is above 0.
float covered_share(const std::vector<float>& logits, uint32_t photo_side, const FaceBox& box) {
  const float scale = static_cast<float>(kMattingSide) / static_cast<float>(photo_side);
  size_t inside = 0, covered = 0;
  for (auto y = static_cast<uint32_t>(box.y * scale); y < static_cast<uint32_t>((box.y + box.height) * scale); ++y) {
    for (auto x = static_cast<uint32_t>(box.x * scale); x < static_cast<uint32_t>((box.x + box.width) * scale); ++x) {
      ++inside;
      covered += logits[size_t{y} * kMattingSide + x] > 0 ? 1 : 0;
    }
  }
  return inside ? static_cast<float>(covered) / static_cast<float>(inside) : 0;
}

TEST(PublicMatting, TheMaskCoversThePersonAndLeavesTheBackgroundOut) {
  const auto model =
      public_model<ModelKind::portrait_matting>("portrait_matting", "birefnet_portrait/birefnet_portrait_fp16.onnx");
  ASSERT_TRUE(model && model->slot);
  struct Case {
    std::string photo;
    std::vector<FaceBox> person;      // face and body
    std::vector<FaceBox> background;  // sky, grass, backdrop
  };
  const std::vector<Case> cases = {
      {skimage_photo("camera.png"),
       {{165, 75, 70, 75}, {60, 200, 140, 130}},  // head, coat
       {{330, 0, 180, 60}, {0, 0, 120, 100}, {380, 420, 120, 80}}},
      {facedetect_photo("grace_hopper_512x512.jpg"),
       {kHopperFace, {150, 400, 230, 100}},
       {{400, 100, 100, 150}, {0, 50, 100, 250}}},  // backdrop, flag
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.photo);
    const Rgb8Image photo = read_real_photo(c.photo);
    ASSERT_EQ(photo.width, photo.height);
    const Rgb8Image input = scaled(photo, static_cast<float>(kMattingSide) / static_cast<float>(photo.width));
    const auto logits = run_session_single_input(*model->slot, {{1, 3, kMattingSide, kMattingSide}, imagenet_planar_tensor(input)});
    ASSERT_TRUE(logits) << logits.error();
    ASSERT_EQ(logits->size(), size_t{kMattingSide} * kMattingSide);
    for (const FaceBox& box : c.person) {
      EXPECT_GT(covered_share(*logits, photo.width, box), 0.9f) << "person at " << box.x << "," << box.y;
    }
    for (const FaceBox& box : c.background) {
      EXPECT_LT(covered_share(*logits, photo.width, box), 0.1f) << "background at " << box.x << "," << box.y;
    }
  }
}

// Planar R, G, B of v / 255.
std::vector<float> unit_planes(const Rgb8Image& image) {
  const size_t plane = size_t{image.width} * image.height;
  std::vector<float> out(plane * 3);
  for (size_t p = 0; p < plane; ++p) {
    for (size_t c = 0; c < 3; ++c) out[c * plane + p] = static_cast<float>(image.pixels[p * 3 + c]) / 255.0f;
  }
  return out;
}

// Peak signal to noise ratio in dB of planar 0..1 values against the bytes of `truth`.
double psnr(const std::vector<float>& planes, const Rgb8Image& truth) {
  const std::vector<float> reference = unit_planes(truth);
  double squared = 0;
  for (size_t i = 0; i < reference.size(); ++i) squared += std::pow(double{planes[i]} - reference[i], 2);
  return 10 * std::log10(static_cast<double>(reference.size()) / squared);
}

TEST(PublicSuperResolution, FourTimesIsSharperThanBicubicAndTwoTimesNoWorse) {
  struct Scale {
    std::string relative_path;
    uint32_t factor, low_width, low_height;  // ×4 takes exactly 64 × 64, ×2 any even sides
    double gain_db;  // at least this much closer to the original than bicubic (measured: ×4 1.2, ×2 0.0-0.3)
  };
  struct Cut {
    std::string photo;
    uint32_t x, y;
  };
  for (const Scale& scale : {Scale{"real_esrgan/RealESRGAN_x4.onnx", 4, 64, 64, 0.5},
                            Scale{"real_esrgan/RealESRGAN_x2.onnx", 2, 96, 64, 0.0}}) {
    // Both scales load under the one model id: each replaces the other.
    const auto loaded = load_model_api("super_resolution", public_model_path(scale.relative_path), scale.relative_path);
    ASSERT_TRUE(loaded) << scale.relative_path << ": " << loaded.error().text();
    const auto model = get_loaded_model_as<ModelKind::super_resolution>("super_resolution");
    ASSERT_TRUE(model && model->slot);
    const uint32_t width = scale.low_width * scale.factor;
    const uint32_t height = scale.low_height * scale.factor;
    for (const Cut& c : {Cut{skimage_photo("astronaut.png"), 120, 20}, Cut{skimage_photo("camera.png"), 130, 50}}) {
      SCOPED_TRACE(c.photo + " " + scale.relative_path);
      const Rgb8Image truth = cropped(read_real_photo(c.photo), c.x, c.y, width, height);
      const Rgb8Image low{scale.low_width, scale.low_height,
                          resample_u8(truth.pixels, width, height, 3, scale.low_width, scale.low_height,
                                      ResampleFilter::CatmullRom)};
      const auto enlarged = run_session_single_input(
          *model->slot, {{1, 3, scale.low_height, scale.low_width}, unit_planes(low)});
      ASSERT_TRUE(enlarged) << enlarged.error();
      ASSERT_EQ(enlarged->size(), size_t{3} * width * height);
      const Rgb8Image bicubic{width, height, resample_u8(low.pixels, scale.low_width, scale.low_height, 3, width,
                                                         height, ResampleFilter::CatmullRom)};
      const double ours = psnr(*enlarged, truth);
      const double reference = psnr(unit_planes(bicubic), truth);
      EXPECT_GT(ours, reference + scale.gain_db) << "super resolution " << ours << " dB, bicubic " << reference << " dB";
    }
  }
}

TEST(PublicBodyPose, FindsTheNoseEyesAndShouldersOfThePerson) {
  const auto model = public_model<ModelKind::rtmpose>("rtmpose", "rtmpose/rtmpose_m_256x192_fp16.onnx");
  ASSERT_TRUE(model);
  const Rgb8Image photo = read_real_photo(skimage_photo("astronaut.png"));
  const auto pose = detect_body_pose(photo, *model);
  ASSERT_TRUE(pose) << pose.error().text();
  // COCO order: 0 nose, 1 left eye, 2 right eye (the person's own sides: left is on the image's right),
  // 5 left shoulder, 6 right shoulder. The heatmap cells are 4 input pixels, about 11 photo pixels here.
  const Features& f = kAstronautFeatures;
  constexpr float kTolerance = 14;
  const auto near = [&](size_t k, FacePoint truth) {
    const FacePoint p = pose->keypoints[k];
    return std::hypot(p.x - truth.x, p.y - truth.y) <= kTolerance;
  };
  EXPECT_TRUE(near(0, f.nose)) << pose->keypoints[0].x << "," << pose->keypoints[0].y;
  EXPECT_TRUE(near(1, f.right_eye)) << pose->keypoints[1].x << "," << pose->keypoints[1].y;
  EXPECT_TRUE(near(2, f.left_eye)) << pose->keypoints[2].x << "," << pose->keypoints[2].y;
  const FacePoint left_shoulder = pose->keypoints[5];
  const FacePoint right_shoulder = pose->keypoints[6];
  EXPECT_GT(left_shoulder.x, f.right_mouth.x) << "left shoulder on the image's right";
  EXPECT_LT(right_shoulder.x, f.left_mouth.x) << "right shoulder on the image's left";
  for (const FacePoint& shoulder : {left_shoulder, right_shoulder}) EXPECT_GT(shoulder.y, f.mouth.y + f.mouth.height);
  for (size_t k : {0u, 1u, 2u, 5u, 6u}) EXPECT_GT(pose->scores[k], 0.5f) << "key point " << k;
}

}  // namespace
}  // namespace engine::testing
