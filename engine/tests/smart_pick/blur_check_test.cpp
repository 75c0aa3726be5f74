// The blur check on photos with given face boxes: the skip rule, faces largest first, the size gate, the
// whole-photo fallback, and the log lines that explain each verdict.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "smart_pick/blur_check.h"
#include "smart_pick/face_detections.h"
#include "smart_pick/smart_pick_images.h"
#include "support/log_capture.h"

namespace engine {
namespace {

using testing::face;
using testing::LogCapture;

// Start of the expected log lines, which are compared whole; the tests pass "p.jpg" as the path to
// match it.
constexpr const char* kPrefix = "[INFO] vexilo_ai_native::smart_pick::analysis - [smart_pick_blur] path=p.jpg ";

// Sensitivity 1 means a Laplacian threshold of 120. The 0.5 confidence bound has no effect until a
// test turns on blur_skip_if_any_face_clear.
bridge::SpSmartPickAnalysisParams blur_params(uint32_t sensitivity = 1) {
  bridge::SpSmartPickAnalysisParams params;
  params.blur_enabled = true;
  params.blur_sensitivity = sensitivity;
  params.blur_clear_face_confidence = 0.5f;
  return params;
}

// 400 × 300, flat gray except a sharp checker board in the rectangle.
DecodedImage flat_with_sharp_rect(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
  // The right and bottom edges are exclusive. Squares are 3 pixels wide: x 0 to 2 in the first row
  // gives 20, x 3 to 5 gives 235. Their mean of 127.5 is close to the surrounding 128, so the
  // board differs from the rest in detail and hardly in brightness.
  return testing::gray_photo(400, 300, [=](uint32_t x, uint32_t y) -> uint8_t {
    if (x < x0 || x >= x1 || y < y0 || y >= y1) return 128;
    return ((x / 3 + y / 3) % 2) == 0 ? 20 : 235;
  });
}

// The closing line of a check that reached a verdict by measuring; a check skipped for a clear
// face does not write it.
std::string final_line(bool blurred) { return std::string(kPrefix) + "最终 ai_blur=" + (blurred ? "true" : "false"); }

// The photo is flat and would be judged blurred if measured, so a false result here can come from
// the skip rule alone.
TEST(SmartPickBlurCheck, ClearFaceSkipsTheCheckWithoutMeasuring) {
  const DecodedImage flat = testing::solid_photo(400, 300, 128, 128, 128);
  auto params = blur_params();
  params.blur_skip_if_any_face_clear = true;
  // The first face meets the 0.5 bound exactly, which is enough; the second is below it.
  const std::vector<bridge::FaceDetection> faces{face(100, 100, 100, 100, 0.5f), face(10, 10, 30, 30, 0.2f)};
  {
    LogCapture log;
    EXPECT_FALSE(smart_pick_blur_check(flat, "p.jpg", faces, params));
    // The whole list is compared: one line, with no face measure and no final verdict after it.
    EXPECT_EQ(log.lines_containing("[smart_pick_blur]"),
              std::vector<std::string>{std::string(kPrefix) +
                                       "SCRFD人脸数=2 跳过模糊检测: blur_skip_if_any_face_clear=true 且存在 conf>=0.50 "
                                       "的人脸（最高 conf=0.500）"});
  }
  {
    LogCapture log;
    params.blur_clear_face_confidence = 0.0f;  // the bound becomes 0.01
    const std::vector<bridge::FaceDetection> faint{face(100, 100, 100, 100, 0.005f)};
    EXPECT_TRUE(smart_pick_blur_check(flat, "p.jpg", faint, params)) << "0.005 is below 0.01: the flat face is judged";
    EXPECT_EQ(log.lines_containing("跳过模糊检测").size(), 0u);
  }
  {
    // The same faces that skipped the check above are now measured and found flat.
    LogCapture log;
    params.blur_skip_if_any_face_clear = false;
    EXPECT_TRUE(smart_pick_blur_check(flat, "p.jpg", faces, params)) << "the rule is off";
  }
}

// The measured region is the box grown to 68..232 on both axes, so the board ending at 40 lies
// outside it and every measure is 0. The box covers 10,000 of 120,000 pixels, the 8.33 % in the
// log. The four lines are also checked for order, and none of them is a whole-photo fallback: the
// face has decided.
TEST(SmartPickBlurCheck, BlurredFaceWithBlurredCentreMakesThePhotoBlurred) {
  LogCapture log;
  const DecodedImage photo = flat_with_sharp_rect(0, 0, 40, 40);  // sharp only far from the face
  const std::vector<bridge::FaceDetection> faces{face(100, 100, 100, 100)};
  EXPECT_TRUE(smart_pick_blur_check(photo, "p.jpg", faces, blur_params()));
  EXPECT_EQ(log.lines_containing("[smart_pick_blur]"),
            (std::vector<std::string>{
                std::string(kPrefix) + "img=400x300 SCRFD人脸数=1 th_lap=120.0 sens=1（检测器 score 下限见 face_cluster/detection）",
                std::string(kPrefix) + "face[0] scrfd_conf=0.900 box=(100,100,100,100) 占图8.33% gray=400x400 "
                                       "fused_score=0.000(n=3) lap1=0.0 ten=0.0 lap2=0.0糊(融合+主lap) 中心亦糊(score=0.000)",
                std::string(kPrefix) + "结论: 人脸ROI判糊（face[0]）",
                final_line(true),
            }));
}

// The board from 60 to 240 covers the whole grown region, 68 to 232, so no flat border enters the
// measure. Sensitivity 2 has the highest threshold, 175, and the face still passes. The flat
// remainder of the photo must not change the verdict.
TEST(SmartPickBlurCheck, SharpFacesClearThePhotoEvenWhenTheRestIsFlat) {
  LogCapture log;
  const DecodedImage photo = flat_with_sharp_rect(60, 60, 240, 240);
  const std::vector<bridge::FaceDetection> faces{face(100, 100, 100, 100)};
  EXPECT_FALSE(smart_pick_blur_check(photo, "p.jpg", faces, blur_params(2)));
  const auto face_lines = log.lines_containing("face[0] scrfd_conf=0.900");
  ASSERT_EQ(face_lines.size(), 1u);
  EXPECT_TRUE(face_lines[0].ends_with("清晰")) << face_lines[0];
  EXPECT_EQ(log.lines_containing("结论: 已评估的 SCRFD 人脸 ROI 均清晰 -> ai_blur=false").size(), 1u);
  EXPECT_EQ(log.lines_containing("最终").back(), final_line(false));
}

// The photo's tones squeezed linearly towards black (white) to `share` of their distance from it, as a
// photo exposed too short (long) keeps its detail at a fraction of its contrast.
DecodedImage squeezed(DecodedImage photo, float share, bool towards_white) {
  // The photo is taken by value, so the caller's copy stays usable for the next case. At share
  // 0.05 towards black, 235 becomes 12 and 20 becomes 1; towards white, 20 becomes 243 and 235
  // becomes 254. A contrast of 215 levels shrinks to 11 either way.
  for (uint8_t& v : photo.u8()) {
    const float from_end = towards_white ? 255.0f - v : static_cast<float>(v);
    const auto kept = static_cast<uint8_t>(std::lround(from_end * share));
    v = towards_white ? static_cast<uint8_t>(255 - kept) : kept;
  }
  return photo;
}

// The squeezed boards must stay clear although little contrast is left. The smooth ramp guards the
// opposite side: stretching its tones must not make it pass for detail. The normally exposed face
// must be measured without any stretch being logged.
TEST(SmartPickBlurCheck, ADarkOrBrightFaceIsJudgedOnItsDetailNotOnItsContrast) {
  const DecodedImage sharp = flat_with_sharp_rect(60, 60, 240, 240);
  const DecodedImage smooth = testing::ramp_photo(400, 300);
  const std::vector<bridge::FaceDetection> faces{face(100, 100, 100, 100)};
  const struct {
    const char* name;
    DecodedImage photo;
    bool blurred;
    const char* correction;  // what the log names the stretch, or nullptr when none is made
  } cases[] = {
      {"sharp face at 5 % of its contrast, dark", squeezed(sharp, 0.05f, false), false, "过暗"},
      {"sharp face at 5 % of its contrast, bright", squeezed(sharp, 0.05f, true), false, "过亮"},
      {"smooth face, dark", squeezed(smooth, 0.1f, false), true, "过暗"},
      {"sharp face, normally exposed", sharp, false, nullptr},
  };
  for (const auto& c : cases) {
    LogCapture log;
    EXPECT_EQ(smart_pick_blur_check(c.photo, "p.jpg", faces, blur_params()), c.blurred) << c.name;
    const auto stretched = log.lines_containing("face[0] 曝光校正");
    if (c.correction == nullptr) {
      EXPECT_TRUE(stretched.empty()) << c.name;
    } else {
      // An ASSERT, because the next line indexes the first entry; a failure here ends the test and
      // skips the remaining cases.
      ASSERT_EQ(stretched.size(), 1u) << c.name;
      EXPECT_NE(stretched[0].find(c.correction), std::string::npos) << stretched[0];
    }
  }
}

TEST(SmartPickBlurCheck, LargestFaceIsJudgedFirstAndTheFirstBlurredOneDecides) {
  LogCapture log;
  // face[0] (60 × 60) is sharp, face[1] (100 × 100) is flat: the larger one is judged first and ends the check.
  const DecodedImage photo = flat_with_sharp_rect(0, 0, 120, 120);
  // The size gate is 10,000 / (2 * 2) = 2,500 and face[0] has 3,600, so it is not dropped for its
  // size. Its absence from the log therefore comes from the order and the early stop. The grown
  // region of face[1] starts at x 218, well clear of the board.
  const std::vector<bridge::FaceDetection> faces{face(30, 30, 60, 60), face(250, 150, 100, 100)};
  EXPECT_TRUE(smart_pick_blur_check(photo, "p.jpg", faces, blur_params()));
  EXPECT_EQ(log.lines_containing("结论: 人脸ROI判糊（face[1]）").size(), 1u);
  EXPECT_TRUE(log.lines_containing("face[0]").empty()) << "the check stopped at the first blurred face";
}

// If the gate failed, the flat face[0] would be measured and turn the verdict to blurred. The
// grown region of face[1], 218..382 by 118..282, lies inside the board.
TEST(SmartPickBlurCheck, SmallFacesAreGatedOutAndTheSharpOneDecides) {
  LogCapture log;
  // face[0] is flat but 2,000 px² next to the 10,000 px² face[1], which is sharp.
  const DecodedImage photo = flat_with_sharp_rect(200, 100, 400, 300);
  const std::vector<bridge::FaceDetection> faces{face(20, 20, 40, 50), face(250, 150, 100, 100)};
  EXPECT_FALSE(smart_pick_blur_check(photo, "p.jpg", faces, blur_params()));
  EXPECT_EQ(log.lines_containing("face[0]"),
            std::vector<std::string>{std::string(kPrefix) +
                                     "face[0] scrfd_conf=0.900 box=(20,20,40,50) 占图1.67% box面积=2000 < "
                                     "a_max/(2n)=2500.0（相对本图最大脸过小，不参与模糊）"});
}

// The cases reach the fallback in three ways: no face at all, a face dropped by the size gate, and
// a face whose region is too small to measure. The 0 x 0 box has area 0, below even the tiny gate
// it produces. The box at x 399 passes its gate, 20 against 10, but grows to 398..402 and is cut
// at 400, leaving 2 pixels.
TEST(SmartPickBlurCheck, WholePhotoDecidesWhenNoFaceCanBeJudged) {
  const DecodedImage sharp = testing::checker_photo(400, 300, 2);
  const DecodedImage flat = testing::solid_photo(400, 300, 90, 90, 90);
  const struct {
    const char* name;
    const DecodedImage* photo;
    std::vector<bridge::FaceDetection> faces;
    bool blurred;
    const char* why;
  } cases[] = {
      {"no face, sharp photo", &sharp, {}, false, "人脸分支未执行: SCRFD 框数=0（大糊脸常漏检，将走全图回退）"},
      {"no face, flat photo", &flat, {}, true, "人脸分支未执行: SCRFD 框数=0（大糊脸常漏检，将走全图回退）"},
      {"a 0 x 0 box is gated out", &flat, {face(10, 10, 0, 0)}, true, "人脸分支无有效ROI -> 将回退全图"},
      {"a region cut to 2 pixels wide", &sharp, {face(399, 100, 2, 10)}, false, "crop过小跳过"},
  };
  for (const auto& c : cases) {
    LogCapture log;
    EXPECT_EQ(smart_pick_blur_check(*c.photo, "p.jpg", c.faces, blur_params()), c.blurred) << c.name;
    EXPECT_EQ(log.lines_containing(c.why).size(), 1u) << c.name;
    // The 400 x 300 photo is enlarged 2.25 times, which brings its longer side to 900.
    const auto fallback = log.lines_containing("全图回退 gray=900x675");
    ASSERT_EQ(fallback.size(), 1u) << c.name;
    EXPECT_TRUE(fallback[0].ends_with(c.blurred ? "-> 糊(融合+主lap)" : "-> 清晰")) << fallback[0];
    EXPECT_EQ(log.lines_containing("最终").back(), final_line(c.blurred)) << c.name;
  }
}

// The face covers the whole photo and is still not measured. The returned verdict is ignored,
// since this test is about the path taken. Enlargement stops at 30 times here, far short of the
// 900 pixels a 400 x 300 photo reaches.
TEST(SmartPickBlurCheck, TinyPhotoGoesStraightToTheEnlargedWholePhoto) {
  LogCapture log;
  const DecodedImage tiny = testing::checker_photo(4, 4, 1);
  const std::vector<bridge::FaceDetection> faces{face(0, 0, 4, 4)};
  smart_pick_blur_check(tiny, "p.jpg", faces, blur_params());
  EXPECT_EQ(log.lines_containing("img=4x4 th_lap=120.0 人脸分支未执行: 图尺寸过小").size(), 1u);
  EXPECT_EQ(log.lines_containing("全图回退 gray=120x120").size(), 1u) << "4 x 4 enlarged 30 times";
  EXPECT_TRUE(log.lines_containing("face[0]").empty());
}

}  // namespace
}  // namespace engine
