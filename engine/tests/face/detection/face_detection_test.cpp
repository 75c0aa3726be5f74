// Detection end to end with the generated contract detector, which reports a face where the red channel
// is bright (see tools/test_models/make_face_detection_models.py): single passes, letterbox, windows,
// thresholds and the coded error of a malformed model.
#include <gtest/gtest.h>

#include "face/detection/contract_detector.h"
#include "face/detection/face_detection.h"
#include "face/detection/painted_photo.h"
#include "image/rgb8_to_rgba_f32.h"
#include "models/load_model.h"
#include "models/model_runtime_fixture.h"
#include "models/registry/loaded_models.h"
#include "support/log_capture.h"

namespace engine::testing {
namespace {

class FaceDetectionTest : public ModelRuntimeTest {
 protected:
  std::shared_ptr<SlotModel> load(const char* file) { return load_contract_detector(file); }
};

// A white 8 × 8 block on the stride-8 cell (10, 20): anchor centre (80, 160), box distances (4, 4.5, 5, 5.5)
// and the fixed key-point offsets of the model.
void expect_block_face(const DetectedFace& f, float dy) {
  EXPECT_EQ(f.box, (FaceBox{48, 124 + dy, 72, 80}));
  EXPECT_FLOAT_EQ(f.score, 1.0f);
  ASSERT_TRUE(f.landmarks);
  EXPECT_EQ(f.landmarks->left_eye, (FacePoint{76, 158 + dy}));
  EXPECT_EQ(f.landmarks->right_eye, (FacePoint{84, 158 + dy}));
  EXPECT_EQ(f.landmarks->nose, (FacePoint{80, 162 + dy}));
  EXPECT_FLOAT_EQ(f.landmarks->left_mouth.x, 80 - 0.4f * 8);
  EXPECT_FLOAT_EQ(f.landmarks->right_mouth.y, 166 + dy);
  EXPECT_FALSE(f.landmarks->points);
}

TEST_F(FaceDetectionTest, SinglePassReportsTheBrightBlockAtItsAnchor) {
  const auto model = load("face_detection.onnx");
  ASSERT_TRUE(model);
  Rgb8Image photo = black(640, 640);
  paint_white(photo, 80, 160, 8, 8);
  for (float threshold : {0.5f, 0.49f, 0.08f}) {
    const auto faces = detect_faces_tiled_rgb8(*model, photo, 640, 640, threshold);
    ASSERT_TRUE(faces) << faces.error().text();
    // The second anchor (score 0.5) and the weak strides share the block and are suppressed.
    ASSERT_EQ(faces->size(), 1u) << threshold;
    expect_block_face(faces->front(), 0);
  }
  const auto none = detect_faces_tiled_rgb8(*model, photo, 640, 640, 1.0f);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
}

TEST_F(FaceDetectionTest, LetterboxPaddingIsRemovedInBothPixelForms) {
  const auto model = load("face_detection.onnx");
  Rgb8Image photo = black(640, 480);  // scale 1, pad_y 80
  paint_white(photo, 80, 80, 8, 8);
  const auto from_rgb8 = detect_faces_once_rgb8(*model, photo, 640, 480, 0.5f);
  const auto from_float = detect_faces_once(*model, convert_rgb8_image(photo), 640, 480, 0.5f);
  ASSERT_TRUE(from_rgb8 && from_float);
  ASSERT_EQ(from_rgb8->size(), 1u);
  expect_block_face(from_rgb8->front(), -80);
  EXPECT_EQ(*from_float, *from_rgb8);
}

// Red blocks of falling brightness over a noisy background, the blocks' edges off the 8-pixel grid, so that
// scores, boxes and suppression all depend on every resampled sample.
Rgb8Image graded_blocks(uint32_t w, uint32_t h) {
  Rgb8Image image{w, h, std::vector<uint8_t>(size_t(w) * h * 3)};
  uint32_t state = w * 7919u + h;
  for (uint8_t& v : image.pixels) {
    state = state * 1664525u + 1013904223u;
    v = static_cast<uint8_t>((state >> 24) % 90);
  }
  const uint32_t side = std::max(std::min(w, h) / 5, 9u);
  for (uint32_t i = 0; i < 4; ++i) {
    const uint32_t x0 = (w / 4) * i + 3 * i + 1;
    const uint32_t y0 = (h / 3) + 5 * i;
    for (uint32_t y = y0; y < std::min(y0 + side, h); ++y) {
      for (uint32_t x = x0; x < std::min(x0 + side, w); ++x) image.pixels[(size_t(y) * w + x) * 3] = 255 - 25 * i;
    }
  }
  return image;
}

// Reading the bytes as floats while resampling must not move a single detection of the converted image.
TEST_F(FaceDetectionTest, BytesReadAsFloatsDetectExactlyWhatTheConvertedImageDoes) {
  const auto model = load("face_detection.onnx");
  ASSERT_TRUE(model);
  const std::pair<uint32_t, uint32_t> sizes[] = {{1024, 1024}, {900, 500}, {333, 1000}, {200, 100}, {640, 480}};
  for (const auto& [w, h] : sizes) {
    const Rgb8Image photo = graded_blocks(w, h);
    for (float threshold : {0.05f, 0.25f, 0.4f}) {
      const auto expected = detect_faces_once(*model, convert_rgb8_image(photo), w, h, threshold);
      const auto actual = detect_faces_once_as_rgba_f32(*model, photo, w, h, threshold);
      ASSERT_TRUE(expected && actual);
      if (threshold < 0.1f) {
        EXPECT_GE(expected->size(), 4u) << w << "x" << h;
      }
      EXPECT_EQ(*actual, *expected) << w << "x" << h << " at " << threshold;
    }
  }
  const Rgb8Image short_pixels{4, 4, std::vector<uint8_t>(47)};
  EXPECT_FALSE(detect_faces_once_as_rgba_f32(*model, short_pixels, 4, 4, 0.5f));
}

TEST_F(FaceDetectionTest, StatedSizeClampsTheOutput) {
  const auto model = load("face_detection.onnx");
  Rgb8Image photo = black(640, 640);
  paint_white(photo, 80, 160, 8, 8);
  const auto faces = detect_faces_once_rgb8(*model, photo, 90, 170, 0.5f);
  ASSERT_TRUE(faces);
  ASSERT_EQ(faces->size(), 1u);
  EXPECT_EQ(faces->front().box, (FaceBox{48, 124, 42, 46}));
}

TEST_F(FaceDetectionTest, DownscaledPhotoMapsBackToPhotoPixels) {
  const auto model = load("face_detection.onnx");
  Rgb8Image photo = black(1280, 960);  // scale 0.5, pad_y 80
  paint_white(photo, 160, 160, 64, 64);
  const auto faces = detect_faces_tiled_rgb8(*model, photo, 1280, 960, 0.99f);
  ASSERT_TRUE(faces) << faces.error().text();
  ASSERT_EQ(faces->size(), 1u);
  const FaceBox& b = faces->front().box;
  EXPECT_FLOAT_EQ(b.width, 144.0f);
  EXPECT_FLOAT_EQ(b.height, 160.0f);
  // The anchor (box origin + 4 and 4.5 strides, in photo pixels) lies on the block.
  EXPECT_TRUE(contains_point({160, 160, 64, 64}, b.x + 64, b.y + 72)) << b.x << "," << b.y;
}

TEST_F(FaceDetectionTest, LongPhotoIsSearchedInWindowsAndMerged) {
  const auto model = load("face_detection.onnx");
  LogCapture log;
  Rgb8Image photo = black(6001, 2000);
  // 20 × 20 pixels once a window is letterboxed: the cells above threshold of one block merge into one face.
  paint_white(photo, 1664, 640, 64, 64);   // in the overlap of the first two windows
  paint_white(photo, 5850, 1200, 64, 64);  // only in the last window, origin 3953
  const auto faces = detect_faces_tiled_rgb8(*model, photo, 6001, 2000, 0.5f);
  ASSERT_TRUE(faces) << faces.error().text();
  ASSERT_EQ(faces->size(), 2u);
  const bool first_is_left = faces->at(0).box.x < faces->at(1).box.x;
  const FaceBox& left = faces->at(first_is_left ? 0 : 1).box;
  const FaceBox& right = faces->at(first_is_left ? 1 : 0).box;
  EXPECT_TRUE(contains_point(left, 1696, 672)) << left.x << "," << left.y;
  EXPECT_TRUE(contains_point(right, 5882, 1232)) << right.x << "," << right.y;
  EXPECT_EQ(log.lines_containing("滑窗检测开始: 横向 4 块, 纵向 1 块, 共 4 块, 步长 1536").size(), 1u);
  EXPECT_EQ(log.lines_containing("检测启用滑窗: 原图 6001x2000, 比例 3.000, 窗口 2048x2048, 重叠 512").size(), 1u);
  EXPECT_EQ(log.lines_containing("滑窗检测完成: 合并后 2 张人脸").size(), 1u);
}

TEST_F(FaceDetectionTest, PhotoAtTheWindowLimitIsOnePass) {
  const auto model = load("face_detection.onnx");
  LogCapture log;
  Rgb8Image photo = black(6000, 2000);
  paint_white(photo, 1664, 640, 128, 128);
  const auto faces = detect_faces_tiled_rgb8(*model, photo, 6000, 2000, 0.5f);
  ASSERT_TRUE(faces) << faces.error().text();
  EXPECT_FALSE(faces->empty());
  EXPECT_TRUE(log.lines_containing("滑窗").empty());
}

TEST_F(FaceDetectionTest, MalformedModelGivesTheCodedErrorInBothModes) {
  const auto model = load("face_detection_short_rows.onnx");
  for (uint32_t width : {640u, 6001u}) {
    const Rgb8Image photo = black(width, 640);
    const auto faces = detect_faces_tiled_rgb8(*model, photo, width, 640, 0.5f);
    ASSERT_FALSE(faces) << width;
    const std::string text = faces.error().text();
    EXPECT_NE(text.find("AI_ENGINE_INFERENCE_FAILED"), std::string::npos) << text;
    EXPECT_NE(text.find("model=face_detection"), std::string::npos) << text;
    EXPECT_NE(text.find("输出格式错误"), std::string::npos) << text;
  }
}

TEST_F(FaceDetectionTest, RunScrfdSessionRefusesAWrongTensorSize) {
  const auto model = load("face_detection.onnx");
  const std::vector<float> small(3 * 320 * 320, 0.0f);
  const auto candidates = run_scrfd_session(*model->slot, small, 0.5f);
  ASSERT_FALSE(candidates);
  EXPECT_NE(candidates.error().find("输入维度非法"), std::string::npos);
}

TEST_F(FaceDetectionTest, RunScrfdSessionDecodesAllThreeStrides) {
  const auto model = load("face_detection.onnx");
  // A white 32 × 32 block on the stride-32 cell (10, 10): 16 stride-8 cells score 1 and 0.5, 4 stride-16
  // cells 0.3 and 0.15, 1 stride-32 cell 0.2 (its second anchor, 0.1, is not above the threshold).
  std::vector<float> tensor(3 * 640 * 640, -1.0f);
  for (int y = 320; y < 352; ++y) std::fill_n(tensor.begin() + y * 640 + 320, 32, 1.0f);
  const auto candidates = run_scrfd_session(*model->slot, tensor, 0.1f);
  ASSERT_TRUE(candidates) << candidates.error();
  ASSERT_EQ(candidates->size(), 16u * 2 + 4 * 2 + 1);
  EXPECT_FLOAT_EQ(candidates->front().score, 1.0f);
  EXPECT_EQ((std::array{candidates->front().x1, candidates->front().y1}), (std::array{320.0f - 32, 320.0f - 36}));
  const auto stride32 = std::ranges::find_if(*candidates, [](const ScrfdCandidate& c) { return c.x2 - c.x1 == 288; });
  ASSERT_NE(stride32, candidates->end());
  EXPECT_FLOAT_EQ(stride32->score, 0.2f);
  EXPECT_EQ((std::array{stride32->x1, stride32->y1, stride32->x2, stride32->y2}),
            (std::array{320.0f - 128, 320.0f - 144, 320.0f + 160, 320.0f + 176}));
  EXPECT_TRUE(std::ranges::is_sorted(*candidates, std::ranges::greater{}, &ScrfdCandidate::score));
}

}  // namespace
}  // namespace engine::testing
