// The background presets as the engine receives them: a solid colour alone, a linear gradient's two colours
// with its angle, a radial one's colours, centre and radius, nothing for transparency; indices out of range
// clamped.
#include <gtest/gtest.h>

#include "portrait_matting/data/pm_background_presets.h"

namespace {

using Channels = std::optional<std::array<int, 3>>;

Channels first(const bridge::MattingBackground& values) {
  if (!values.r || !values.g || !values.b) return std::nullopt;
  return std::array<int, 3>{*values.r, *values.g, *values.b};
}
Channels second(const bridge::MattingBackground& values) {
  if (!values.r2 || !values.g2 || !values.b2) return std::nullopt;
  return std::array<int, 3>{*values.r2, *values.g2, *values.b2};
}

TEST(PmBackgroundPresets, PresetsBecomeTheEngineValues) {
  struct Case {
    int index;
    const char* name;
    Channels color;
    Channels endColor;
    std::optional<float> angle, centerX, centerY, radius;
  };
  const Case cases[] = {
      {0, "透明", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {3, "白色", std::array{255, 255, 255}, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {13, "蓝白渐变", std::array{0, 155, 204}, std::array{198, 229, 242}, 180.0f, std::nullopt, std::nullopt,
       std::nullopt},
      {29, "午夜黑", std::array{45, 45, 47}, std::array{0, 0, 0}, std::nullopt, 0.5f, 0.83f, 1.0f},
      {1, "登记红", std::array{0x7E, 0, 0}, std::array{0x88, 0, 0}, 90.0f, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.index);
    const PortraitMattingBackgroundPreset& preset = pmBackgroundPresetAt(entry.index);
    EXPECT_EQ(preset.name, QString::fromUtf8(entry.name));
    const bridge::MattingBackground values = pmBackgroundApiParams(preset);
    EXPECT_EQ(first(values), entry.color);
    EXPECT_EQ(second(values), entry.endColor);
    EXPECT_EQ(values.gradient_linear_angle, entry.angle);
    EXPECT_EQ(values.gradient_center_x, entry.centerX);
    EXPECT_EQ(values.gradient_center_y, entry.centerY);
    EXPECT_EQ(values.gradient_radius, entry.radius);
  }
}

TEST(PmBackgroundPresets, ThirtyTwoPresetsAndIndicesClampedIntoThem) {
  const auto& presets = portraitMattingBackgroundPresets();
  ASSERT_EQ(presets.size(), 32u);
  EXPECT_EQ(&pmBackgroundPresetAt(40), &presets[31]);
  EXPECT_EQ(&pmBackgroundPresetAt(-3), &presets[0]);
  EXPECT_EQ(presets[31].name, QStringLiteral("紫罗兰"));
  // Only the transparent entry is transparent; the screen's radial centre is the engine's in alignment form.
  for (std::size_t i = 1; i < presets.size(); ++i) EXPECT_FALSE(presets[i].transparent) << i;
  ASSERT_TRUE(presets[7].gradient.has_value());
  EXPECT_NEAR(presets[7].gradient->center.y(), 0.14, 1e-9);
  EXPECT_EQ(presets[21].gradient->stops.back(), QColor(QStringLiteral("#93915C")));
}

}  // namespace
