// The body sliders on photos of several people, with the public detector and pose model: real portraits
// side by side on one canvas, each standing close enough to the next that their bodies' areas overlap. Every
// person whose torso the pose model finds is slimmed at the waist, faces and the background stay where they
// were, and the persons it cannot find are named for the page; a photo of one person keeps the whole photo's
// pose as before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "face/public_models/public_face_models.h"
#include "face/public_models/real_photos.h"
#include "portrait_retouching/body_reshaping/body_pose_detection.h"
#include "portrait_retouching/body_reshaping/group_body_flow.h"
#include "portrait_retouching/facade/build_inference_cache.h"
#include "portrait_retouching/orchestration/retouch_bridge_functions.h"
#include "portrait_retouching/shared/face_protect_mask.h"

namespace engine::testing {
namespace {

// Panels 1024 pixels high, each 880 pixels right of the one before: 144 pixels of each panel lie under the next.
constexpr uint32_t kPanelHeight = 1024;
constexpr uint32_t kPanelStep = 880;

void load_body_models() {
  ASSERT_TRUE(public_model<ModelKind::generic>("portrait_generator", "apbn/generator.onnx"));
  ASSERT_TRUE(public_model<ModelKind::face_detection>("face_detection", "antelopev2/scrfd_10g_bnkps_fp16.onnx"));
  ASSERT_TRUE(public_model<ModelKind::rtmpose>("rtmpose", "rtmpose/rtmpose_m_256x192_fp16.onnx"));
}

struct Panel {
  Rgb8Image photo;
  FaceBox face;  // in the photo, by eye
};

GroupShot side_by_side(const std::vector<Panel>& panels) {
  std::vector<Placement> people;
  for (std::size_t i = 0; i < panels.size(); ++i) {
    people.push_back({&panels[i].photo, panels[i].face, static_cast<uint32_t>(i) * kPanelStep, 0, kPanelHeight});
  }
  const Rgb8Image& last = panels.back().photo;
  const auto width = static_cast<uint32_t>(panels.size() - 1) * kPanelStep + last.width * kPanelHeight / last.height;
  return compose_group_shot(width, kPanelHeight, people);
}

Rgb8Image camera() { return read_real_photo(skimage_photo("camera.png")); }

FaceBox mirrored_cameraman() { return mirrored_box(kCameramanFace, 512); }

// Four copies of the cameraman, mirrored and lit differently: every torso is there to be found.
std::vector<Panel> four_cameramen() {
  const Rgb8Image photo = camera();
  return {{photo, kCameramanFace},
          {mirrored(photo), mirrored_cameraman()},
          {brightened(photo, 1.25f), kCameramanFace},
          {brightened(mirrored(photo), 0.8f), mirrored_cameraman()}};
}

struct Analysed {
  GroupShot shot;
  std::vector<RetouchFace> faces;
  RetouchInferenceCache cache;
};

Analysed analysed(GroupShot shot) {
  Analysed a{std::move(shot), {}, {}};
  for (const DetectedFace& face : detect_with_public_detector(a.shot.image)) {
    a.faces.push_back(retouch_face_from_detection(face));
  }
  InferenceNeeds needs;
  needs.rtmpose = true;
  a.cache = build_inference_cache(loaded_retouch_models(), a.shot.image, a.faces, needs);
  return a;
}

DenseFlow waist_flow(const Analysed& a) {
  const auto protect = face_protect_mask(a.faces, a.shot.image.width, a.shot.image.height);
  const auto flow = group_body_flow(a.cache.persons, a.shot.image.width, a.shot.image.height, {0, 0, 1.0f, 0},
                                    protect ? &*protect : nullptr, 0.0f);
  EXPECT_TRUE(flow) << "no body flow";
  return flow ? *flow : DenseFlow{};
}

FacePoint mid(const BodyPose& pose, std::size_t a, std::size_t b) {
  return {(pose.keypoints[a].x + pose.keypoints[b].x) / 2, (pose.keypoints[a].y + pose.keypoints[b].y) / 2};
}

float body_width(const BodyPose& p) {
  const auto d = [&](std::size_t a, std::size_t b) {
    return std::hypot(p.keypoints[a].x - p.keypoints[b].x, p.keypoints[a].y - p.keypoints[b].y);
  };
  return (d(5, 6) + d(11, 12)) / 2;
}

// The mean horizontal displacement over a band of the waist: `from` to `to` body widths right of the body's
// line (negative: left of it), on the rows 0.6, 0.7 and 0.8 of the way from the shoulders down to the hips.
float waist_band_dx(const DenseFlow& flow, const BodyPose& pose, float from, float to) {
  const FacePoint s = mid(pose, 5, 6), h = mid(pose, 11, 12);
  const float w = body_width(pose);
  double sum = 0;
  int count = 0;
  for (float t : {0.6f, 0.7f, 0.8f}) {
    const auto y = static_cast<uint32_t>(std::lround(s.y + t * (h.y - s.y)));
    const float axis = s.x + t * (h.x - s.x);
    for (auto x = static_cast<int64_t>(axis + from * w); x <= static_cast<int64_t>(axis + to * w); ++x) {
      if (x < 0 || x >= flow.width || y >= flow.height) continue;
      sum += flow.values[(std::size_t{y} * flow.width + static_cast<std::size_t>(x)) * 2];
      ++count;
    }
  }
  return count ? static_cast<float>(sum / count) : 0.0f;
}

// The face's own pixels: the detector's box without its outer tenth on every side, where the hair, neck and
// background it holds may move with the body.
FaceBox inner(const FaceBox& box) {
  return {box.x + 0.1f * box.width, box.y + 0.1f * box.height, 0.8f * box.width, 0.8f * box.height};
}

float largest_move_in(const DenseFlow& flow, const FaceBox& box) {
  float largest = 0;
  for (auto y = static_cast<uint32_t>(std::max(box.y, 0.0f)); y < std::min<float>(box.y + box.height, flow.height); ++y)
    for (auto x = static_cast<uint32_t>(std::max(box.x, 0.0f)); x < std::min<float>(box.x + box.width, flow.width); ++x) {
      const std::size_t k = (std::size_t{y} * flow.width + x) * 2;
      largest = std::max(largest, std::hypot(flow.values[k], flow.values[k + 1]));
    }
  return largest;
}

// The cameramen's backward flow takes each waist edge's colour from outside it: the left edge from its left
// (dx < 0), the right edge from its right, each by more than a pixel and as the person alone would be
// slimmed where the next person's area does not reach.
TEST(PublicGroupBodyFlow, EveryPersonsWaistMovesInwardAsAlone) {
  load_body_models();
  const std::vector<Panel> panels = four_cameramen();
  const Analysed a = analysed(side_by_side(panels));
  ASSERT_EQ(a.faces.size(), 4u) << boxes_of(detect_with_public_detector(a.shot.image));
  ASSERT_EQ(a.cache.persons.size(), 4u) << a.cache.body_notice;
  EXPECT_EQ(a.cache.body_notice, "");
  const DenseFlow flow = waist_flow(a);
  const auto protect = face_protect_mask(a.faces, a.shot.image.width, a.shot.image.height);
  for (const PersonBody& person : a.cache.persons) {
    SCOPED_TRACE(fmt::format("person at x {:.0f}", mid(person.pose, 5, 6).x));
    const float left = waist_band_dx(flow, person.pose, -0.6f, -0.2f);
    const float right = waist_band_dx(flow, person.pose, 0.2f, 0.6f);
    EXPECT_LT(left, -1.0f) << "the left waist edge moves in";
    EXPECT_GT(right, 1.0f) << "the right waist edge moves in";
    const DenseFlow alone = gpu_extra_body_flow(person.pose, flow.width, flow.height, {0, 0, 1.0f, 0},
                                                protect ? &*protect : nullptr);
    EXPECT_NEAR(left, waist_band_dx(alone, person.pose, -0.6f, -0.2f), 0.05f * std::abs(left));
    EXPECT_NEAR(right, waist_band_dx(alone, person.pose, 0.2f, 0.6f), 0.05f * std::abs(right));
  }
}

// Faces move by less than half a pixel; the sky above the heads and whatever lies beyond every body's area
// not at all.
TEST(PublicGroupBodyFlow, FacesAndTheBackgroundStayStill) {
  load_body_models();
  const Analysed a = analysed(side_by_side(four_cameramen()));
  ASSERT_EQ(a.cache.persons.size(), 4u) << a.cache.body_notice;
  const DenseFlow flow = waist_flow(a);
  for (const RetouchFace& face : a.faces) EXPECT_LT(largest_move_in(flow, inner(face.box)), 0.5f) << "face at x " << face.box.x;
  const auto shares = person_flow_shares(a.cache.persons, flow.width, flow.height);
  std::size_t outside = 0, moved_outside = 0;
  for (std::size_t p = 0; p < std::size_t{flow.width} * flow.height; ++p) {
    if (std::ranges::any_of(shares, [&](const std::vector<float>& s) { return s[p] > 0.0f; })) continue;
    ++outside;
    if (flow.values[2 * p] != 0.0f || flow.values[2 * p + 1] != 0.0f) ++moved_outside;
  }
  EXPECT_EQ(moved_outside, 0u);
  EXPECT_GT(outside, std::size_t{flow.width} * flow.height / 10) << "the bodies' areas cover the photo";
  const float heads_top = std::ranges::min(a.faces, {}, [](const RetouchFace& f) { return f.box.y; }).box.y;
  EXPECT_LT(largest_move_in(flow, {0, 0, static_cast<float>(flow.width), heads_top}), 0.01f) << "the sky above the heads";
}

// The export with the waist slider against the one without: the waists change, each face keeps its pixels.
TEST(PublicGroupBodyFlow, TheExportSlimsEveryWaistAndKeepsTheFaces) {
  load_body_models();
  const Analysed a = analysed(side_by_side(four_cameramen()));
  ASSERT_EQ(a.cache.persons.size(), 4u) << a.cache.body_notice;
  const TempFolder folder;
  const std::string input = write_jpeg(folder, "group.jpg", a.shot.image);
  const auto exported = [&](float waist, const std::string& name) {
    bridge::RetouchPortraitImageArgs args;
    args.input_path = input;
    args.output_path = (folder.path() / name).string();
    args.values.waist_slimming = waist;
    const auto written = retouch_portrait_image(args);
    EXPECT_TRUE(written) << (written ? "" : written.error().text());
    return written ? read_real_photo(*written) : Rgb8Image{};
  };
  const Rgb8Image plain = exported(0.0f, "plain.png"), slim = exported(1.0f, "slim.png");
  ASSERT_EQ(plain.pixels.size(), slim.pixels.size());
  const auto mean_difference = [&](float x0, float y0, float x1, float y1) {
    double sum = 0;
    int count = 0;
    for (auto y = static_cast<uint32_t>(std::max(y0, 0.0f)); y < std::min<float>(y1, plain.height); ++y)
      for (auto x = static_cast<uint32_t>(std::max(x0, 0.0f)); x < std::min<float>(x1, plain.width); ++x, ++count)
        for (int c = 0; c < 3; ++c) {
          const std::size_t k = (std::size_t{y} * plain.width + x) * 3 + static_cast<std::size_t>(c);
          sum += std::abs(int{plain.pixels[k]} - int{slim.pixels[k]}) / 3.0;
        }
    return count ? sum / count : 0.0;
  };
  for (const PersonBody& person : a.cache.persons) {
    const FacePoint s = mid(person.pose, 5, 6), h = mid(person.pose, 11, 12);
    const float w = body_width(person.pose);
    SCOPED_TRACE(fmt::format("person at x {:.0f}", s.x));
    const double waist = mean_difference(std::min(s.x, h.x) - 0.7f * w, s.y + 0.5f * (h.y - s.y),
                                         std::max(s.x, h.x) + 0.7f * w, s.y + 0.9f * (h.y - s.y));
    // The darkened copy's coat has the least contrast and changes least: 1.7 levels here.
    EXPECT_GT(waist, 1.0)
        << "the waist changed";
  }
  for (const RetouchFace& face : a.faces) {
    EXPECT_LT(mean_difference(face.box.x, face.box.y, face.box.x + face.box.width, face.box.y + face.box.height), 0.5)
        << "face at x " << face.box.x;
  }
}

// The opencv-doc portraits end at the shoulders: the page is told which persons, counted from the left, the
// sliders leave alone, and the cameraman and the astronaut between them are still slimmed.
TEST(PublicGroupBodyFlow, PersonsWithoutAFoundTorsoAreNamedForThePage) {
  load_body_models();
  const Analysed a = analysed(side_by_side({{camera(), kCameramanFace},
                                            {read_real_photo(opencv_doc_photo("227943776_1.jpg")), {150, 50, 130, 190}},
                                            {read_real_photo(skimage_photo("astronaut.png")), kAstronautFace},
                                            {read_real_photo(opencv_doc_photo("230501201_1.jpg")), {190, 150, 230, 330}}}));
  ASSERT_EQ(a.faces.size(), 4u) << boxes_of(detect_with_public_detector(a.shot.image));
  EXPECT_EQ(a.cache.body_notice, "从左数第 2、4 人未识别到完整的肩部和胯部，身体塑形对其不生效");
  ASSERT_EQ(a.cache.persons.size(), 2u);
  const DenseFlow flow = waist_flow(a);
  for (const PersonBody& person : a.cache.persons) {
    EXPECT_LT(waist_band_dx(flow, person.pose, -0.6f, -0.2f), -1.0f);
    EXPECT_GT(waist_band_dx(flow, person.pose, 0.2f, 0.6f), 1.0f);
  }
}

// One face: no persons, no notice, and the whole photo's pose, as a photo of one person always had.
TEST(PublicGroupBodyFlow, APhotoOfOnePersonKeepsTheWholePhotosPose) {
  load_body_models();
  const Rgb8Image photo = scaled(camera(), 2.0f);
  const Analysed a = analysed(GroupShot{photo, {}, {}});
  ASSERT_EQ(a.faces.size(), 1u);
  EXPECT_TRUE(a.cache.persons.empty());
  EXPECT_EQ(a.cache.body_notice, "");
  const auto pose = detect_body_pose(photo, *public_model<ModelKind::rtmpose>("rtmpose", "rtmpose/rtmpose_m_256x192_fp16.onnx"));
  ASSERT_TRUE(pose);
  EXPECT_EQ(a.cache.body_pose, *pose);
}

}  // namespace
}  // namespace engine::testing
