// The tone block: its steps in order under their own tests, splits ignored, negatives cleared.
#include <gtest/gtest.h>

#include "portrait_retouching/color_grading/clarity.h"
#include "portrait_retouching/color_grading/grading_math.h"
#include "portrait_retouching/color_grading/grading_test_images.h"
#include "portrait_retouching/color_grading/tone_block.h"
#include "portrait_retouching/color_grading/tone_planes.h"

namespace engine {
namespace {

// The three green points lie on the diagonal, so a table is built and read although it draws y =
// x. The values pass through encode and decode as well, which is why they are held to 1e-5 and not
// to equality.
TEST(ToneBlock, APointCurveAloneClearsNegativesAndRoundTripsTheRest) {
  WorkingRgb image = testing::noise_image(6, 5, 2);
  // Index 7 is green of pixel 2 (3 * 2 + 1), so the negative value meets the channel that has the
  // curve.
  image.data[7] = -0.25f;
  RetouchParams params;
  params.curve_green_points = {{0.0f, 0.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}};  // not the identity form
  const WorkingRgb out = apply_tone_block(image, params, 1.0f);
  EXPECT_EQ(out.data[7], 0.0f);
  for (std::size_t i = 0; i < image.data.size(); ++i) {
    if (i != 7) {
      EXPECT_NEAR(out.data[i], image.data[i], 1e-5f) << i;
    }
  }
}

TEST(ToneBlock, SplitValuesChangeNothing) {
  const WorkingRgb image = testing::noise_image(9, 7, 3);
  RetouchParams params;
  params.contrast = 0.4f;
  // A darks value this large gets the region table built; without it the splits would have no
  // table to act on.
  params.curve_darks = 0.5f;
  const WorkingRgb plain = apply_tone_block(image, params, 1.0f);
  params.curve_shadow_split = 0.1f;
  params.curve_midtone_split = 0.3f;
  params.curve_highlight_split = 0.9f;
  EXPECT_EQ(apply_tone_block(image, params, 1.0f).data, plain.data);
}

TEST(ToneBlock, RunsTheStepsInOrder) {
  const WorkingRgb image = testing::noise_image(40, 30, 4);
  RetouchParams params;
  params.exposure = 0.3f;
  params.shadows = 0.5f;
  params.curve_rgb_points = {{0.0f, 0.1f}, {1.0f, 0.9f}};
  params.color_saturation = 0.3f;
  params.clarity = 0.6f;
  // tone_pass gives encoded planes, the next two steps change them in place, and the decode
  // returns the image that clarity takes. The comparison is exact, so a step added or moved in the
  // block must be added or moved here too.
  EncodedPlanes planes = tone_pass(image, params, 1.0f);
  shadows_highlights(planes, params);
  apply_tone_curves(planes, tone_curve_tables(params));
  const WorkingRgb expected = apply_clarity(vibrance_saturation_decode(planes, params), params.clarity);
  EXPECT_EQ(apply_tone_block(image, params, 1.0f).data, expected.data);
}

// The block on a kept image gives the bits of the block on a handed-over copy, and leaves the image as it was.
TEST(ToneBlockOf, AKeptImageGradesAsAHandedOverCopyAndStaysAsItWas) {
  const WorkingRgb image = testing::noise_image(37, 23, 5, 1.3f);
  RetouchParams contrast;
  contrast.contrast = 0.4f;
  // Each set adds to the one before: contrast alone, then the equalizer and a curve, then clarity
  // and vibrance.
  RetouchParams lifted_shadows = contrast;
  lifted_shadows.shadows = 0.5f;
  lifted_shadows.curve_rgb_points = {{0.0f, 0.1f}, {1.0f, 0.9f}};
  RetouchParams with_clarity = lifted_shadows;
  with_clarity.clarity = 0.6f;
  with_clarity.vibrance = 0.3f;
  for (const GradingFormulas formulas : {GradingFormulas::cpu, GradingFormulas::gpu}) {
    for (const RetouchParams& params : {contrast, lifted_shadows, with_clarity}) {
      // The call gets its own copy, so image stays the reference for the last check.
      const WorkingRgb kept = image;
      const WorkingRgb out = tone_block_of(kept, params, 1.0f, formulas);
      EXPECT_EQ(out.data, apply_tone_block(image, params, 1.0f, formulas).data);
      EXPECT_EQ(out.width, image.width);
      EXPECT_EQ(out.height, image.height);
      EXPECT_EQ(kept.data, image.data);
    }
  }
}

}  // namespace
}  // namespace engine
