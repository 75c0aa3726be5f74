// The windows of a large photo's face search are read in place from the photo, not cut out first: on the large
// class photos of real faces and the public detector, every window of their search plan finds what the same
// window cut out finds, the same faces with boxes and key points within a pixel and the same scores.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>
#include <string>
#include <vector>

#include "face/detection/detection_window_plan.h"
#include "face/detection/face_box_filters.h"
#include "face/detection/face_detection.h"
#include "face/public_models/class_photos.h"
#include "face/public_models/public_face_models.h"
#include "image/image_crop.h"

namespace engine::testing {
namespace {

constexpr float kThreshold = 0.5f;
constexpr float kPixel = 1.0f;
constexpr std::string_view kLog = "vexilo_ai_native::tests";

// Each axis is checked by itself, so (10, 10) and (11, 11) pass though they lie 1.41 pixels apart.
// Box sizes are compared through it too, width as x and height as y.
bool within_a_pixel(const FacePoint& a, const FacePoint& b) {
  return std::abs(a.x - b.x) <= kPixel && std::abs(a.y - b.y) <= kPixel;
}

// Faces are paired by index, so both searches must also answer in the same order. A failed ASSERT
// leaves just this function: the calling test goes on with its next window.
void expect_same_faces(const std::vector<DetectedFace>& in_place, const std::vector<DetectedFace>& cut_out,
                       const std::string& where) {
  ASSERT_EQ(in_place.size(), cut_out.size()) << where << ": in place" << boxes_of(in_place) << ", cut out"
                                             << boxes_of(cut_out);
  for (size_t i = 0; i < in_place.size(); ++i) {
    const DetectedFace& a = in_place[i];
    const DetectedFace& b = cut_out[i];
    const std::string face = fmt::format("{} face {}:{} against{}", where, i, boxes_of({a}), boxes_of({b}));
    EXPECT_TRUE(within_a_pixel({a.box.x, a.box.y}, {b.box.x, b.box.y})) << face;
    EXPECT_TRUE(within_a_pixel({a.box.width, a.box.height}, {b.box.width, b.box.height})) << face;
    EXPECT_FLOAT_EQ(a.score, b.score) << face;
    // Has to end the function on a mismatch: below, the key points of a are tested before use,
    // those of b are not.
    ASSERT_EQ(a.landmarks.has_value(), b.landmarks.has_value()) << face;
    if (!a.landmarks) continue;
    const FaceLandmark& p = *a.landmarks;
    const FaceLandmark& q = *b.landmarks;
    EXPECT_TRUE(within_a_pixel(p.left_eye, q.left_eye) && within_a_pixel(p.right_eye, q.right_eye) &&
                within_a_pixel(p.nose, q.nose) && within_a_pixel(p.left_mouth, q.left_mouth) &&
                within_a_pixel(p.right_mouth, q.right_mouth))
        << face << ": key points";
  }
}

TEST(PublicWindowSearch, WindowsReadInPlaceFindTheFacesOfTheWindowsCutOut) {
  const auto detector = public_model<ModelKind::face_detection>("face_detection", "antelopev2/scrfd_10g_bnkps_fp16.onnx");
  ASSERT_TRUE(detector);
  const Portraits portraits;
  const auto sized = sized_portraits(portraits);
  size_t faces = 0;
  for (const auto& [width, height] : {std::pair{6000u, 4000u}, std::pair{8000u, 5333u}}) {
    const Rgb8Image photo = class_photo(sized, width, height).whole.image;
    const DetectionWindowPlan plan =
        plan_detection_windows(width, height, detector_min_face_px(*detector, kLog), kMinFaceLongSide);
    ASSERT_TRUE(plan.windowed()) << width << "x" << height;
    for (const uint32_t y : sliding_window_starts(height, plan.grid)) {
      for (const uint32_t x : sliding_window_starts(width, plan.grid)) {
        // A window is cut at the photo's right and bottom edges: one that starts at 5000 in a
        // photo 6000 wide gets at most 1000 columns.
        const uint32_t w = std::min(width - x, plan.grid.side);
        const uint32_t h = std::min(height - y, plan.grid.side);
        const auto in_place = detect_faces_in_region_rgb8(*detector, photo, x, y, w, h, kThreshold);
        // This search knows nothing of x and y, and no offset is added before the comparison, so
        // the in-place search has to count its boxes from the window's corner as well.
        const auto cut_out = detect_faces_once_rgb8(*detector, crop_rgb8(photo, x, y, w, h), w, h, kThreshold);
        ASSERT_TRUE(in_place && cut_out) << x << "," << y;
        expect_same_faces(*in_place, *cut_out, fmt::format("{}x{} window {}x{}+{}+{}", width, height, w, h, x, y));
        // Summed over the windows of both photos, so a face found in two windows counts twice.
        faces += in_place->size();
      }
    }
  }
  // The windows do see the photos' faces: the comparison is not one of empty lists.
  EXPECT_GT(faces, 75u);
}

TEST(PublicWindowSearch, AWindowOutsideThePhotoIsAnError) {
  const auto detector = public_model<ModelKind::face_detection>("face_detection", "antelopev2/scrfd_10g_bnkps_fp16.onnx");
  ASSERT_TRUE(detector);
  const Rgb8Image photo{700, 500, std::vector<uint8_t>(size_t{700} * 500 * 3, 128)};
  struct Case {
    uint32_t x, y, w, h;
  };
  // Each case passes an edge by one pixel: 600 + 101 = 701 of 700 columns, 450 + 51 = 501 of 500
  // rows, an empty window at column 701, and 501 rows from the top.
  for (const Case& c : {Case{600, 0, 101, 100}, Case{0, 450, 100, 51}, Case{701, 0, 0, 10}, Case{0, 0, 700, 501}}) {
    const auto found = detect_faces_in_region_rgb8(*detector, photo, c.x, c.y, c.w, c.h, kThreshold);
    ASSERT_FALSE(found) << c.w << "x" << c.h << "+" << c.x << "+" << c.y;
    // The text says "beyond the original image"; looking for it keeps a failure of another kind
    // from passing as this one.
    EXPECT_NE(found.error().text().find("超出原图"), std::string::npos) << found.error().text();
  }
  // Touching the edge is allowed: 100 + 600 is exactly 700. Success means that the search ran, not
  // that the flat grey holds a face.
  EXPECT_TRUE(detect_faces_in_region_rgb8(*detector, photo, 100, 0, 600, 500, kThreshold));
}

}  // namespace
}  // namespace engine::testing
