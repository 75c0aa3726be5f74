/*
 * Tests the eye passes one at a time, then the runner that applies them to several faces. Most
 * pass tests use a 40 by 40 image of one colour under a uniform mask, so the Lab value of one
 * pixel tells the effect. The runner tests build faces and face caches as parallel lists, matched
 * by index, and compare output and input exactly. A face that can't be processed must leave its
 * pixels as they were.
 */
#include "portrait_retouching/eye_enhancement/eye_brightening.h"

#include <gtest/gtest.h>

#include "portrait_retouching/eye_enhancement/eye_passes.h"
#include "support/log_capture.h"

namespace engine {
namespace {

constexpr uint32_t kEyeImageSide = 40;

WorkingRgb eye_test_image(Rgb3f linear) {
  const Rgb3f pixel = srgb_linear_to_working(linear);
  WorkingRgb image{std::vector<float>(std::size_t{kEyeImageSide} * kEyeImageSide * 3), kEyeImageSide, kEyeImageSide};
  for (std::size_t i = 0; i < std::size_t{kEyeImageSide} * kEyeImageSide; ++i)
    std::copy(pixel.begin(), pixel.end(), &image.data[i * 3]);
  return image;
}

// Rows r0 to r1 and columns c0 to c1 are half-open and written without a bounds check, so r1 and
// c1 may be at most kEyeImageSide.
bridge::Array2F32 eye_test_mask(float value, uint32_t r0, uint32_t r1, uint32_t c0, uint32_t c1) {
  bridge::Array2F32 mask{kEyeImageSide, kEyeImageSide, std::vector<float>(kEyeImageSide * kEyeImageSide, 0.0f)};
  for (uint32_t r = r0; r < r1; ++r)
    for (uint32_t c = c0; c < c1; ++c) mask.values[r * kEyeImageSide + c] = value;
  return mask;
}

Rgb3f eye_lab_at(const WorkingRgb& image, std::size_t row, std::size_t col) {
  const float* p = &image.data[(row * image.width + col) * 3];
  return eye_srgb_to_lab(working_pixel_to_srgb_linear({p[0], p[1], p[2]}));
}

TEST(EyePasses, NothingSelectedGivesACopy) {
  const WorkingRgb image = eye_test_image({0.5f, 0.4f, 0.3f});
  // Too weak to select a pixel: even spread over the whole image, 0.009 must give back a copy.
  const bridge::Array2F32 faint = eye_test_mask(0.009f, 0, 40, 0, 40);
  const bridge::Array2F32 full = eye_test_mask(1.0f, 0, 40, 0, 40);
  // The order is first row, last row, first column, last column. Here the rows are reversed; the
  // last case in the loop reverses the columns.
  const MaskRect inverted{20, 10, 0, 39};
  for (auto pass : {&eye_brighten_lab_b, &eye_brighten_lab_a, &eye_sharpen_cpu}) {
    EXPECT_EQ(pass(image, faint, std::nullopt, 0.3f)->data, image.data);
    EXPECT_EQ(pass(image, full, inverted, 0.3f)->data, image.data);
    EXPECT_EQ(pass(image, full, MaskRect{0, 39, 30, 20}, 0.3f)->data, image.data);
  }
}

TEST(EyePasses, TheWhiteIsBrightenedAndNeutralised) {
  const WorkingRgb neutral = eye_test_image(eye_lab_to_srgb({80.0f, 0.0f, 0.0f}));
  const bridge::Array2F32 full = eye_test_mask(1.0f, 0, 40, 0, 40);
  // Full mask and full strength raise L by 35, so 80 would reach 115 and has to stop at 100.
  EXPECT_NEAR(eye_lab_at(*eye_brighten_lab_b(neutral, full, std::nullopt, 1.0f), 5, 5)[0], 100.0f, 0.05f);
  const WorkingRgb tinted = eye_test_image(eye_lab_to_srgb({50.0f, 20.0f, 30.0f}));
  const Rgb3f before = eye_lab_at(tinted, 5, 5);
  const bridge::Array2F32 half = eye_test_mask(0.5f, 0, 40, 0, 40);
  const Rgb3f after = eye_lab_at(*eye_brighten_lab_b(tinted, half, std::nullopt, 1.0f), 5, 5);
  // Half the mask gives half of each change: 17.5 of the 35 for L, 1 - 0.5 * 0.5 = 0.75 for a, and
  // 1 - 0.5 * 0.6 = 0.7 for b.
  EXPECT_NEAR(after[0], before[0] + 17.5f, 0.05f);
  EXPECT_NEAR(after[1], before[1] * 0.75f, 0.05f);
  EXPECT_NEAR(after[2], before[2] * 0.7f, 0.05f);
  const Rgb3f full_amount = eye_lab_at(*eye_brighten_lab_b(tinted, full, std::nullopt, 1.0f), 5, 5);
  EXPECT_NEAR(full_amount[0], 85.0f, 0.05f);
  EXPECT_NEAR(full_amount[1], before[1] * 0.5f, 0.05f);
  EXPECT_NEAR(full_amount[2], before[2] * 0.4f, 0.05f);
}

TEST(EyePasses, TheIrisKeepsMidLightnessAndGainsColour) {
  const WorkingRgb iris = eye_test_image(eye_lab_to_srgb({50.0f, 20.0f, -10.0f}));
  const Rgb3f before = eye_lab_at(iris, 5, 5);
  const Rgb3f after = eye_lab_at(*eye_brighten_lab_a(iris, eye_test_mask(1.0f, 0, 40, 0, 40), std::nullopt, 1.0f), 5, 5);
  EXPECT_NEAR(after[0], 50.0f, 0.05f);
  EXPECT_NEAR(after[1], before[1] * 1.2f, 0.05f);
  EXPECT_NEAR(after[2], before[2] * 1.2f, 0.05f);
}

TEST(EyePasses, SharpeningLeavesFlatAreasAndTheOuterRowsAlone) {
  const bridge::Array2F32 full = eye_test_mask(1.0f, 0, 40, 0, 40);
  const WorkingRgb flat = eye_test_image({0.4f, 0.3f, 0.2f});
  const WorkingRgb sharpened_flat = *eye_sharpen_cpu(flat, full, std::nullopt, 0.5f);
  for (std::size_t i = 0; i < flat.data.size(); ++i) ASSERT_NEAR(sharpened_flat.data[i], flat.data[i], 1e-6f);
  WorkingRgb ramp = flat;
  // The pattern is in the first channel alone: pixel 45 lies in row 1 and gets 0.01 * 3 * 1 =
  // 0.03, while rows 0, 3, 6 and so on are zero.
  for (std::size_t i = 0; i < std::size_t{kEyeImageSide} * kEyeImageSide; ++i) ramp.data[i * 3] = 0.01f * static_cast<float>(i % 7 * (i / 40 % 3));
  const WorkingRgb sharpened = *eye_sharpen_cpu(ramp, full, std::nullopt, 0.5f);
  EXPECT_NE(sharpened.data, ramp.data);
  for (std::size_t k = 0; k < kEyeImageSide; ++k) {
    // For k = 2 these are pixels 2, 1562, 80 and 119, one on each edge. The border must be
    // untouched, so the comparison is exact.
    for (std::size_t at : {k, (kEyeImageSide - 1) * kEyeImageSide + k, k * kEyeImageSide, k * kEyeImageSide + kEyeImageSide - 1})
      for (std::size_t c = 0; c < 3; ++c) ASSERT_EQ(sharpened.data[at * 3 + c], ramp.data[at * 3 + c]) << at;
  }
  EXPECT_EQ(eye_sharpen_cpu(ramp, full, std::nullopt, 0.0f)->data, ramp.data);
}

EyeRegionMasks eye_test_eye(uint32_t r0, uint32_t c0, float openness, bool valid) {
  const bridge::Array2F32 mask = eye_test_mask(1.0f, r0, r0 + 4, c0, c0 + 6);
  return EyeRegionMasks{mask, mask, mask, 0.3f, openness, valid};
}

// Three faces side by side, each with two eyes inside its own box.
struct EyeRunnerScene {
  std::vector<RetouchFace> faces;
  std::vector<std::optional<FaceCache>> caches;
};

EyeRunnerScene eye_runner_scene(float openness, bool valid) {
  EyeRunnerScene scene;
  for (uint32_t k = 0; k < 3; ++k) {
    RetouchFace face;
    // The two eye masks of face k cover columns 13k + 1 to 13k + 8, that is 1-8, 14-21 and 27-34,
    // so the masks of different faces share no column.
    face.box = {static_cast<float>(k * 13 + 2), 10.0f, 6.0f, 6.0f};
    scene.faces.push_back(face);
    FaceCache cache;
    cache.first_eye = eye_test_eye(12, k * 13 + 1, openness, valid);
    cache.second_eye = eye_test_eye(20, k * 13 + 3, openness, valid);
    scene.caches.push_back(std::move(cache));
  }
  return scene;
}

bool eye_region_changed(const WorkingRgb& a, const WorkingRgb& b, std::size_t c0, std::size_t c1) {
  for (std::size_t r = 0; r < kEyeImageSide; ++r)
    for (std::size_t c = c0; c < c1; ++c)
      for (std::size_t ch = 0; ch < 3; ++ch)
        if (a.data[(r * kEyeImageSide + c) * 3 + ch] != b.data[(r * kEyeImageSide + c) * 3 + ch]) return true;
  return false;
}

TEST(EyeBrightening, NothingRunsWithoutDegreeOrOpenValidEyes) {
  const WorkingRgb image = eye_test_image({0.5f, 0.4f, 0.3f});
  const EyeRunnerScene open = eye_runner_scene(1.0f, true);
  EXPECT_EQ(run_eye_brightening(open.faces, open.caches, image, 0.0f).data, image.data);
  const EyeRunnerScene closed = eye_runner_scene(0.0f, true);
  EXPECT_EQ(run_eye_brightening(closed.faces, closed.caches, image, 1.0f).data, image.data);
  const EyeRunnerScene invalid = eye_runner_scene(1.0f, false);
  EXPECT_EQ(run_eye_brightening(invalid.faces, invalid.caches, image, 1.0f).data, image.data);
  std::vector<std::optional<FaceCache>> empty(3);
  EXPECT_EQ(run_eye_brightening(open.faces, empty, image, 1.0f).data, image.data);
  // The same open scene does change the image once nothing is missing, which gives the equalities
  // above their meaning.
  EXPECT_NE(run_eye_brightening(open.faces, open.caches, image, 1.0f).data, image.data);
}

// The expected rectangles are a square of 1.6 times the box's longer side about its centre, rows
// first and ends inclusive. Box (90, 70, 20, 10) has its centre at (100, 75) and a half side of
// 16, so rows 59 to 91 and columns 84 to 116 are cut to 79 and 99 in an image 100 wide and 80
// high.
TEST(EyeBrightening, TheRegionIsCutToTheImage) {
  EXPECT_EQ(eye_brightening_roi({-10.0f, -10.0f, 20.0f, 20.0f}, 100, 80), (MaskRect{0, 16, 0, 16}));
  EXPECT_EQ(eye_brightening_roi({90.0f, 70.0f, 20.0f, 10.0f}, 100, 80), (MaskRect{59, 79, 84, 99}));
  EXPECT_EQ(eye_brightening_roi({10.0f, 10.0f, 10.0f, 10.0f}, 100, 80), (MaskRect{7, 23, 7, 23}));
}

TEST(EyeBrightening, AFailingFaceIsLeftAsItWasAndTheOthersAreDone) {
  const WorkingRgb image = eye_test_image({0.5f, 0.4f, 0.3f});
  EyeRunnerScene scene = eye_runner_scene(1.0f, true);
  // The white mask is now one value shorter than its size says. The second eye is the broken one,
  // so work done on the first eye must not show either.
  scene.caches[1]->second_eye->white_mask.values.pop_back();
  testing::LogCapture log;
  const WorkingRgb out = run_eye_brightening(scene.faces, scene.caches, image, 1.0f);
  EXPECT_TRUE(eye_region_changed(out, image, 0, 12));
  // Columns 12 to 24 hold both eye masks of the middle face and none of its neighbours'.
  EXPECT_FALSE(eye_region_changed(out, image, 12, 25));
  EXPECT_TRUE(eye_region_changed(out, image, 25, 40));
  EXPECT_EQ(log.lines_containing("亮眼失败").size(), 1u);
  // The log numbers faces from 1, so caches[1] is face 2.
  EXPECT_EQ(log.lines_containing("人脸 2 亮眼失败: eye mask 数据长度与尺寸不符").size(), 1u);
}

}  // namespace
}  // namespace engine
