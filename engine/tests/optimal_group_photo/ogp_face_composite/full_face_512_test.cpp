// The Lab blend of a donor crop over the base crop.
#include <gtest/gtest.h>

#include "optimal_group_photo/fast_fusion/face_space_512.h"
#include "optimal_group_photo/ogp_face_composite/face_crop_fixture.h"
#include "optimal_group_photo/ogp_face_composite/full_face_512.h"
#include "optimal_group_photo/ogp_face_composite/lab_d50.h"

namespace engine::testing {
namespace {

// The mask value weighs donor against base. At 0.001 and below the base must come back byte for
// byte, at 0.999 and above the donor, with no rounding from a trip through Lab.
TEST(FullFace512, ThresholdsAndTheLabMidpoint) {
  const BandColour base{230, 40, 20}, donor{20, 60, 220};
  const LabD50 lb = srgb8_to_lab_d50(base.data()), ld = srgb8_to_lab_d50(donor.data());
  const auto midpoint = lab_d50_to_srgb8({0.5f * ld.l + 0.5f * lb.l, 0.5f * ld.a + 0.5f * lb.a, 0.5f * ld.b + 0.5f * lb.b});
  const BandColour byte_average{125, 50, 120};
  // Guards the test itself: if the Lab midpoint equalled the plain byte average, the 0.5 case
  // couldn't tell the two blends apart.
  ASSERT_NE(midpoint, byte_average);
  struct Case {
    float m;
    BandColour expected;
  };
  for (const Case& c : std::vector<Case>{{0.0f, base}, {0.001f, base}, {0.999f, donor}, {1.0f, donor}, {0.5f, midpoint}}) {
    const Rgb8Image out = full_face_512(uniform_crop(base), uniform_crop(donor), MaskPlane512(kFaceSpacePixels, c.m));
    // The last and first pixels are both checked, so a loop that stops early would show.
    const size_t last = out.pixels.size() - 3;
    EXPECT_EQ((BandColour{out.pixels[last], out.pixels[last + 1], out.pixels[last + 2]}), c.expected) << c.m;
    EXPECT_EQ((BandColour{out.pixels[0], out.pixels[1], out.pixels[2]}), c.expected) << c.m;
  }
}

}  // namespace
}  // namespace engine::testing
