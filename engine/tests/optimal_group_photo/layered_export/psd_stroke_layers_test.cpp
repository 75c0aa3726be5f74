/*
 * Checks that add_psd_stroke_layers appends stroke layers to a list of PSD layers and blends the
 * same strokes into the flat composite, so the two stay in step. Small solid-colour layers on an 8
 * × 4 canvas make each blended byte easy to work out by hand. One test follows a valid list
 * through to the merged pixels; the other puts a faulty layer behind a valid one and expects both
 * outputs untouched.
 */
#include "optimal_group_photo/layered_export/psd_stroke_layers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/image_fixtures.h"

namespace engine {
namespace {

using Layer = bridge::OgpPsdStrokeLayer;

constexpr uint32_t kWidth = 8;
constexpr uint32_t kHeight = 4;

// A width × height layer of one straight-alpha colour.
Layer solid_layer(std::string name, uint32_t left, uint32_t top, uint32_t width, uint32_t height, uint8_t value,
                  uint8_t alpha) {
  Layer layer{std::move(name), left, top, width, height, {}};
  // Four bytes per pixel, so a valid layer holds width × height × 4 bytes; the size check under
  // test depends on that.
  for (size_t k = 0; k < size_t{width} * height; ++k) layer.rgba.insert(layer.rgba.end(), {value, value, value, alpha});
  return layer;
}

uint8_t grey_at(const Rgb8Image& image, uint32_t x, uint32_t y) { return image.pixels[(size_t{y} * image.width + x) * 3]; }

TEST(PsdStrokeLayers, EachLayerIsAddedInItsOrderAndLaidOverTheCompositeByItsAlpha) {
  Rgb8Image composite = testing::solid_rgb8(kWidth, kHeight, 100, 100, 100);
  // One entry is already in the list, so the strokes must land at indices 1 to 3, behind it.
  std::vector<ogp_psd::PsdLayerInput> layers(1);
  // The strokes overlap on purpose: the second covers columns 2–5 of rows 1–2, half over the first
  // (columns 0–3) and half over bare canvas.
  const std::vector<Layer> strokes{solid_layer("橡皮擦", 0, 0, 4, 4, 200, 255), solid_layer("仿制图章", 2, 1, 4, 2, 0, 128),
                                   solid_layer("模糊", 5, 3, 3, 1, 255, 0)};
  const auto added = add_psd_stroke_layers(layers, composite, strokes);
  ASSERT_TRUE(added) << added.error().text();
  ASSERT_EQ(layers.size(), 4u);
  EXPECT_EQ(layers[1].name, "橡皮擦");
  EXPECT_EQ(layers[2].name, "仿制图章");
  EXPECT_EQ(layers[3].name, "模糊");
  EXPECT_EQ(layers[2].left, 2);
  EXPECT_EQ(layers[2].top, 1);
  EXPECT_EQ(layers[2].width, 4u);
  EXPECT_EQ(layers[2].rgba, strokes[1].rgba);
  EXPECT_EQ(grey_at(composite, 0, 0), 200);  // the opaque first layer alone
  EXPECT_EQ(grey_at(composite, 3, 1), 100);  // black at 128 / 255 over it: 200 × 127 / 255 rounded
  EXPECT_EQ(grey_at(composite, 5, 1), 50);   // the same over the untouched 100
  EXPECT_EQ(grey_at(composite, 6, 3), 100);  // a transparent layer changes nothing
  EXPECT_EQ(grey_at(composite, 7, 0), 100);
}

TEST(PsdStrokeLayers, ALayerOffTheCanvasOrShortOfItsPixelsFailsBeforeAnyIsAdded) {
  struct Case {
    const char* name;
    Layer layer;
  };
  Layer short_of_pixels = solid_layer("仿制图章", 0, 0, 2, 2, 10, 255);
  short_of_pixels.rgba.pop_back();
  // On the 8 × 4 canvas, 6 + 3 = 9 passes the width and 3 + 2 = 5 the height. 4000000000 doesn't
  // fit a signed 32-bit integer, so it must be rejected before any such narrowing. The last layer
  // holds 15 bytes instead of 16.
  const std::vector<Case> cases{
      {"past the right edge", solid_layer("仿制图章", 6, 0, 3, 1, 10, 255)},
      {"past the bottom edge", solid_layer("仿制图章", 0, 3, 1, 2, 10, 255)},
      {"a left edge beyond the canvas", solid_layer("仿制图章", 4000000000u, 0, 1, 1, 10, 255)},
      {"a byte short", short_of_pixels},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rgb8Image composite = testing::solid_rgb8(kWidth, kHeight, 100, 100, 100);
    std::vector<ogp_psd::PsdLayerInput> layers;
    // The valid layer comes first, so checking and adding in a single pass would already have
    // stored it and turned pixel (0, 0) to 200.
    const std::vector<Layer> strokes{solid_layer("橡皮擦", 0, 0, 2, 2, 200, 255), c.layer};
    const auto added = add_psd_stroke_layers(layers, composite, strokes);
    ASSERT_FALSE(added);
    EXPECT_EQ(added.error().text(), "修图图层「仿制图章」超出画布或像素数不符");
    EXPECT_TRUE(layers.empty());
    EXPECT_EQ(grey_at(composite, 0, 0), 100);
  }
}

}  // namespace
}  // namespace engine
