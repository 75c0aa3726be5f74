/*
 * Exercises the whole-image skin steps: brightening with its blurred highlight map, whitening,
 * evening out body tone against the faces, and luma sharpening. Images are flat or built from two
 * tones, so medians, shares and strengths can be worked out by hand. The tone tests follow the
 * order of the step itself: face masks are brought into image space, parameters are measured from
 * image and masks, and the parameters are then applied to the body. Masks of zero and strengths
 * near zero check that a step leaves the picture alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "portrait_retouching/shared/luma_unsharp.h"
#include "portrait_retouching/skin_adjustment/skin_brightness.h"
#include "portrait_retouching/skin_adjustment/skin_color_kernels.h"
#include "portrait_retouching/skin_adjustment/skin_tone_unify_body.h"
#include "portrait_retouching/skin_adjustment/skin_whitening.h"

namespace engine {
namespace {

WorkingRgb skin_step_image(uint32_t width, uint32_t height, Rgb3f pixel) {
  WorkingRgb image{std::vector<float>(std::size_t{width} * height * 3), width, height};
  for (std::size_t i = 0; i < std::size_t{width} * height; ++i) std::copy(pixel.begin(), pixel.end(), &image.data[i * 3]);
  return image;
}

Rgb3f skin_step_pixel(const WorkingRgb& image, std::size_t i) {
  return {image.data[i * 3], image.data[i * 3 + 1], image.data[i * 3 + 2]};
}

// A grey whose luma byte lands in the middle of `bin`.
Rgb3f grey_of_luma_bin(float bin) {
  // The half step keeps the grey away from both edges of its bin, so rounding in the colour
  // conversion cannot shift the floored median: bin 120 encodes 120.5 / 255 ≈ 0.4725.
  const float e = (bin + 0.5f) / 255.0f;
  return srgb_pixel_to_working({e, e, e});
}

void expect_images_near(const WorkingRgb& a, const WorkingRgb& b, float tolerance) {
  // Equal sizes are needed before the loop indexes both buffers. A failing ASSERT returns from
  // this helper alone, and the calling test carries on.
  ASSERT_EQ(a.data.size(), b.data.size());
  for (std::size_t i = 0; i < a.data.size(); ++i) ASSERT_NEAR(a.data[i], b.data[i], tolerance) << i;
}

TEST(SkinBrightness, DarkSkinIsNotLiftedAndWhiteStaysWhite) {
  // The largest channel is exactly 0.2, where the lift is still zero. White is the other end: it
  // has no headroom left, so its lift vanishes too.
  const WorkingRgb dark = skin_step_image(9, 7, srgb_linear_to_working({0.2f, 0.12f, 0.1f}));
  expect_images_near(brighten_skin(dark, FloatGrid(7, 9, 1.0f), 1.0f), dark, 1e-6f);
  const WorkingRgb white = skin_step_image(9, 7, srgb_linear_to_working({1.0f, 1.0f, 1.0f}));
  expect_images_near(brighten_skin(white, FloatGrid(7, 9, 1.0f), 1.0f), white, 1e-5f);
  const WorkingRgb mid = skin_step_image(9, 7, srgb_linear_to_working({0.6f, 0.45f, 0.4f}));
  expect_images_near(brighten_skin(mid, FloatGrid(7, 9, 0.0f), 1.0f), mid, 1e-5f);
  EXPECT_GT(brighten_skin(mid, FloatGrid(7, 9, 1.0f), 1.0f).data[0], mid.data[0] + 0.01f);
}

TEST(SkinBrightness, TheHighlightMapIsBlurredAtMost800Wide) {
  using Size = std::pair<std::size_t, std::size_t>;
  // Arguments are width and height, the result is rows and columns. The long side is what is
  // limited, so a 3000 × 4000 portrait becomes 800 rows by 600 columns.
  EXPECT_EQ(highlight_blur_size(4000, 3000), (Size{600, 800}));
  EXPECT_EQ(highlight_blur_size(3000, 4000), (Size{800, 600}));
  EXPECT_EQ(highlight_blur_size(600, 400), (Size{400, 600}));
  // Scaling by 0.1 leaves 0.3 of a row, which has to be raised to 1 to keep the grid from being
  // empty.
  EXPECT_EQ(highlight_blur_size(8000, 3), (Size{1, 800}));
}

TEST(SkinBrightness, TheSheenFollowsTheBlurredHighlights) {
  WorkingRgb image = skin_step_image(40, 60, srgb_linear_to_working({0.2f, 0.1f, 0.1f}));
  const Rgb3f bright = srgb_linear_to_working({0.9f, 0.8f, 0.7f});
  // The first 15 of 60 rows are bright. Row 20 lies a few rows below that edge and gets its value
  // from the blur alone, while row 59 is out of the blur's reach.
  for (std::size_t i = 0; i < 40 * 15; ++i) std::copy(bright.begin(), bright.end(), &image.data[i * 3]);
  const FloatGrid map = blurred_highlight_map(image, FloatGrid(60, 40, 1.0f));
  EXPECT_GT(map.at(2, 20), 0.3f);
  EXPECT_GT(map.at(20, 20), 0.0f);  // spread over the edge by the blur
  EXPECT_NEAR(map.at(59, 20), 0.0f, 1e-6f);
}

TEST(SkinWhitening, DarkSkinIsWhitenedLeast) {
  struct Case {
    float linear, whitened;
  };
  // The values are linear light. Black covers 20 percent of its way to white, the middle grey 80
  // percent (0.5 + 0.4 = 0.9), and white has nowhere to go.
  for (const Case& c : {Case{0.0f, 0.2f}, Case{0.5f, 0.9f}, Case{1.0f, 1.0f}}) {
    const WorkingRgb image = skin_step_image(2, 2, srgb_linear_to_working({c.linear, c.linear, c.linear}));
    const Rgb3f out = working_pixel_to_srgb_linear(skin_step_pixel(whiten_skin(image, FloatGrid(2, 2, 1.0f), 1.0f), 3));
    for (float v : out) EXPECT_NEAR(v, c.whitened, 1e-5f) << c.linear;
  }
  const WorkingRgb grey = skin_step_image(2, 2, srgb_linear_to_working({0.5f, 0.5f, 0.5f}));
  expect_images_near(whiten_skin(grey, FloatGrid(2, 2, 0.0f), 1.0f), grey, 1e-6f);
}

TEST(SkinToneUnify, WithoutUsableFacesTheBodyMedianIsTheReference) {
  const WorkingRgb image = skin_step_image(20, 20, grey_of_luma_bin(120.0f));
  FloatGrid few(20, 20, 0.0f);
  // With 99 skin pixels this face is one short of the hundred that luma statistics need, so it
  // must be treated like an empty face list.
  for (std::size_t i = 0; i < 99; ++i) few.values[i] = 1.0f;
  for (const std::vector<FloatGrid>& faces : {std::vector<FloatGrid>{}, std::vector<FloatGrid>{few}}) {
    const auto params = skin_unify_params(image, faces, FloatGrid(20, 20, 1.0f), 1.0f);
    ASSERT_TRUE(params);
    EXPECT_EQ(params->reference_luma, 120.0f);
    EXPECT_EQ(params->median_luma, 120.0f);
    EXPECT_EQ(params->face_reference, 0);
    EXPECT_NEAR(params->strength, 0.4f, 1e-6f);  // nothing darker than its own median
  }
}

TEST(SkinToneUnify, DarkBodiesGetAStrengthBoost) {
  struct Case {
    float median, factor;
  };
  // The expected strength is 0.4 · factor · degree: a median of 70 gives 0.4 · 1.4 · 0.5 = 0.28
  // and 90 gives 0.24, while 100 and 180 share the unboosted 0.2. The 144 pixels are enough for
  // statistics.
  for (const Case& c : {Case{70.0f, 1.4f}, Case{90.0f, 1.2f}, Case{100.0f, 1.0f}, Case{180.0f, 1.0f}}) {
    const WorkingRgb image = skin_step_image(12, 12, grey_of_luma_bin(c.median));
    const auto params = skin_unify_params(image, {}, FloatGrid(12, 12, 1.0f), 0.5f);
    ASSERT_TRUE(params) << c.median;
    EXPECT_EQ(params->reference_luma, c.median);
    EXPECT_NEAR(params->strength, 0.4f * c.factor * 0.5f, 1e-6f) << c.median;
    EXPECT_EQ(params->degree, 0.5f);
    EXPECT_EQ(params->gamma, 1.4f);
  }
}

TEST(SkinToneUnify, TheFacesSetTheReferenceAndTheDarkerBodyShare) {
  WorkingRgb image = skin_step_image(20, 20, grey_of_luma_bin(150.0f));
  const Rgb3f darker = grey_of_luma_bin(100.0f);
  const Rgb3f brighter = grey_of_luma_bin(200.0f);
  FloatGrid face(20, 20, 0.0f);
  FloatGrid body(20, 20, 0.0f);
  // The upper ten rows are face at luma 150. The lower ten are body, alternating between 100 and
  // 200, so exactly half of the body is darker than the reference and the strength rises from 0.4
  // to 0.9.
  for (std::size_t i = 0; i < 400; ++i) {
    if (i < 200) {
      face.values[i] = 1.0f;
      continue;
    }
    body.values[i] = 1.0f;
    const Rgb3f& p = i % 2 ? darker : brighter;
    std::copy(p.begin(), p.end(), &image.data[i * 3]);
  }
  const auto params = skin_unify_params(image, std::vector<FloatGrid>{face}, body, 1.0f);
  ASSERT_TRUE(params);
  EXPECT_EQ(params->reference_luma, 150.0f);
  EXPECT_EQ(params->face_reference, 1);
  EXPECT_NEAR(params->strength, 0.9f, 1e-6f);
  // Both calls must give no parameters: the first because the degree is practically zero, the
  // second because a body mask of 0.078 has no pixel that counts as skin.
  EXPECT_FALSE(skin_unify_params(image, std::vector<FloatGrid>{face}, body, 0.000005f));
  EXPECT_FALSE(skin_unify_params(image, std::vector<FloatGrid>{face}, FloatGrid(20, 20, 0.078f), 1.0f));
}

TEST(SkinToneUnify, SeveralFacesAreWeightedByTheirSkin) {
  WorkingRgb image = skin_step_image(30, 10, grey_of_luma_bin(100.0f));
  FloatGrid first(10, 30, 0.0f);
  FloatGrid second(10, 30, 0.0f);
  const Rgb3f light = grey_of_luma_bin(200.0f);
  for (std::size_t i = 0; i < 300; ++i) {
    if (i < 100) {
      first.values[i] = 1.0f;
    } else {
      second.values[i] = 1.0f;
      std::copy(light.begin(), light.end(), &image.data[i * 3]);
    }
  }
  const auto params = skin_unify_params(image, std::vector<FloatGrid>{first, second}, FloatGrid(10, 30, 1.0f), 1.0f);
  ASSERT_TRUE(params);
  // The weights are 100 and 200 pixels, so the reference is 50000 / 300 ≈ 166.7. An unweighted
  // mean of the two faces would be 150.
  EXPECT_NEAR(params->reference_luma, (100.0f * 100 + 200.0f * 200) / 300.0f, 1e-3f);
}

// The map takes a class id to a range of image columns, end excluded. The mask fills these columns
// over the full height at 16 face pixels per image pixel.
RetouchFace unify_test_face(std::map<uint32_t, std::pair<uint32_t, uint32_t>> column_ranges) {
  RetouchFace face;
  face.parsing = FaceParsingEntry{};
  face.parsing->affine = {0.0625f, 0.0f, 0.0f, 0.0f, 0.0625f, 0.0f};  // 512 face pixels over 32 image pixels
  for (const auto& [id, range] : column_ranges) {
    std::vector<float>& mask = face.parsing->masks[id];
    mask.assign(512 * 512, 0.0f);
    for (uint32_t v = 0; v < 512; ++v)
      for (uint32_t u = range.first * 16; u < range.second * 16; ++u) mask[v * 512 + u] = 1.0f;
  }
  return face;
}

TEST(SkinToneUnify, FaceMasksJoinSkinAndNoseAndFollowTheirFields) {
  // Class 1 is the skin and class 10 the nose. The first face has both, the second a nose alone,
  // and the third was never parsed, so one mask is expected from three faces.
  const std::vector<RetouchFace> faces{unify_test_face({{1, {2, 6}}, {10, {10, 12}}}), unify_test_face({{10, {20, 24}}}),
                                       RetouchFace{}};
  DisplacementField shift;
  shift.width = 32;
  shift.height = 32;
  // A field says where an output pixel reads from: column 8 reads column 5, inside the skin range
  // 2 to 5, and column 3 reads column 0, outside it. The mask therefore appears shifted right by
  // 3.
  shift.dx.assign(32 * 32, -3.0f);
  shift.dy.assign(32 * 32, 0.0f);
  const std::vector<FloatGrid> plain = unify_face_masks(faces, {}, {}, 32, 32);
  ASSERT_EQ(plain.size(), 1u);  // the nose alone makes no face sample
  EXPECT_EQ(plain[0].at(5, 3), 1.0f);
  EXPECT_EQ(plain[0].at(5, 11), 1.0f);
  EXPECT_EQ(plain[0].at(5, 8), 0.0f);
  EXPECT_EQ(plain[0].at(5, 21), 0.0f);
  // The field is passed once as the first and once as the second set, and either one alone must
  // move the mask in the same way.
  for (const std::vector<FloatGrid>& moved : {unify_face_masks(faces, std::vector<DisplacementField>{shift}, {}, 32, 32),
                                              unify_face_masks(faces, {}, std::vector<DisplacementField>{shift}, 32, 32)}) {
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].at(5, 8), 1.0f);
    EXPECT_EQ(moved[0].at(5, 3), 0.0f);
  }
}

float unify_test_hue(const WorkingRgb& image) {
  return skin_rgb_to_hsv(working_pixel_to_srgb_plain(skin_step_pixel(image, 0)), 1e-6f).h;
}

TEST(SkinToneUnify, ApplicationPullsNearHuesAndLiftsOnlyDarkerSkin) {
  const Rgb3f hue40 = srgb_plain_to_working(skin_hsv_to_rgb({40.0f, 0.5f, 0.7f}));
  const WorkingRgb image = skin_step_image(3, 3, hue40);
  const float luma = skin_luma_byte(hue40);
  const FloatGrid body(3, 3, 1.0f);
  // The reference luma is 20 below the pixel, which rules out any lift, and the hue target is 25
  // degrees away, near enough to be pulled. What changes is then due to the hue pull.
  const SkinUnifyParams toward15{luma - 20.0f, 1.0f, 1.4f, 15.0f, luma - 20.0f, 1.0f, 1};
  const WorkingRgb pulled = apply_body_skin_tone(image, body, toward15);
  EXPECT_NEAR(unify_test_hue(pulled), 15.0f, 0.05f);
  // Brighter than the reference: the hue pull alone.
  EXPECT_EQ(skin_step_pixel(pulled, 0), hue_pull_kernel(hue40, 1.0f, luma - 20.0f, 15.0f, 1.0f));
  SkinUnifyParams toward100 = toward15;
  // A target 60 degrees away is too far to pull towards, and the low reference still prevents a
  // lift, so the image must come back bit for bit.
  toward100.reference_hue = 100.0f;
  EXPECT_EQ(apply_body_skin_tone(image, body, toward100).data, image.data);
  SkinUnifyParams lift = toward100;
  lift.reference_luma = luma + 60.0f;
  // The median is raised together with the reference. The hue stays out of range, so any gain in
  // luma comes from the lift.
  lift.median_luma = lift.reference_luma;
  EXPECT_GT(skin_luma_byte(skin_step_pixel(apply_body_skin_tone(image, body, lift), 0)), luma + 5.0f);
  EXPECT_EQ(apply_body_skin_tone(image, FloatGrid(3, 3, 0.0f), lift).data, image.data);
}

TEST(LumaUnsharp, NeutralCases) {
  WorkingRgb image = skin_step_image(7, 5, {0.3f, 0.4f, 0.2f});
  // One raised channel in the centre pixel gives the sharpening some detail to act on. On a flat
  // image the equalities below would hold even if the filter ran.
  image.data[17 * 3] = 0.9f;
  // A strength of 0.00001 still counts as off, and twice that already changes the image. Mask
  // values outside 0 to 1 act like the nearest end.
  EXPECT_EQ(luma_unsharp_mask(image, FloatGrid(5, 7, 1.0f), 0.00001f)->data, image.data);
  EXPECT_NE(luma_unsharp_mask(image, FloatGrid(5, 7, 1.0f), 0.00002f)->data, image.data);
  EXPECT_EQ(luma_unsharp_mask(image, FloatGrid(5, 7, 0.0f), 1.0f)->data, image.data);
  EXPECT_EQ(luma_unsharp_mask(image, FloatGrid(5, 7, -2.0f), 1.0f)->data, image.data);
  EXPECT_EQ(luma_unsharp_mask(image, FloatGrid(5, 7, 3.0f), 1.0f)->data, luma_unsharp_mask(image, FloatGrid(5, 7, 1.0f), 1.0f)->data);
  const WorkingRgb uniform = skin_step_image(7, 5, {0.3f, 0.4f, 0.2f});
  expect_images_near(*luma_unsharp_mask(uniform, FloatGrid(5, 7, 1.0f), 1.0f), uniform, 1e-6f);
  // Rows and columns are swapped. The element count is 35 either way, so both dimensions have to
  // be compared to catch it.
  const auto wrong = luma_unsharp_mask(image, FloatGrid(7, 5, 1.0f), 1.0f);
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error(), "skin mask 尺寸与图像不一致");
}

// The blur of a plane by two passes of radius-2 box means, rows then columns, windows cut at the borders.
std::vector<float> unsharp_reference_blur(std::vector<float> plane, std::size_t width, std::size_t height) {
  auto pass = [](const std::vector<float>& in, std::size_t w, std::size_t h, bool rows) {
    std::vector<float> out(in.size());
    const std::size_t n = rows ? w : h;
    // A line shorter than three pixels cuts the radius down, to 0 for a single pixel. The size
    // must be at least 1, since n − 1 is unsigned.
    const std::size_t radius = std::min<std::size_t>(2, n - 1);
    for (std::size_t y = 0; y < h; ++y)
      for (std::size_t x = 0; x < w; ++x) {
        const std::size_t i = rows ? x : y;
        double sum = 0.0;
        std::size_t count = 0;
        // The lower bound is tested before subtracting because the index is unsigned. At index 0
        // the window covers 0 to 2 and the sum is divided by 3, not 5.
        for (std::size_t j = i > radius ? i - radius : 0; j <= std::min(n - 1, i + radius); ++j, ++count)
          sum += rows ? in[y * w + j] : in[j * w + x];
        out[y * w + x] = static_cast<float>(sum / static_cast<double>(count));
      }
    return out;
  };
  for (int k = 0; k < 2; ++k) plane = pass(pass(plane, width, height, true), width, height, false);
  return plane;
}

TEST(LumaUnsharp, ASingleBrightPixelIsLiftedByItsDetail) {
  struct Case {
    uint32_t width, height;
  };
  for (const Case& c : {Case{9, 9}, Case{1, 9}}) {
    WorkingRgb image = skin_step_image(c.width, c.height, {0.0f, 0.0f, 0.0f});
    const std::size_t centre = (c.height / 2) * c.width + c.width / 2;
    // Luminance 1: the Y row of the working primaries sums to 1.
    std::fill_n(&image.data[centre * 3], 3, 1.0f);
    std::vector<float> luma(std::size_t{c.width} * c.height, 0.0f);
    luma[centre] = 0.2880402f + 0.7118741f + 0.0000857f;
    const std::vector<float> blurred = unsharp_reference_blur(luma, c.width, c.height);
    const WorkingRgb out = *luma_unsharp_mask(image, FloatGrid(c.height, c.width, 1.0f), 1.0f);
    // On 9 × 9 the two rounds leave 1/5 per axis at the centre, 0.04 in all, so the result is 1 +
    // 1.5 · 0.96 = 2.44. The output is not capped at 1.
    for (std::size_t ch = 0; ch < 3; ++ch)
      EXPECT_NEAR(out.data[centre * 3 + ch], 1.0f + 1.5f * (luma[centre] - blurred[centre]), 1e-5f) << c.width;
    EXPECT_EQ(out.data[(centre - c.width) * 3], 0.0f);  // a dark neighbour floored at 0
    // One column: the row means have radius 0, two column means of 5 leave 1/5 at the centre.
    if (c.width == 1) {
      EXPECT_NEAR(out.data[centre * 3], 1.0f + 1.5f * 0.8f, 1e-5f);
    }
  }
}

}  // namespace
}  // namespace engine
