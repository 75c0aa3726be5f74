#include "optimal_group_photo/layered_export/psd_stroke_layers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/image_fixtures.h"

namespace engine {
namespace {

using Stroke = bridge::OgpCloneStampStroke;

constexpr uint32_t kCanvasWidth = 40;
constexpr uint32_t kCanvasHeight = 20;
constexpr uint8_t kDark = 20;
constexpr uint8_t kLight = 220;
constexpr uint8_t kRestoreGrey = 100;

// Dark left half, light right half: a blur across the edge gives values between the two.
Rgb8Image edge_canvas() {
  Rgb8Image image = testing::solid_rgb8(kCanvasWidth, kCanvasHeight, kDark, kDark, kDark);
  for (uint32_t y = 0; y < kCanvasHeight; ++y) {
    for (uint32_t x = kCanvasWidth / 2; x < kCanvasWidth; ++x) {
      for (size_t c = 0; c < 3; ++c) image.pixels[(size_t{y} * kCanvasWidth + x) * 3 + c] = kLight;
    }
  }
  return image;
}

// A one-dab hard stroke at full opacity; a clone stroke samples (source_x, source_y) at its point.
Stroke dab(uint32_t kind, float x, float y, float radius, float source_x = 0, float source_y = 0) {
  Stroke stroke;
  stroke.points = {x, y};
  stroke.brush_radius = radius;
  stroke.source_x = source_x;
  stroke.source_y = source_y;
  stroke.opacity = 1;
  stroke.hardness = 1;
  stroke.kind = kind;
  return stroke;
}

constexpr uint32_t kClone = 0;
constexpr uint32_t kRestore = 1;
constexpr uint32_t kBlur = 2;

const ogp_psd::PsdLayerInput* layer_named(const std::vector<ogp_psd::PsdLayerInput>& layers, const std::string& name) {
  for (const auto& layer : layers) {
    if (layer.name == name) return &layer;
  }
  return nullptr;
}

uint8_t channel_at(const ogp_psd::PsdLayerInput& layer, uint32_t x, uint32_t y, size_t c) {
  return layer.rgba[(size_t{y} * layer.width + x) * 4 + c];
}

uint8_t grey_at(const Rgb8Image& image, uint32_t x, uint32_t y) {
  return image.pixels[(size_t{y} * image.width + x) * 3];
}

class PsdStrokeLayersTest : public ::testing::Test {
 protected:
  void add(const std::vector<Stroke>& strokes, StrokeSpace space = {}) {
    add_psd_stroke_layers(layers_, composite_, restore_source_, strokes, space);
  }

  Rgb8Image restore_source_ = testing::solid_rgb8(kCanvasWidth, kCanvasHeight, kRestoreGrey, kRestoreGrey, kRestoreGrey);
  std::vector<ogp_psd::PsdLayerInput> layers_;
  Rgb8Image composite_ = edge_canvas();
};

TEST_F(PsdStrokeLayersTest, EachKindThatPaintsGetsItsLayerInAFixedOrder) {
  const struct {
    const char* label;
    std::vector<Stroke> strokes;
    std::vector<std::string> names;
  } cases[] = {
      {"none", {}, {}},
      {"clone", {dab(kClone, 10, 10, 3, 30, 10)}, {"仿制图章"}},
      {"restore", {dab(kRestore, 10, 10, 3)}, {"橡皮擦"}},
      {"blur", {dab(kBlur, 20, 10, 4)}, {"模糊"}},
      {"all, blur first",
       {dab(kBlur, 20, 10, 4), dab(kRestore, 5, 5, 2), dab(kClone, 10, 10, 3, 30, 10)},
       {"仿制图章", "橡皮擦", "模糊"}},
      {"off the canvas", {dab(kBlur, 500, 500, 4), dab(kClone, -50, 10, 3, 30, 10)}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    layers_.clear();
    composite_ = edge_canvas();
    add(c.strokes);
    std::vector<std::string> names;
    for (const auto& layer : layers_) {
      names.push_back(layer.name);
      EXPECT_EQ(layer.width, kCanvasWidth);
      EXPECT_EQ(layer.height, kCanvasHeight);
      EXPECT_EQ(layer.rgba.size(), size_t{kCanvasWidth} * kCanvasHeight * 4);
    }
    EXPECT_EQ(names, c.names);
  }
}

TEST_F(PsdStrokeLayersTest, TheBlurLayerHoldsTheBlurredCompositeUnderTheStrokeOnly) {
  add({dab(kBlur, 20, 10, 4)});
  const auto* blur = layer_named(layers_, kPsdBlurLayerName);
  ASSERT_TRUE(blur);
  for (const uint32_t x : {19u, 20u}) {
    EXPECT_EQ(channel_at(*blur, x, 10, 3), 255) << x;
    const uint8_t value = channel_at(*blur, x, 10, 0);
    EXPECT_GT(value, kDark) << x;
    EXPECT_LT(value, kLight) << x;
    EXPECT_EQ(grey_at(composite_, x, 10), value) << "the composite flattens the same blur at " << x;
  }
  EXPECT_LT(channel_at(*blur, 19, 10, 0), channel_at(*blur, 20, 10, 0));
  EXPECT_EQ(channel_at(*blur, 20, 1, 3), 0);  // beyond the radius
  EXPECT_EQ(channel_at(*blur, 5, 10, 3), 0);
  EXPECT_EQ(grey_at(composite_, 5, 10), kDark);
  EXPECT_EQ(grey_at(composite_, 20, 1), kLight);
}

TEST_F(PsdStrokeLayersTest, TheBlurLayerBlursWhatTheCloneStrokePaintedFirst) {
  // The clone paints the light half's colour into the dark half; the blur over it starts from that paint.
  add({dab(kBlur, 10, 10, 2), dab(kClone, 10, 10, 6, 30, 10)});
  const auto* blur = layer_named(layers_, kPsdBlurLayerName);
  ASSERT_TRUE(blur);
  EXPECT_EQ(channel_at(*blur, 10, 10, 3), 255);
  EXPECT_GT(channel_at(*blur, 10, 10, 0), 200);
  EXPECT_GT(grey_at(composite_, 10, 10), 200);
}

TEST_F(PsdStrokeLayersTest, StrokesDrawnInASmallerSpaceAreScaledUp) {
  add({dab(kBlur, 10, 5, 2)}, StrokeSpace{kCanvasWidth / 2.0f, kCanvasHeight / 2.0f});
  const auto* blur = layer_named(layers_, kPsdBlurLayerName);
  ASSERT_TRUE(blur);
  EXPECT_EQ(channel_at(*blur, 20, 10, 3), 255);
  EXPECT_EQ(channel_at(*blur, 17, 10, 3), 255);  // the radius doubled too
  EXPECT_EQ(channel_at(*blur, 10, 5, 3), 0);
}

TEST_F(PsdStrokeLayersTest, TheEraserLayerHoldsTheRestoreSourceUnderTheStrokeOnly) {
  add({dab(kRestore, 10, 10, 3)});
  const auto* eraser = layer_named(layers_, kPsdEraserLayerName);
  ASSERT_TRUE(eraser);
  EXPECT_EQ(channel_at(*eraser, 10, 10, 3), 255);
  EXPECT_EQ(channel_at(*eraser, 10, 10, 0), kRestoreGrey);
  EXPECT_EQ(grey_at(composite_, 10, 10), kRestoreGrey);
  EXPECT_EQ(channel_at(*eraser, 30, 10, 3), 0);
  EXPECT_EQ(grey_at(composite_, 30, 10), kLight);
}

}  // namespace
}  // namespace engine
