// Detection of the photos of an import: the tiling choice, and the windowed search of very large photos with
// the generated contract detector, which reports a face where the red channel is bright (see
// tools/test_models/make_face_detection_models.py). Faces are red squares on black generated photos.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "face/detection/contract_detector.h"
#include "face/detection/detection_window_plan.h"
#include "face/detection/face_box_filters.h"
#include "image/rgb8_to_rgba_f32.h"
#include "optimal_group_photo/large_photo_detection.h"
#include "support/log_capture.h"

namespace engine::testing {
namespace {

Rgb8Image black_photo(uint32_t w, uint32_t h) { return Rgb8Image{w, h, std::vector<uint8_t>(size_t(w) * h * 3, 0)}; }

void paint_red_square(Rgb8Image& photo, uint32_t x, uint32_t y, uint32_t side) {
  for (uint32_t row = y; row < y + side; ++row) {
    for (uint32_t col = x; col < x + side; ++col) photo.pixels[(size_t(row) * photo.width + col) * 3] = 255;
  }
}

bool box_holds(const FaceBox& b, float x, float y) {
  return x >= b.x && x <= b.x + b.width && y >= b.y && y <= b.y + b.height;
}

TEST(ImportDetectionChoice, TilingTriggerAndScale) {
  const struct {
    uint32_t width;
    uint32_t height;
    ImportDetectionChoice choice;
  } cases[] = {
      {6000, 2000, {false, 640.0f / 6000.0f}},  // long side below 6001
      {6001, 3376, {false, 640.0f / 6001.0f}},  // 1.7775, under 16:9
      {6001, 3000, {true, 0.3125f}},
      {6001, 3375, {true, 0.3125f}},  // 1.7781, just over 16:9
      {3000, 6001, {true, 0.3125f}},  // portrait the same way
      {12000, 1000, {true, 0.3125f}},
      {6001, 6001, {false, 640.0f / 6001.0f}},
      {7000, 0, {true, 0.3125f}},  // the short side counts as 1
      {0, 0, {false, 640.0f}},
      {640, 480, {false, 1.0f}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(import_detection_choice(c.width, c.height), c.choice) << c.width << "x" << c.height;
  }
}

TEST(ImportDetectionChoice, SmallFaceWindowsSeeFacesAtTheirOwnScale) {
  const struct {
    uint32_t width, height;
    std::optional<float> min_face_px;
    ImportDetectionChoice choice;
  } cases[] = {
      {6000, 4000, std::nullopt, {false, 640.0f / 6000.0f}},
      {6000, 4000, 20.0f, {true, 640.0f / 1536.0f}},
      {8000, 5333, 16.0f, {true, 640.0f / 1920.0f}},
      {1920, 1280, 16.0f, {false, 640.0f / 1920.0f}},
      {12000, 1000, 20.0f, {true, 0.3125f}},  // the elongated photos keep their 2048-pixel windows
  };
  for (const auto& c : cases) {
    const auto plan = plan_detection_windows(c.width, c.height, c.min_face_px, kMinFaceLongSide);
    EXPECT_EQ(import_detection_choice(plan, c.width, c.height), c.choice) << c.width << "x" << c.height;
  }
}

class LargePhotoDetectionTest : public ModelRuntimeTest {
 protected:
  // Detects with the contract detector and records the window calls.
  template <class Photo>
  std::expected<std::vector<DetectedFace>, EngineError> detect(const Photo& photo) {
    const auto model = load_contract_detector("face_detection.onnx");
    return detect_faces_large_photo(photo, *model, [this](uint64_t done, uint64_t total) {
      windows_.emplace_back(done, total);
    });
  }

  std::vector<std::pair<uint64_t, uint64_t>> windows_;
};

std::vector<std::pair<uint64_t, uint64_t>> window_calls(uint64_t total) {
  std::vector<std::pair<uint64_t, uint64_t>> calls;
  for (uint64_t k = 1; k <= total; ++k) calls.emplace_back(k, total);
  return calls;
}

// 6001 × 3000: x origins 0, 1536, 3072, 3953 and y origins 0, 952; the corner faces are only seen by the first
// and the last window, so both are found in photo pixels only when every window is cut and shifted right.
TEST_F(LargePhotoDetectionTest, EightWindowsFindTheCornerFacesInPhotoPixels) {
  LogCapture log;
  Rgb8Image photo = black_photo(6001, 3000);
  paint_red_square(photo, 200, 300, 64);
  paint_red_square(photo, 5900, 2900, 64);
  const auto faces = detect(photo);
  ASSERT_TRUE(faces) << faces.error().text();
  EXPECT_EQ(windows_, window_calls(8));
  ASSERT_EQ(faces->size(), 2u);
  const bool first_is_left = faces->at(0).box.x < faces->at(1).box.x;
  const DetectedFace& left = faces->at(first_is_left ? 0 : 1);
  const DetectedFace& right = faces->at(first_is_left ? 1 : 0);
  EXPECT_TRUE(box_holds(left.box, 232, 332)) << left.box.x << "," << left.box.y;
  EXPECT_TRUE(box_holds(right.box, 5932, 2932)) << right.box.x << "," << right.box.y;
  ASSERT_TRUE(right.landmarks);
  EXPECT_TRUE(box_holds(right.box, right.landmarks->nose.x, right.landmarks->nose.y));
  EXPECT_GE(faces->at(0).score, faces->at(1).score) << "merged by descending score";
  EXPECT_EQ(log.lines_containing("超大图改走分块检测: 原图 6001x3000, 横向 4 块, 纵向 2 块, 共 8 块, 步长 1536").size(), 1u);
  EXPECT_EQ(log.lines_containing("[large_face_diag] tiled_detect image=6001x3000 raw=2 nms_to=2 nested_to=2 (iou=0.4)")
                .size(),
            1u);
  EXPECT_EQ(log.lines_containing("超大图分块检测完成: 合并后 2 张人脸").size(), 1u);
  for (const std::string& line : log.lines_containing("超大图")) {
    EXPECT_NE(line.find("vexilo_ai_native::face_cluster::service"), std::string::npos) << line;
  }
}

// 12000 × 1000: one row of eight 2048 × 1000 windows, the last at 9952.
TEST_F(LargePhotoDetectionTest, PanoramaIsOneRowOfEightWindows) {
  LogCapture log;
  Rgb8Image photo = black_photo(12000, 1000);
  paint_red_square(photo, 11900, 500, 64);  // only in the last window
  const auto faces = detect(photo);
  ASSERT_TRUE(faces) << faces.error().text();
  EXPECT_EQ(windows_, window_calls(8));
  ASSERT_EQ(faces->size(), 1u);
  EXPECT_TRUE(box_holds(faces->at(0).box, 11932, 532)) << faces->at(0).box.x << "," << faces->at(0).box.y;
  EXPECT_EQ(log.lines_containing("原图 12000x1000, 横向 8 块, 纵向 1 块, 共 8 块").size(), 1u);
}

// A face across the right edge of the first window (2048) is seen cut there and whole in the second window;
// the merge keeps one of the two.
TEST_F(LargePhotoDetectionTest, FaceCutByAWindowEdgeIsKeptOnce) {
  LogCapture log;
  Rgb8Image photo = black_photo(6001, 2000);
  paint_red_square(photo, 2000, 600, 100);
  const auto faces = detect(photo);
  ASSERT_TRUE(faces) << faces.error().text();
  ASSERT_EQ(faces->size(), 1u);
  EXPECT_TRUE(box_holds(faces->at(0).box, 2050, 650)) << faces->at(0).box.x << "," << faces->at(0).box.y;
  const auto merge_lines = log.lines_containing("tiled_detect image=6001x2000");
  ASSERT_EQ(merge_lines.size(), 1u);
  unsigned raw = 0;
  unsigned kept = 0;
  const std::string& line = merge_lines.front();
  ASSERT_EQ(std::sscanf(line.c_str() + line.find("raw="), "raw=%u nms_to=%*u nested_to=%u", &raw, &kept), 2) << line;
  EXPECT_GE(raw, 2u) << "seen in both windows: " << line;
  EXPECT_EQ(kept, 1u) << line;
}

TEST_F(LargePhotoDetectionTest, NoFaceInAnyWindow) {
  LogCapture log;
  const auto faces = detect(black_photo(6001, 3000));
  ASSERT_TRUE(faces) << faces.error().text();
  EXPECT_TRUE(faces->empty());
  EXPECT_EQ(windows_, window_calls(8));
  EXPECT_EQ(log.lines_containing("tiled_detect image=6001x3000 raw=0 nms_to=0 nested_to=0 (iou=0.4)").size(), 1u);
  EXPECT_EQ(log.lines_containing("超大图分块检测完成: 合并后 0 张人脸").size(), 1u);
  EXPECT_TRUE(log.lines_containing("nested_suppress").empty());
}

// The float form reads the detector's own layout and finds the same faces as the byte form.
TEST_F(LargePhotoDetectionTest, FloatPhotoFindsTheSameFaces) {
  Rgb8Image bytes = black_photo(3000, 1000);  // windows at x 0 and 952
  paint_red_square(bytes, 2800, 400, 64);
  const auto from_bytes = detect(bytes);
  ASSERT_TRUE(from_bytes) << from_bytes.error().text();
  const auto from_floats = detect(convert_rgb8_image(bytes));
  ASSERT_TRUE(from_floats) << from_floats.error().text();
  ASSERT_EQ(from_bytes->size(), 1u);
  ASSERT_EQ(from_floats->size(), 1u);
  EXPECT_NEAR(from_floats->at(0).box.x, from_bytes->at(0).box.x, 1.0f);
  EXPECT_NEAR(from_floats->at(0).box.y, from_bytes->at(0).box.y, 1.0f);
  EXPECT_EQ(windows_, (std::vector<std::pair<uint64_t, uint64_t>>{{1, 2}, {2, 2}, {1, 2}, {2, 2}}));
}

TEST_F(LargePhotoDetectionTest, DetectorErrorEndsTheSearchWithoutFaces) {
  const auto model = load_contract_detector("face_detection_short_rows.onnx");
  Rgb8Image photo = black_photo(6001, 3000);
  paint_red_square(photo, 200, 300, 64);
  uint64_t windows = 0;
  const auto faces = detect_faces_large_photo(photo, *model, [&](uint64_t, uint64_t) { ++windows; });
  ASSERT_FALSE(faces);
  EXPECT_NE(faces.error().text().find("输出格式错误"), std::string::npos) << faces.error().text();
  EXPECT_EQ(windows, 0u);
}

}  // namespace
}  // namespace engine::testing
