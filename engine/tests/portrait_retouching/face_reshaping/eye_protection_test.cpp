/*
 * Checks that eye protection damps a displacement field around the eyes. A uniform field goes
 * through protect_eyes_in_field, which changes it in place, and kept_at reads back the share of
 * the displacement that survived: 0 at the middle of an eye, 1 far away. Protection comes from
 * Gaussian blobs sized by the eye landmarks or from eye masks in the class map, and a mask that
 * does not count must leave the blob result.
 */
#include "portrait_retouching/face_reshaping/eye_protection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace engine {
namespace {

// Both eye groups are 10 × 4 boxes: the first centred on (30.5, 40.5), the second on (70.5, 40.5).
std::vector<WarpPoint> eye_box_landmarks() {
  // The other landmarks sit far off the image, so one of them counted in an eye group would
  // stretch its box and spoil the expected σ.
  std::vector<WarpPoint> lm(106, WarpPoint{-1000.0f, -1000.0f});
  for (std::size_t k = 0; k < 10; ++k) {
    const float x = k < 5 ? -5.0f + 2.5f * static_cast<float>(k) : -5.0f + 2.5f * static_cast<float>(k - 5);
    const float y = k < 5 ? -2.0f : 2.0f;
    lm[33 + k] = {30.5f + x, 40.5f + y};
    lm[87 + k] = {70.5f + x, 40.5f + y};
  }
  return lm;
}

DisplacementField uniform_field(int32_t x0, int32_t y0, std::size_t w, std::size_t h) {
  DisplacementField f;
  f.x0 = x0;
  f.y0 = y0;
  f.width = w;
  f.height = h;
  f.dx.assign(w * h, 2.0f);
  f.dy.assign(w * h, -1.0f);
  return f;
}

float kept_at(const DisplacementField& f, int32_t x, int32_t y) {
  // Divides by the 2.0 that uniform_field writes to dx; the two must change together.
  return f.dx[static_cast<std::size_t>(y - f.y0) * f.width + static_cast<std::size_t>(x - f.x0)] / 2.0f;
}

TEST(EyeProtection, LandmarkBlobs) {
  // The first eye's σx = 0.8 × 10 = 8 and σy = 0.75 × 4 = 3; pixel (30, 40) has its centre on the blob's.
  DisplacementField f = uniform_field(0, 0, 100, 80);
  protect_eyes_in_field(f, 100, 80, nullptr, eye_box_landmarks());
  struct Case {
    int32_t x;
    int32_t y;
    float kept;
    float tolerance;
  };
  const float threeSigma = 1.0f - std::exp(-4.5f);
  // Pixel centres sit at +0.5, so (38, 40) is 8 px or one σx from the first centre and keeps 1 −
  // exp(−0.5) ≈ 0.393; (30, 49) is 9 px or three σy away. The 1e-6 tolerance leaves no room for
  // adding the second eye's exp(−8) ≈ 0.0003 at (38, 40).
  for (const Case c : {Case{30, 40, 0.0f, 0.0f}, Case{70, 40, 0.0f, 0.0f}, Case{38, 40, 1.0f - std::exp(-0.5f), 1e-6f},
                       Case{30, 43, 1.0f - std::exp(-0.5f), 1e-6f}, Case{30, 49, threeSigma, 1e-6f},
                       Case{6, 40, threeSigma, 1e-6f}, Case{5, 75, 1.0f, 1e-6f}})
    EXPECT_NEAR(kept_at(f, c.x, c.y), c.kept, c.tolerance) << c.x << "," << c.y;
  EXPECT_GE(threeSigma, 0.988f);
  EXPECT_FLOAT_EQ(f.dy[0], -f.dx[0] / 2.0f);
}

TEST(EyeProtection, ABlobCentreKeepsNothing) {
  auto lm = eye_box_landmarks();
  for (std::size_t k = 0; k < 10; ++k) lm[33 + k] = {20.5f, 30.5f};  // degenerate: σx 3.2, σy 1.5
  DisplacementField f = uniform_field(0, 0, 60, 60);
  protect_eyes_in_field(f, 100, 80, nullptr, lm);
  EXPECT_EQ(f.dx[30 * 60 + 20], 0.0f);
  EXPECT_EQ(f.dy[30 * 60 + 20], 0.0f);
  // One σ along x: (23.7, 30.5) lies between pixel centres; check the σ through two exact centres instead.
  const float at32 = kept_at(f, 23, 30);  // 3.0 from the centre
  EXPECT_NEAR(at32, 1.0f - std::exp(-0.5f * (3.0f / 3.2f) * (3.0f / 3.2f)), 1e-5f);
  const float at15 = kept_at(f, 20, 32);  // 2.0 from the centre in y
  EXPECT_NEAR(at15, 1.0f - std::exp(-0.5f * (2.0f / 1.5f) * (2.0f / 1.5f)), 1e-5f);
}

TEST(EyeProtection, EyeClassesFreezeTheirAreaAndOtherSizesAreIgnored) {
  FloatGrid eye(80, 100);
  for (std::size_t y = 60; y < 70; ++y)
    for (std::size_t x = 40; x < 60; ++x) eye.at(y, x) = 1.0f;
  DisplacementField withMask = uniform_field(0, 0, 100, 80);
  FaceClassMap classes{{4, eye}};
  protect_eyes_in_field(withMask, 100, 80, &classes, eye_box_landmarks());
  EXPECT_NEAR(kept_at(withMask, 50, 65), 0.0f, 0.01f);
  EXPECT_LT(kept_at(withMask, 50, 72), 0.5f);  // the class is widened beyond its last row
  EXPECT_NEAR(kept_at(withMask, 5, 5), 1.0f, 1e-6f);

  DisplacementField plain = uniform_field(0, 0, 100, 80);
  protect_eyes_in_field(plain, 100, 80, nullptr, eye_box_landmarks());
  // One mask has the wrong size, one holds 0.5 throughout and one belongs to a class that is not
  // an eye; each must give exactly the landmark result.
  for (const FaceClassMap& ignored : {FaceClassMap{{5, FloatGrid(40, 50, 1.0f)}}, FaceClassMap{{4, FloatGrid(80, 100, 0.5f)}},
                                      FaceClassMap{{7, FloatGrid(80, 100, 1.0f)}}}) {
    DisplacementField f = uniform_field(0, 0, 100, 80);
    protect_eyes_in_field(f, 100, 80, &ignored, eye_box_landmarks());
    EXPECT_EQ(f, plain);
  }
}

}  // namespace
}  // namespace engine
