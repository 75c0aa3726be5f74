// The settings of an expression edit: fourteen values in a fixed order (also their order on the engine
// bridge), their slider table, and their stored JSON form.
#pragma once

#include <QString>
#include <QVariantMap>

#include <array>
#include <cstddef>
#include <expected>
#include <vector>

#include "app_export.h"

inline constexpr std::size_t kOgpExpressionControlCount = 14;
inline constexpr std::size_t kOgpExpressionCropFactorIndex = 13;

struct APP_EXPORT OgpExpressionControls {
  // rotate_pitch, rotate_yaw, rotate_roll, blink, eyebrow, wink_left, wink_right, pupil_x, pupil_y, aaa, eee,
  // woo, smile, crop_factor.
  std::array<double, kOgpExpressionControlCount> values{};

  bool operator==(const OgpExpressionControls&) const = default;
};

APP_EXPORT std::size_t qHash(const OgpExpressionControls& controls, std::size_t seed = 0);

struct APP_EXPORT OgpExpressionSliderDef {
  QString key;
  QString label;
  double min = 0;
  double max = 0;
  double step = 0;
  QString hint;
  double defaultValue = 0;
};

struct APP_EXPORT OgpExpressionSliderGroup {
  QString title;  // empty for the first group
  std::vector<OgpExpressionSliderDef> sliders;
};

// Seven groups, the replace range first.
APP_EXPORT std::vector<OgpExpressionSliderGroup> ogpExpressionSliderGroups();
// The fourteen sliders of the groups, in their order.
APP_EXPORT std::vector<OgpExpressionSliderDef> kOgpExpressionEditSliders();

// Thirteen zeros and the default crop scale.
APP_EXPORT OgpExpressionControls defaultOgpExpressionControls();
// The fourteen keys in table order.
APP_EXPORT QVariantMap ogpExpressionControlsToJson(const OgpExpressionControls& controls);
// Missing keys read 0 (crop_factor the default scale; wink_right falls back to the older "wink"); a value that
// is not a number is an error, for which callers use the defaults.
APP_EXPORT std::expected<OgpExpressionControls, QString> ogpExpressionControlsFromJson(const QVariantMap& map);
// 0 for a key outside the table.
APP_EXPORT double readExpressionControlValue(const OgpExpressionControls& controls, const QString& key);
// A copy with the key's value replaced (crop_factor clamped); an unchanged copy for a key outside the table.
APP_EXPORT OgpExpressionControls writeExpressionControlValue(const OgpExpressionControls& controls, const QString& key,
                                                             double value);
// Whether any value differs by more than 1e-6.
APP_EXPORT bool ogpExpressionControlsDirty(const OgpExpressionControls& a, const OgpExpressionControls& b);
// Whether any value but the crop scale moved from its default: only those need the engine's preview.
APP_EXPORT bool ogpExpressionControlsNeedOnnxPreview(const OgpExpressionControls& controls);
