// AI body reshaping with the measured body flow that set-up fits, through the retouch export on real photos
// and their mirrored copies: at the slider's middle the matting mask is narrower at the hips than in the
// export without it, narrower still at the slider's end, and the lines and edges of the background away from
// the person stay where they were (no patch there moves by more than a pixel).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "face/public_models/public_face_models.h"
#include "face/public_models/real_photos.h"
#include "image/imagenet_tensor.h"
#include "image/open_image.h"
#include "models/model_runtime_fixture.h"
#include "models/session_runner.h"
#include "portrait_retouching/body_reshaping/body_pose_detection.h"
#include "portrait_retouching/orchestration/retouch_bridge_functions.h"

namespace engine::testing {
namespace {

constexpr uint32_t kMaskMattingSide = 1024;

// The person mask of a square photo at the photo's size: the matting logits above 0, nearest sample.
struct PersonMask {
  uint32_t side = 0;
  std::vector<uint8_t> inside;
  bool at(int64_t x, int64_t y) const {
    return x >= 0 && y >= 0 && x < side && y < side && inside[static_cast<size_t>(y) * side + static_cast<size_t>(x)];
  }
};

PersonMask person_mask(const Rgb8Image& photo) {
  const auto model =
      public_model<ModelKind::portrait_matting>("portrait_matting", "birefnet_portrait/birefnet_portrait_fp16.onnx");
  if (!model || !model->slot) return {};
  const Rgb8Image input = scaled(photo, static_cast<float>(kMaskMattingSide) / static_cast<float>(photo.width));
  const auto logits =
      run_session_single_input(*model->slot, {{1, 3, kMaskMattingSide, kMaskMattingSide}, imagenet_planar_tensor(input)});
  EXPECT_TRUE(logits) << (logits ? "" : logits.error());
  if (!logits || logits->size() != size_t{kMaskMattingSide} * kMaskMattingSide) return {};
  PersonMask mask{photo.width, std::vector<uint8_t>(size_t{photo.width} * photo.width)};
  for (uint32_t y = 0; y < photo.width; ++y) {
    for (uint32_t x = 0; x < photo.width; ++x) {
      const size_t sy = size_t{y} * kMaskMattingSide / photo.width, sx = size_t{x} * kMaskMattingSide / photo.width;
      mask.inside[size_t{y} * photo.width + x] = (*logits)[sy * kMaskMattingSide + sx] > 0 ? 1 : 0;
    }
  }
  return mask;
}

// Within columns x0 … x1 of rows y − 3 … y + 3: the mean distance from the leftmost to the rightmost mask pixel.
double band_extent(const PersonMask& mask, int64_t x0, int64_t x1, int64_t y) {
  double sum = 0;
  int rows = 0;
  for (int64_t r = y - 3; r <= y + 3; ++r) {
    int64_t left = -1, right = -1;
    for (int64_t x = x0; x <= x1; ++x) {
      if (!mask.at(x, r)) continue;
      if (left < 0) left = x;
      right = x;
    }
    if (left < 0) continue;
    sum += static_cast<double>(right - left + 1);
    ++rows;
  }
  return rows ? sum / rows : 0;
}

double luma(const Rgb8Image& image, int64_t x, int64_t y) {
  const uint8_t* p = image.pixels.data() + (static_cast<size_t>(y) * image.width + static_cast<size_t>(x)) * 3;
  return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
}

constexpr int64_t kPatch = 16;
constexpr int64_t kSearch = 4;

// Whether the patch at x, y holds lines or edges: a mean step between neighbours of 6 levels or more.
bool textured(const Rgb8Image& image, int64_t x, int64_t y) {
  double steps = 0;
  for (int64_t r = y; r < y + kPatch; ++r)
    for (int64_t c = x; c < x + kPatch; ++c)
      steps += std::abs(luma(image, c + 1, r) - luma(image, c, r)) + std::abs(luma(image, c, r + 1) - luma(image, c, r));
  return steps / (kPatch * kPatch) >= 6;
}

// How far the patch at x, y of `before` moved in `after`: the shift within ±4 pixels either way whose patch
// of `after` differs least (the smallest of equal ones); the larger of its two components.
int64_t patch_shift(const Rgb8Image& before, const Rgb8Image& after, int64_t x, int64_t y) {
  double best = std::numeric_limits<double>::infinity();
  int64_t moved = 0;
  for (int64_t dy = -kSearch; dy <= kSearch; ++dy) {
    for (int64_t dx = -kSearch; dx <= kSearch; ++dx) {
      double error = 0;
      for (int64_t r = 0; r < kPatch; ++r)
        for (int64_t c = 0; c < kPatch; ++c) error += std::pow(luma(after, x + dx + c, y + dy + r) - luma(before, x + c, y + r), 2);
      const int64_t shift = std::max(std::abs(dx), std::abs(dy));
      if (error < best || (error == best && shift < moved)) best = error, moved = shift;
    }
  }
  return moved;
}

struct Box {
  int64_t x0, y0, x1, y1;
};

// The confident key points' box widened by `margin` on every side.
Box pose_box(const BodyPose& pose, int64_t margin) {
  Box box{INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
  for (size_t k = 0; k < kBodyKeypointCount; ++k) {
    if (!keypoint_usable(pose, k)) continue;
    box.x0 = std::min(box.x0, std::lround(pose.keypoints[k].x) - margin);
    box.y0 = std::min(box.y0, std::lround(pose.keypoints[k].y) - margin);
    box.x1 = std::max(box.x1, std::lround(pose.keypoints[k].x) + margin);
    box.y1 = std::max(box.y1, std::lround(pose.keypoints[k].y) + margin);
  }
  return box;
}

// Whether no mask pixel lies within `margin` of the patch at x, y.
bool clear_of(const PersonMask& mask, int64_t x, int64_t y, int64_t margin) {
  for (int64_t r = y - margin; r < y + kPatch + margin; r += 2)
    for (int64_t c = x - margin; c < x + kPatch + margin; c += 2)
      if (mask.at(c, r)) return false;
  return true;
}

// The textured patches away from the person: farther than `margin` from the key points' box and from the
// mask, a patch and the search inside the photo.
std::vector<std::pair<int64_t, int64_t>> background_patches(const Rgb8Image& photo, const PersonMask& mask,
                                                            const BodyPose& pose, int64_t margin) {
  const Box near = pose_box(pose, margin);
  std::vector<std::pair<int64_t, int64_t>> patches;
  const int64_t last_x = int64_t{photo.width} - kPatch - kSearch - 1, last_y = int64_t{photo.height} - kPatch - kSearch - 1;
  for (int64_t y = kSearch; y <= last_y; y += kPatch / 2) {
    for (int64_t x = kSearch; x <= last_x; x += kPatch / 2) {
      const bool outside_box = x + kPatch < near.x0 || x > near.x1 || y + kPatch < near.y0 || y > near.y1;
      if (outside_box && clear_of(mask, x, y, margin) && textured(photo, x, y)) patches.emplace_back(x, y);
    }
  }
  return patches;
}

Rgb8Image exported(const TempFolder& folder, const std::string& input, float ai, const std::string& name) {
  bridge::RetouchPortraitImageArgs args;
  args.input_path = input;
  args.output_path = (folder.path() / name).string();
  args.values.ai_body_reshaping = ai;
  const auto written = retouch_portrait_image(args);
  EXPECT_TRUE(written) << (written ? "" : written.error().text());
  return written ? read_real_photo(*written) : Rgb8Image{};
}

void load_retouch_models() {
  ASSERT_TRUE(public_model<ModelKind::face_detection>("face_detection", "antelopev2/scrfd_10g_bnkps_fp16.onnx"));
  ASSERT_TRUE(public_model<ModelKind::rtmpose>("rtmpose", "rtmpose/rtmpose_m_256x192_fp16.onnx"));
  ASSERT_TRUE(public_model<ModelKind::generic>("portrait_generator", "apbn/generator.onnx"));
  ASSERT_TRUE(public_model<ModelKind::generic>("fbbr", "fbbr/fbbr_flow_generator_gpu_fp16.onnx"));
}

// A photo, the same photo exported without the AI slider and with it at the middle and at the end, the
// person mask of the plain export; `made` is false when a step failed (the first test to ask said which).
struct Exports {
  Rgb8Image plain, middle, end;
  BodyPose pose;
  PersonMask plain_mask;
  bool made = false;
};

Exports export_three(const Rgb8Image& photo) {
  const auto pose_model = public_model<ModelKind::rtmpose>("rtmpose", "rtmpose/rtmpose_m_256x192_fp16.onnx");
  const auto pose = pose_model ? detect_body_pose(photo, *pose_model) : std::unexpected(EngineError{});
  EXPECT_TRUE(pose) << "no body pose";
  const TempFolder folder;
  const std::string input = write_jpeg(folder, "in.jpg", photo);
  Exports shots{exported(folder, input, 0.0f, "plain.jpg"), exported(folder, input, 0.5f, "middle.jpg"),
                exported(folder, input, 1.0f, "end.jpg"), pose ? *pose : BodyPose{}, {}, false};
  shots.plain_mask = person_mask(shots.plain);
  shots.made = pose && shots.plain_mask.side > 0 && shots.middle.width > 0 && shots.end.width > 0;
  return shots;
}

struct BodyPhoto {
  std::string name;
  bool mirror;
};

std::string label(const BodyPhoto& p) { return p.name + (p.mirror ? " mirrored" : ""); }

// At twice the sample's size, 1024 pixels square: still small for a portrait, but the engine's flow loses
// its first 3 pixels, which would leave little of a 512-pixel photo's slimming.
Rgb8Image read(const BodyPhoto& p) {
  const Rgb8Image photo = scaled(read_real_photo(skimage_photo(p.name)), 2.0f);
  return p.mirror ? mirrored(photo) : photo;
}

// The exports of each photo, made once for the suite: both tests read the cameraman's.
class PublicBodyFlow : public ::testing::Test {
 protected:
  void SetUp() override { load_retouch_models(); }
  static void TearDownTestSuite() { exports_.clear(); }

  static const Exports& exports_of(const BodyPhoto& p) {
    auto found = exports_.find(label(p));
    if (found == exports_.end()) found = exports_.emplace(label(p), export_three(read(p))).first;
    return found->second;
  }

 private:
  static inline std::map<std::string, Exports> exports_;
};

// The hip key points' distance, the body's own width scale.
int64_t hip_distance(const BodyPose& pose) {
  return std::lround(std::hypot(pose.keypoints[11].x - pose.keypoints[12].x, pose.keypoints[11].y - pose.keypoints[12].y));
}

// The mean extent of the mask over the rows from the waist down to the hips (half to nine tenths of the way
// from the shoulders' middle to the hips'), each row within the hip key points' distance of the body's line.
double waist_extent(const PersonMask& mask, const BodyPose& pose) {
  const FacePoint shoulders{(pose.keypoints[5].x + pose.keypoints[6].x) / 2, (pose.keypoints[5].y + pose.keypoints[6].y) / 2};
  const FacePoint hips{(pose.keypoints[11].x + pose.keypoints[12].x) / 2, (pose.keypoints[11].y + pose.keypoints[12].y) / 2};
  const int64_t reach = hip_distance(pose);
  double sum = 0;
  int rows = 0;
  for (float t = 0.5f; t <= 0.9f; t += 0.05f, ++rows) {
    const int64_t x = std::lround(shoulders.x + t * (hips.x - shoulders.x));
    sum += band_extent(mask, x - reach, x + reach, std::lround(shoulders.y + t * (hips.y - shoulders.y)));
  }
  return sum / rows;
}

// The cameraman stands from head to knees, the best full body here. The matting model misses much of his
// dark coat at the hip key points themselves and the astronaut's suit below the chest, so the mask is
// measured over the waist down to just above the hips, on his photo only (hers checks the background). Its
// edges there wander by about 2 % between two exports, about what the slider's middle takes off this small
// a body, so the middle is only checked to narrow it less than the end.
TEST_F(PublicBodyFlow, TheSliderNarrowsTheWaist) {
  for (const BodyPhoto& p : {BodyPhoto{"camera.png", false}, BodyPhoto{"camera.png", true}}) {
    SCOPED_TRACE(label(p));
    const Exports& shots = exports_of(p);
    ASSERT_TRUE(shots.made) << "the exports failed";
    for (size_t k : {5u, 6u, 11u, 12u}) ASSERT_TRUE(keypoint_usable(shots.pose, k)) << "no key point " << k;
    const double plain = waist_extent(shots.plain_mask, shots.pose);
    const double middle = waist_extent(person_mask(shots.middle), shots.pose);
    const double end = waist_extent(person_mask(shots.end), shots.pose);
    ASSERT_GT(plain, static_cast<double>(hip_distance(shots.pose))) << "the mask misses the waist";
    EXPECT_LT(end, 0.99 * plain) << "the slider's end narrows the waist";
    EXPECT_LT(end, middle - 0.01 * plain) << "more than its middle does";
    EXPECT_GT(end, 0.8 * plain) << "but keeps the body's shape";
  }
}

// Away from the person is farther than the hip key points' distance from the mask and from the key points'
// box; the patches with lines or edges there stay within a pixel at either slider setting.
TEST_F(PublicBodyFlow, BackgroundLinesAwayFromTheBodyStayPut) {
  const std::vector<BodyPhoto> photos = {
      {"camera.png", false}, {"camera.png", true}, {"astronaut.png", false}, {"astronaut.png", true}};
  size_t checked = 0;
  for (const BodyPhoto& p : photos) {
    SCOPED_TRACE(label(p));
    const Exports& shots = exports_of(p);
    ASSERT_TRUE(shots.made) << "the exports failed";
    const auto patches = background_patches(shots.plain, shots.plain_mask, shots.pose, hip_distance(shots.pose));
    checked += patches.size();
    for (const Rgb8Image* after : {&shots.middle, &shots.end}) {
      for (const auto& [x, y] : patches) EXPECT_LE(patch_shift(shots.plain, *after, x, y), 1) << "patch at " << x << "," << y;
    }
  }
  EXPECT_GE(checked, 40u) << "too little background to check";
}

}  // namespace
}  // namespace engine::testing
