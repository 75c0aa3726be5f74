/*
 * Checks how the face-length sliders turn into stretch bands and how those bands become a
 * displacement field. The tests plan bands or build fields on the generated face, and band
 * positions are compared with upright_ay, which measures landmarks along the chin-to-eyes axis.
 * The cases cover a single band, two dependent bands, inputs that give no result, clipping at the
 * image edge and the fallback from GPU to CPU.
 */
#include "portrait_retouching/face_reshaping/face_length_bands.h"

#include <gtest/gtest.h>

#include "face_layout_fixture.h"
#include "portrait_retouching/face_reshaping/band_stretch_field.h"
#include "support/installed_gpu_context.h"
#include "support/log_capture.h"

namespace engine {
namespace {

FaceShapeValues band_sliders(float philtrum, float middle, float lower, float tuck) {
  FaceShapeValues values{};
  values[kPhiltrumAdjust] = philtrum;
  values[kMiddleFaceAdjust] = middle;
  values[kLowerFaceAdjust] = lower;
  values[kChinTuckAdjust] = tuck;
  return values;
}

// The aligned coordinate of a landmark: its distance below the eye midpoint along the chin-to-eyes axis.
float upright_ay(const std::vector<WarpPoint>& lm, std::size_t k) {
  // The fixture puts 35 and 93 at different heights on their eye rings, so the axis leans slightly
  // and a plain difference of y would miss the 1e-3 tolerance. Landmark 0 must not coincide with
  // the pivot, or the next line divides by zero.
  const WarpPoint pivot = (lm[35] + lm[93]) / 2.0f;
  const WarpPoint down = (lm[0] - pivot) / length(lm[0] - pivot);
  return dot(lm[k] - pivot, down);
}

TEST(FaceLengthBands, ChinTuckAloneBuildsTheFourthBandFromLandmark53) {
  const auto& face = testing::standard_face();
  const auto plan = plan_face_bands(face.width, face.height, face.landmarks, band_sliders(0, 0, 0, 0.6f));
  ASSERT_TRUE(plan.has_value());
  ASSERT_EQ(plan->bands.size(), 1u);
  const Band& band = plan->bands[0];
  EXPECT_NEAR(band.y_f, upright_ay(face.landmarks, 53), 1e-3f);
  // Landmarks 8 and 24 are the chin's neighbours on the contour; the lean of the axis gives them
  // different coordinates, and the smaller one bounds the band.
  EXPECT_NEAR(band.y_u, std::min(upright_ay(face.landmarks, 8), upright_ay(face.landmarks, 24)), 1e-3f);
  EXPECT_NEAR(band.y_l, upright_ay(face.landmarks, 0), 1e-3f);
  // Landmark 53 is 65 face units above the chin, about 45.5 px at scale 0.7, so delta is near −5.5
  // px.
  EXPECT_NEAR(band.delta, -0.4f * 0.3f * (band.y_l - band.y_f), 1e-3f);
  EXPECT_EQ(plan->params.num_bands, 1u);
}

TEST(FaceLengthBands, SecondBandIsMeasuredAfterTheFirstMovedTheLandmarks) {
  const auto& face = testing::standard_face();
  const auto both = plan_face_bands(face.width, face.height, face.landmarks, band_sliders(0.5f, 0.5f, 0, 0));
  const auto philtrumOnly = plan_face_bands(face.width, face.height, face.landmarks, band_sliders(0.5f, 0, 0, 0));
  ASSERT_TRUE(both && philtrumOnly);
  ASSERT_EQ(both->bands.size(), 2u);
  const Band& first = both->bands[0];
  EXPECT_NEAR(both->bands[1].y_f, upright_ay(face.landmarks, 80) + first.delta, 1e-3f);  // L80 lies in band 1's stripe
  EXPECT_NE(both->bands[1].y_f, philtrumOnly->bands[0].y_f);
}

TEST(FaceLengthBands, NoFieldForQuietSlidersOrATinyFace) {
  const auto& face = testing::standard_face();
  EXPECT_FALSE(plan_face_bands(face.width, face.height, face.landmarks, band_sliders(0.004f, 0.004f, 0.001f, 0.001f)));
  std::vector<WarpPoint> tiny(106, WarpPoint{50.0f, 50.0f});
  // Leaves an eye-to-chin distance of half a pixel, so the size of the face rules out a plan even
  // with the sliders at full strength.
  tiny[0] = {50.0f, 50.5f};
  EXPECT_FALSE(plan_face_bands(100, 100, tiny, band_sliders(1, 1, 1, 1)));
  EXPECT_FALSE(face_band_field(100, 100, tiny, nullptr, band_sliders(1, 1, 1, 1)));
}

TEST(FaceLengthBands, RegionIsClampedAtTheImageBottom) {
  // The chin falls on row 0.7 × 450 + 10 = 325, below the last row of this 300-row image.
  const auto face = testing::frontal_face({.width = 400, .height = 300, .scale = 0.7f, .tx = 20.0f, .ty = 10.0f});
  const auto field = face_band_field(face.width, face.height, face.landmarks, nullptr, band_sliders(0, 0, 1.0f, 0));
  ASSERT_TRUE(field.has_value());
  EXPECT_EQ(field->y0 + static_cast<int32_t>(field->height), 300);
  EXPECT_EQ(field->dx.size(), field->width * field->height);
}

TEST(FaceLengthBands, GpuFailureLogsAndGivesTheCpuField) {
  const auto& face = testing::standard_face();
  const FaceShapeValues values = band_sliders(0.3f, 0, 0.7f, 0);
  testing::LogCapture log;
  // Runs before the GPU context is installed and gives the reference field with no fallback
  // logged; the later call must equal it exactly.
  const auto cpu = face_band_field(face.width, face.height, face.landmarks, &face.classes, values);
  EXPECT_FALSE(testing::contains(log, "[band_stretch]"));
  ASSERT_TRUE(cpu.has_value());
  const testing::InstalledGpuContext gpu;
  EXPECT_EQ(face_band_field(face.width, face.height, face.landmarks, &face.classes, values), cpu);
  EXPECT_TRUE(testing::contains(log, "[band_stretch] GPU 失败，回退 CPU: band_stretch 不可用"));
}

TEST(FaceLengthBands, FieldMovesTheLowerFaceAndSparesTheEyes) {
  const auto& face = testing::standard_face();
  const auto field = face_band_field(face.width, face.height, face.landmarks, nullptr, band_sliders(0, 0, 1.0f, 0));
  ASSERT_TRUE(field.has_value());
  // Truncates to a pixel and does no bounds check, so p must lie inside the field's region.
  const auto at = [&](WarpPoint p) {
    return field->dy[static_cast<std::size_t>(static_cast<int32_t>(p.y) - field->y0) * field->width +
                     static_cast<std::size_t>(static_cast<int32_t>(p.x) - field->x0)];
  };
  EXPECT_LT(at(face.landmarks[0]), -1.0f);  // the chin's pixel samples from above: the lower face grows
  EXPECT_EQ(at(face.landmarks[72]), 0.0f);  // above the band
}

}  // namespace
}  // namespace engine
