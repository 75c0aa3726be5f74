// Thumbnail watermark sizes: the units of the two layouts from the short side and the settings' range
// rules, and the text sizes drawn before fitting.
#include "watermark/pick_thumb_geometry.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "watermark/raster_test_support.h"

namespace engine {
namespace {

using testing::kInfinity;
using testing::kNaN;
using OptF = std::optional<float>;

// An empty optional leaves the setting absent, which selects the built-in value.
PickThumbWmJson with_units(OptF grid_fraction, OptF tile_fraction, OptF grid_cap, OptF tile_cap) {
  PickThumbWmJson settings;
  settings.wm_thumb_grid_short_side_frac = grid_fraction;
  settings.wm_thumb_tiled_short_side_frac = tile_fraction;
  settings.wm_thumb_grid_unit_cap = grid_cap;
  settings.wm_thumb_tiled_unit_cap = tile_cap;
  return settings;
}

// A unit is the short side times a fraction, then held between a floor and a cap. With 853 and
// 0.32 the grid unit is 272.96; with 150 and 0.26 it would be 39, so the floor of 56 applies. The
// built-in fractions are 0.26 and 0.17, the built-in caps 520 and 340.
TEST(ThumbWatermarkUnits, FollowTheShortSideWithinFloorsAndCaps) {
  struct Case {
    std::string what;
    uint32_t short_side;
    PickThumbWmJson settings;
    float grid;
    float tile;
  };
  const OptF none;
  // The short side and caps are chosen so that the tested rule decides the result. Fraction 0.9
  // comes with caps of 2000, since the built-in 520 would hide the expected 550; fraction 0.001
  // comes with a side of 10000, where the raised 0.02 gives 200 and the raw fraction only 10,
  // which would end at the floor.
  const std::vector<Case> cases = {
      {"the app's values on 1280 x 853", 853, with_units(0.32f, 0.21f, 560.0f, 360.0f), 272.96f, 179.13f},
      {"built-in values on 1280 x 853", 853, with_units(none, none, none, none), 221.78f, 145.01f},
      {"floors on 200 x 150", 150, with_units(0.26f, 0.17f, none, none), 56.0f, 36.0f},
      {"built-in caps on a large thumbnail", 4000, with_units(0.5f, 0.5f, none, none), 520.0f, 340.0f},
      {"caps below their floors count as built-in", 4000, with_units(0.5f, 0.5f, 30.0f, 20.0f), 520.0f, 340.0f},
      {"caps above 2000 stop there", 8000, with_units(0.5f, 0.5f, 5000.0f, 5000.0f), 2000.0f, 2000.0f},
      {"caps at their floors", 4000, with_units(0.5f, 0.5f, 56.0f, 36.0f), 56.0f, 36.0f},
      {"fraction 0 counts as built-in", 1000, with_units(0.0f, 0.0f, none, none), 260.0f, 170.0f},
      {"negative fraction counts as built-in", 1000, with_units(-1.0f, -1.0f, none, none), 260.0f, 170.0f},
      {"fraction not a number counts as built-in", 1000, with_units(kNaN, kInfinity, none, none), 260.0f, 170.0f},
      {"fraction 0.9 becomes 0.55", 1000, with_units(0.9f, 0.9f, 2000.0f, 2000.0f), 550.0f, 550.0f},
      {"tiny fraction becomes 0.02", 10000, with_units(0.001f, 0.001f, none, none), 200.0f, 200.0f},
      {"cap not a number counts as built-in", 4000, with_units(0.5f, 0.5f, kNaN, kInfinity), 520.0f, 340.0f},
  };
  for (const Case& c : cases) {
    const ThumbWatermarkUnits units = thumb_watermark_units(c.settings, c.short_side);
    // The expected values are rounded decimals of float products, hence the tolerance.
    EXPECT_NEAR(units.grid, c.grid, 0.01f) << c.what;
    EXPECT_NEAR(units.tile, c.tile, 0.01f) << c.what;
  }
}

// The sizes fit 0.28 of the unit held to 18 to 120 for anchored text, and 0.32 held to 14 to 80
// for tiled text. Unit 56 gives 15.68, raised to 18, and 17.92, kept; unit 520 gives 145.6 and
// 166.4, cut to 120 and 80.
TEST(ThumbWatermarkUnits, TextSizesOfTheTwoLayouts) {
  struct Case {
    float unit;
    float anchor_px;
    float tiled_px;
  };
  for (const Case& c : {
           Case{272.96f, 76.43f, 80.0f},
           Case{179.13f, 50.16f, 57.32f},
           Case{56.0f, 18.0f, 17.92f},
           Case{36.0f, 18.0f, 14.0f},
           Case{520.0f, 120.0f, 80.0f},
       }) {
    EXPECT_NEAR(thumb_anchor_text_px(c.unit), c.anchor_px, 0.01f) << c.unit;
    EXPECT_NEAR(thumb_tiled_text_px(c.unit), c.tiled_px, 0.01f) << c.unit;
  }
}

}  // namespace
}  // namespace engine
