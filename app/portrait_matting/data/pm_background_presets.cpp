/*
 * Builds the fixed background table once and turns an entry of it into the numbers the engine
 * takes. A gradient entry is described twice, as a screen gradient in alignment coordinates for
 * painting and as separate engine fields: a second colour plus an angle, or a centre and radius.
 * Callers pick an entry by position through the clamped lookup and pass it to the conversion,
 * which reads the engine fields and leaves the screen gradient's contents alone. The table is
 * const after it is built, so references into it stay valid while the program runs.
 */
#include "portrait_matting/data/pm_background_presets.h"

#include <algorithm>

namespace {

using Preset = PortraitMattingBackgroundPreset;

QColor hex(const char* rgb) { return QColor(QString::fromLatin1(rgb)); }

// Leaves the gradient, the end colour and the angle empty; pmBackgroundApiParams relies on that to
// send a single colour.
Preset solid(const char* name, const char* rgb) {
  return Preset{.name = QString::fromUtf8(name), .color = hex(rgb)};
}

// Engine: `first`, `second` at the angle. Screen: the stops along the angle's direction (90 runs left to right,
// 180 top to bottom).
Preset linear(const char* name, double angle, QList<const char*> stops) {
  // Exactly 90 selects left to right and every other value top to bottom, while the angle itself
  // goes to the engine unchanged. A further direction in the table needs its own begin and end
  // here.
  const bool horizontal = angle == 90;
  PmScreenGradient gradient{.kind = PmScreenGradient::Kind::Linear,
                            .begin = horizontal ? QPointF(-1, 0) : QPointF(0, -1),
                            .end = horizontal ? QPointF(1, 0) : QPointF(0, 1)};
  // The screen gets every stop, the engine fields below just the first two, so a list needs at
  // least two. With #7E0000, #880000, #7E0000 the screen runs out to the second colour and back,
  // and the engine receives #7E0000 and #880000.
  for (const char* stop : stops) gradient.stops.append(hex(stop));
  return Preset{.name = QString::fromUtf8(name),
                .color = hex(stops[0]),
                .gradient = gradient,
                .endColor = hex(stops[1]),
                .gradientLinearAngle = angle};
}

// The screen centre is the engine's in alignment form: x 0.5 is 0, y_screen = 2 y_engine - 1.
Preset radial(const char* name, const char* first, const char* second, double centerY, double radius) {
  // For example, an engine centre of 0.57 becomes 2 * 0.57 - 1 = 0.14, just below the middle, and
  // 0.28 becomes -0.44, above it. The radius is the same number in both forms.
  const PmScreenGradient gradient{.kind = PmScreenGradient::Kind::Radial,
                                  .center = QPointF(0, 2 * centerY - 1),
                                  .radius = radius,
                                  .stops = {hex(first), hex(second)}};
  return Preset{.name = QString::fromUtf8(name),
                .color = hex(first),
                .gradient = gradient,
                .endColor = hex(second),
                .gradientCenterX = 0.5,
                .gradientCenterY = centerY,
                .gradientRadius = radius};
}

// An entry is found by its position, so inserting, removing or reordering one makes later indexes
// mean other backgrounds. Index 0 is the transparent entry.
std::vector<Preset> buildPresets() {
  return {
      Preset{.name = QStringLiteral("透明"), .transparent = true},
      linear("登记红", 90, {"#7E0000", "#880000", "#7E0000"}),
      solid("司法蓝", "#1C8FE4"),
      solid("白色", "#FFFFFF"),
      solid("正红", "#D50000"),
      solid("经典蓝", "#00A5C3"),
      solid("经典红", "#A70000"),
      radial("渐变蓝", "#6CB3DB", "#0069B0", 0.57, 0.77),
      solid("浅色蓝", "#67D1FF"),
      radial("豆沙红", "#923D4C", "#7E2335", 0.65, 0.73),
      solid("石榴红", "#FF0000"),
      solid("毕业蓝", "#36C7FF"),
      radial("深蓝", "#0078C1", "#005EA9", 0.44, 0.91),
      linear("蓝白渐变", 180, {"#009BCC", "#C6E5F2"}),
      solid("高级灰", "#505050"),
      solid("简灰", "#CED0D1"),
      solid("奶茶", "#CDAD8C"),
      solid("果绿", "#77A18E"),
      solid("鹅黄色", "#F0D553"),
      radial("粉蓝色", "#C3E3EA", "#91CAD9", 0.28, 0.99),
      linear("粉色", 90, {"#FFBCD1", "#FFC8D9", "#FFBCD1"}),
      linear("橄榄绿", 90, {"#918F58", "#9F9D6E", "#93915C"}),
      linear("蜜瓜橙", 90, {"#D18B5A", "#D79961", "#D18A5A"}),
      linear("浅灰色", 90, {"#909090", "#A4A4A4", "#909090"}),
      linear("浅紫色", 90, {"#CEB4E8", "#D7C1ED", "#CEB4E9"}),
      linear("深灰色", 90, {"#69656B", "#767176", "#69656A"}),
      solid("水蓝色", "#B8E9F5"),
      linear("松绿色", 90, {"#005140", "#006653", "#005140"}),
      linear("桃粉色", 90, {"#FDD4DE", "#FFE0E5", "#FED4DE"}),
      radial("午夜黑", "#2D2D2F", "#000000", 0.83, 1.0),
      radial("香槟色", "#B29A91", "#9F8175", 0.21, 0.99),
      linear("紫罗兰", 90, {"#6873CA", "#7681D4", "#6773CA"}),
  };
}

}  // namespace

// The clamp comes before the cast because converting a double outside the target's range is
// undefined. 0.5 gives 127.5 and so 128; 1.2 gives 306 and so 255. With NaN, std::max keeps its
// first argument, 0.0, so the result is 0.
std::uint8_t to255(double fraction) {
  return static_cast<std::uint8_t>(std::min(255.0, std::max(0.0, std::round(fraction * 255))));
}

const std::vector<PortraitMattingBackgroundPreset>& portraitMattingBackgroundPresets() {
  static const std::vector<PortraitMattingBackgroundPreset> presets = buildPresets();
  return presets;
}

const PortraitMattingBackgroundPreset& pmBackgroundPresetAt(std::int64_t index) {
  const std::vector<PortraitMattingBackgroundPreset>& presets = portraitMattingBackgroundPresets();
  const auto last = static_cast<std::int64_t>(presets.size()) - 1;
  // With 32 entries, -3 gives entry 0 and 40 gives entry 31. The table must not become empty: last
  // would be -1 and the cast would turn it into a huge index.
  return presets[static_cast<std::size_t>(std::min(last, std::max<std::int64_t>(0, index)))];
}

bridge::MattingBackground pmBackgroundApiParams(const PortraitMattingBackgroundPreset& preset) {
  bridge::MattingBackground values;
  if (!preset.transparent && preset.color) {
    values.r = to255(preset.color->redF());
    values.g = to255(preset.color->greenF());
    values.b = to255(preset.color->blueF());
  }
  // The second colour needs all three parts, so solid and transparent presets leave r2, g2 and b2
  // as the record was constructed.
  if (preset.gradient && preset.endColor && preset.color) {
    values.r2 = to255(preset.endColor->redF());
    values.g2 = to255(preset.endColor->greenF());
    values.b2 = to255(preset.endColor->blueF());
  }
  const auto real = [](std::optional<double> value) -> std::optional<float> {
    if (!value) return std::nullopt;
    return static_cast<float>(*value);
  };
  // The angle decides between the two gradient forms, so a linear preset never carries a centre or
  // radius. Solid and transparent presets also take the else branch, where their empty optionals
  // stay empty.
  if (preset.gradientLinearAngle) {
    values.gradient_linear_angle = real(preset.gradientLinearAngle);
  } else {
    values.gradient_center_x = real(preset.gradientCenterX);
    values.gradient_center_y = real(preset.gradientCenterY);
    values.gradient_radius = real(preset.gradientRadius);
  }
  return values;
}
