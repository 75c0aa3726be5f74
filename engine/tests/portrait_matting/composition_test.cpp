/*
 * Checks how a cut-out person becomes a picture: the background request is resolved to one kind,
 * gradients are filled, the subject is scaled and shifted, and the result is cropped or blended
 * into preview bytes or an id photo. Most expectations are worked out by hand from pixel centres
 * and the blending formula, so a change to rounding, noise or edge blending shows up here. Images
 * are row-major, with 3 bytes a pixel for RGB and 4 for RGBA.
 */
#include "portrait_matting/composition.h"

#include <gtest/gtest.h>

#include <cmath>

#include "portrait_matting/id_photo_layout.h"
#include "portrait_matting/matting_test_support.h"

namespace engine {
namespace {

using bridge::CropRect;
using bridge::MattingBackground;
using bridge::SubjectPlacement;

// The gradient fields stay unset, so the result resolves to a solid background in the first colour
// until a test adds an angle or a centre and radius.
MattingBackground two_colours(Colour first, Colour second) {
  MattingBackground bg;
  bg.r = first[0], bg.g = first[1], bg.b = first[2];
  bg.r2 = second[0], bg.g2 = second[1], bg.b2 = second[2];
  return bg;
}

// A linear angle wins over a radial centre, and either needs both colours complete. Without a
// gradient the first colour gives a solid; without that, the flag chooses between white and
// transparent.
TEST(MattingBackgroundKinds, ResolvedInOrderWithIncompleteColoursIgnored) {
  MattingBackground partial;
  // Blue is missing, so the colour counts as absent rather than as (10, 20, 0).
  partial.r = 10, partial.g = 20;
  EXPECT_EQ(resolve_background(partial, false).kind, BackgroundKind::transparent);
  const ResolvedBackground white = resolve_background(partial, true);
  EXPECT_EQ(white.kind, BackgroundKind::solid);
  EXPECT_EQ(white.first, (Colour{255, 255, 255}));
  MattingBackground radial = two_colours({0, 0, 0}, {255, 255, 255});
  radial.gradient_center_x = 0.5f, radial.gradient_center_y = 0.5f, radial.gradient_radius = 0.5f;
  EXPECT_EQ(resolve_background(radial, false).kind, BackgroundKind::radial);
  radial.gradient_linear_angle = 90.0f;
  EXPECT_EQ(resolve_background(radial, false).kind, BackgroundKind::linear);
  MattingBackground one_second = two_colours({1, 2, 3}, {4, 5, 6});
  // With b2 gone there is no second colour to run to, so the angle set below is ignored and the
  // first colour is used alone.
  one_second.b2.reset();
  one_second.gradient_linear_angle = 0.0f;
  EXPECT_EQ(resolve_background(one_second, false).kind, BackgroundKind::solid);
}

TEST(MattingGradients, LinearAngleZeroRunsFromBlackAtTheBottomToWhiteAtTheTop) {
  BackgroundBuffer buffer{64, 200, std::vector<float>(64 * 200 * 3)};
  fill_linear_gradient(buffer, {0, 0, 0}, {255, 255, 255}, 0.0f);
  // Black and white mix in linear light, so t maps to the sRGB encoding of t; the noise moves t by 3/255.
  auto encoded = [](float t) { return t < 0.0031308f ? 12.92f * t : 1.055f * std::pow(t, 1.0f / 2.4f) - 0.055f; };
  const float noise = 3.0f / 255.0f;
  // Rows are sampled at their centres: the last of 200 rows lies half a row, 0.0025, from the
  // bottom. Row 100 lies 100.5 / 200 from the top, which gives the 0.4975 used below.
  const float bottom_t = 0.5f / 200.0f;
  for (uint32_t x = 0; x < 64; ++x) {
    EXPECT_LE(buffer.rgb[(size_t{199} * 64 + x) * 3], encoded(bottom_t + noise) + 1e-5f) << "bottom " << x;
    EXPECT_GE(buffer.rgb[size_t{x} * 3], encoded(1.0f - bottom_t - noise) - 1e-5f) << "top " << x;
    EXPECT_NEAR(buffer.rgb[(size_t{100} * 64 + x) * 3], encoded(0.4975f), encoded(0.4975f + noise) - encoded(0.4975f));
  }
}

// The radius of 0.5 is a share of each side: 1000 pixels across and 500 down in this 2000 × 1000
// buffer. The contours are therefore ellipses, and the middle of each edge is about one radius
// from the centre.
TEST(MattingGradients, RadialFollowsTheAspectRatioAndReachesTheSecondColourAtMidEdges) {
  BackgroundBuffer buffer{2000, 1000, std::vector<float>(2000 * 1000 * 3)};
  fill_radial_gradient(buffer, {0, 0, 0}, {255, 255, 255}, 0.5f, 0.5f, 0.5f);
  auto value = [&](uint32_t x, uint32_t y) { return buffer.rgb[(size_t{y} * 2000 + x) * 3]; };
  // d / r is 0.9995 at the mid-edge pixels in both directions; the noise moves t by up to 8/255.
  for (const auto& [x, y] : {std::pair{0u, 500u}, {1999u, 500u}, {1000u, 0u}, {1000u, 999u}}) {
    EXPECT_GE(value(x, y), 0.97f) << x << "," << y;
  }
  // At the centre t is almost 0, but noise of 8/255 alone encodes to about 0.19, so the bound
  // can't be much tighter.
  EXPECT_LT(value(1000, 500), 0.2f);
  // Half way to the side edge in x is half way in t: the same as half way to the top edge in y.
  EXPECT_NEAR(value(500, 500), value(1000, 250), 0.05f);
}

// The scale is held between 0.05 and 4. A placement counts as active only when it really changes
// something: 1.00005 and a zero shift do not, while a shift of half a pixel does.
TEST(MattingPlacement, ScaleIsClampedAndTinyChangesLeaveItInactive) {
  struct Case {
    SubjectPlacement given;
    float scale;
    bool active;
  };
  const Case cases[] = {{{std::nullopt, std::nullopt, 1.00005f}, 1.00005f, false},
                        {{0.0f, 0.0f, std::nullopt}, 1.0f, false},
                        {{std::nullopt, std::nullopt, 10.0f}, 4.0f, true},
                        {{std::nullopt, std::nullopt, 0.0f}, 0.05f, true},
                        {{0.5f, std::nullopt, std::nullopt}, 1.0f, true}};
  for (const Case& c : cases) {
    const Placement placement = resolve_placement(c.given);
    EXPECT_FLOAT_EQ(placement.scale, c.scale);
    EXPECT_EQ(placement.active, c.active) << c.scale;
  }
}

TEST(MattingPlacement, HalfScaleLeavesAQuarterMarginAndAShiftMovesThePerson) {
  const Rgba8Image full = testing::shape_cutout(200, 100, {0, 0, 200, 100});
  // Scaling is about the image centre: 200 pixels shrink to 100, which fill columns 50 to 149. The
  // checks sit on both sides of each edge.
  const Rgba8Image half = transform_subject(full, resolve_placement({std::nullopt, std::nullopt, 0.5f}));
  auto alpha = [](const Rgba8Image& image, uint32_t x, uint32_t y) {
    return image.pixels[(size_t{y} * image.width + x) * 4 + 3];
  };
  EXPECT_EQ(alpha(half, 49, 50), 0);
  EXPECT_EQ(alpha(half, 50, 50), 255);
  EXPECT_EQ(alpha(half, 149, 50), 255);
  EXPECT_EQ(alpha(half, 150, 50), 0);
  const Rgba8Image small = testing::shape_cutout(200, 100, {10, 10, 20, 20});
  // The shape covers columns 10 to 29 and rows 10 to 29. A shift of (30, 5) takes it to columns 40
  // to 59 and rows 15 to 34, so (45, 20) is filled and (15, 20) is empty.
  const Rgba8Image moved = transform_subject(small, resolve_placement({30.0f, 5.0f, std::nullopt}));
  EXPECT_EQ(alpha(moved, 45, 20), 255);
  EXPECT_EQ(alpha(moved, 15, 20), 0);
}

TEST(MattingCrop, OutOfRangeValuesClampAndAnEmptyWidthMeansNoCrop) {
  const Rgb8Image image{400, 300, std::vector<uint8_t>(400 * 300 * 3, 7)};
  struct Case {
    CropRect crop;
    uint32_t width, height;
  };
  // A zero width or a missing height returns the whole image, but a NaN width gives one pixel.
  // 100.5 rounds up to 101, and a crop at the last pixel is cut to the 1 × 1 that is left.
  const Case cases[] = {{{-10.0f, -10.0f, 100000.0f, 100000.0f}, 400, 300},
                        {{10.0f, 20.0f, 0.0f, 50.0f}, 400, 300},
                        {{10.0f, 20.0f, 100.0f, std::nullopt}, 400, 300},
                        {{10.4f, 20.6f, 100.5f, 50.0f}, 101, 50},
                        {{399.0f, 299.0f, 50.0f, 50.0f}, 1, 1},
                        {{NAN, 0.0f, NAN, 10.0f}, 1, 10}};
  for (const Case& c : cases) {
    const Rgb8Image cropped = crop_to_params(image, c.crop);
    EXPECT_EQ(cropped.width, c.width);
    EXPECT_EQ(cropped.height, c.height);
    EXPECT_EQ(cropped.pixels.size(), size_t{c.width} * c.height * 3);
  }
}

TEST(MattingComposition, EdgesBlendIntoTheBackgroundAndRepeatedRunsAreByteIdentical) {
  Rgba8Image cutout = testing::shape_cutout(80, 60, {20, 10, 40, 40});
  uint8_t* strand = &cutout.pixels[(size_t{5} * 80 + 5) * 4];  // a half-transparent hair pixel
  strand[0] = 200, strand[1] = 120, strand[2] = 40, strand[3] = 128;
  MattingBackground radial = two_colours({0, 40, 90}, {250, 250, 240});
  // A radius of zero is used on purpose: the fill must still give repeatable, opaque output.
  radial.gradient_center_x = 0.3f, radial.gradient_center_y = 0.6f, radial.gradient_radius = 0.0f;
  MattingBackground linear = two_colours({10, 10, 10}, {200, 220, 240});
  linear.gradient_linear_angle = 135.0f;
  MattingBackground solid = two_colours({0, 0, 255}, {0, 0, 0});
  for (const MattingBackground& bg : {radial, linear, solid}) {
    const CompositionParams params{bg, {4.0f, -3.0f, 1.2f}, {}};
    const std::vector<uint8_t> first = build_preview_bytes(cutout, params);
    EXPECT_EQ(build_preview_bytes(cutout, params), first);
    ASSERT_EQ(first.size(), 8 + size_t{80} * 60 * 4);
    // After the 8-byte header every fourth byte is alpha, and a filled background makes all of it
    // opaque.
    for (size_t i = 8 + 3; i < first.size(); i += 4) ASSERT_EQ(first[i], 255);
  }
  const Rgb8Image on_blue = compose_on_background(cutout, resolve_background(solid, false), {solid, {}, {}});
  const uint8_t* hair = &on_blue.pixels[(size_t{5} * 80 + 5) * 3];
  // E = 0.65 × 0.498² ≈ 0.161: B′ = B(1 − a) + (E·B + (1 − E)·F)·a with F = (200, 120, 40), B = (0, 0, 255).
  EXPECT_NEAR(hair[0], 84, 1);
  // Blue comes to 127 + 37.5, about 164.5. Plain alpha blending would give 147 here and 100 for
  // red instead of 84, so both checks depend on the edge term E.
  EXPECT_NEAR(hair[2], 255 * (1 - 0.502) + (0.161 * 255 + 0.839 * 40) * 0.502, 1.5);
}

TEST(MattingComposition, PreviewBufferOfTheTransparentKindKeepsTheCutOut) {
  const Rgba8Image cutout = testing::shape_cutout(3, 2, {1, 0, 1, 1});
  const std::vector<uint8_t> bytes = build_preview_bytes(cutout, {});
  ASSERT_EQ(bytes.size(), 8u + 24u);
  // The header is width then height, each as four little-endian bytes. An empty image still yields
  // a header, all zeros.
  EXPECT_EQ((std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8)), (std::vector<uint8_t>{3, 0, 0, 0, 2, 0, 0, 0}));
  EXPECT_EQ((std::vector<uint8_t>(bytes.begin() + 8, bytes.end())), cutout.pixels);
  EXPECT_EQ(build_preview_bytes(Rgba8Image{}, {}), std::vector<uint8_t>(8, 0));
}

TEST(MattingComposition, AnIdPhotoWithoutColourIsOnWhite) {
  const Rgba8Image cutout = testing::shape_cutout(40, 30, {10, 10, 10, 10});
  const Rgb8Image tile = compose_id_photo(cutout, {});
  EXPECT_EQ((std::vector<uint8_t>(tile.pixels.begin(), tile.pixels.begin() + 3)), (std::vector<uint8_t>{255, 255, 255}));
  const size_t inside = (size_t{15} * 40 + 15) * 3;
  // The pixel is opaque, so it keeps its own value and takes nothing from the white behind it.
  EXPECT_EQ(tile.pixels[inside], 200);
}

}  // namespace
}  // namespace engine
