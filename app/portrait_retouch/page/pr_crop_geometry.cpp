/*
 * Does the arithmetic for a crop rectangle whose edges are fractions from 0 to 1 of the image,
 * measured after its quarter turns. Callers first get the turned size from prEffectiveSize and
 * pass it to the functions that need pixels. Crops are taken by value and returned changed, so the
 * caller's copy stays as it was and no state is kept. Aspect ratios are pixel width over height
 * and must be converted with the image size before they apply to fractions.
 */
#include "portrait_retouch/page/pr_crop_geometry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <string>

namespace {

double clampTo(double v, double low, double high) { return std::min(std::max(v, low), high); }

// Resets the four edges only; angle, mirrors and quarter turns are kept.
PrCropValues wholeRect(PrCropValues crop) {
  crop.left = 0;
  crop.top = 0;
  crop.right = 1;
  crop.bottom = 1;
  return crop;
}

struct PresetInfo {
  const char* label;
  double ratio;  // 0: none
};
// Indexed by the enum's numeric value, so the order must match PrCropAspectPreset. A missing entry
// would still compile and leave a null label.
constexpr std::array<PresetInfo, kPrCropAspectPresetCount> kPresets{{
    {"原始尺寸", 0},
    {"自由", 0},
    {"1:1", 1.0},
    {"4:3", 4.0 / 3.0},
    {"3:4", 0.75},
    {"2:3", 2.0 / 3.0},
    {"3:2", 1.5},
    {"16:9", 16.0 / 9.0},
    {"9:16", 0.5625},
    {"5:4", 1.25},
    {"4:5", 0.8},
}};

const PresetInfo& presetInfo(PrCropAspectPreset preset) { return kPresets[static_cast<std::size_t>(preset)]; }

}  // namespace

QString prCropAspectLabel(PrCropAspectPreset preset) { return QString::fromUtf8(presetInfo(preset).label); }

// The first two presets store 0 and therefore give no fixed ratio.
std::optional<double> prCropAspectRatio(PrCropAspectPreset preset) {
  const double ratio = presetInfo(preset).ratio;
  if (ratio <= 0) return std::nullopt;
  return ratio;
}

PrPixelSize prEffectiveSize(int imageWidth, int imageHeight, int rotation90) {
  // An odd number of quarter turns swaps the sides: 4000 by 3000 becomes 3000 by 4000.
  if (rotation90 % 2 == 0) return {imageWidth, imageHeight};
  return {imageHeight, imageWidth};
}

PrPixelSize prCropPixelSize(const PrCropValues& crop, PrPixelSize effective) {
  return {std::llround((crop.right - crop.left) * static_cast<double>(effective.width)),
          std::llround((crop.bottom - crop.top) * static_cast<double>(effective.height))};
}

bool prIsCropRectModified(const PrCropValues& crop) {
  // Exact comparison works here because a reset writes exactly 0 and 1.
  return crop.left != 0 || crop.top != 0 || crop.right != 1 || crop.bottom != 1;
}

bool prIsTransformModified(const PrCropValues& crop) {
  return crop.angle != 0 || crop.flipH || crop.flipV || crop.rotation90 != 0;
}

// A preset with its own ratio wins. Otherwise the lock holds the current shape, so 3000 by 2000
// gives 1.5, and an empty size gives no ratio.
std::optional<double> prLockedRatio(bool locked, PrCropAspectPreset preset, PrPixelSize current) {
  if (!locked) return std::nullopt;
  if (auto ratio = prCropAspectRatio(preset)) return ratio;
  if (current.width > 0 && current.height > 0) {
    return static_cast<double>(current.width) / static_cast<double>(current.height);
  }
  return std::nullopt;
}

// Finds the largest centred copy of the frame that still fits inside it when tilted, by comparing
// the tilted copy's bounding box with both sides. For 4000 by 3000 at 45 degrees the limits are
// about 0.81 and 0.61, so 0.61 is used. Both sides must be above 0, which prAutoFitForAngle checks
// beforehand.
double prFitScaleForAngle(double angle, PrPixelSize effective) {
  const double w = static_cast<double>(effective.width);
  const double h = static_cast<double>(effective.height);
  double m = std::fmod(std::abs(angle), 180.0);
  // Folds the angle into 0 to 90, where sine and cosine are not negative; 135 is treated as 45.
  if (m > 90) m = 180 - m;
  const double t = m * std::numbers::pi / 180;
  const double k = std::min(w / (w * std::cos(t) + h * std::sin(t)), h / (w * std::sin(t) + h * std::cos(t)));
  return clampTo(k, 0, 1);
}

PrCropValues prAutoFitForAngle(PrCropValues crop, PrPixelSize effective) {
  // Tested before the size, so returning to 0 degrees restores the full frame even when the size
  // is unknown.
  if (crop.angle == 0) return wholeRect(crop);
  if (effective.width <= 0 || effective.height <= 0) return crop;
  const double k = prFitScaleForAngle(crop.angle, effective);
  crop.left = crop.top = (1 - k) / 2;
  crop.right = crop.bottom = (1 + k) / 2;
  return crop;
}

// Takes the largest rectangle of the given ratio, whatever the crop's previous size. On 4000 by
// 3000, a ratio of 1 gives width 0.75 and height 1.
PrCropValues prApplyCropRatio(PrCropValues crop, double ratio, PrPixelSize effective) {
  const double w0 = static_cast<double>(effective.width);
  const double h0 = static_cast<double>(effective.height);
  if (w0 <= 0 || h0 <= 0 || ratio <= 0) return crop;
  double w = 1;
  double h = 1;
  if (ratio > w0 / h0) {
    h = w0 / ratio / h0;
  } else {
    w = h0 * ratio / w0;
  }
  // Keeps the old centre where possible and otherwise slides the rectangle inside without
  // shrinking it: width 0.75 centred on 0.9 would start at 0.525, so it moves to 0.25.
  double left = std::max((crop.left + crop.right) / 2 - w / 2, 0.0);
  double top = std::max((crop.top + crop.bottom) / 2 - h / 2, 0.0);
  if (left + w > 1) left = 1 - w;
  if (top + h > 1) top = 1 - h;
  crop.left = clampTo(left, 0, 1);
  crop.top = clampTo(top, 0, 1);
  crop.right = clampTo(crop.left + w, 0, 1);
  crop.bottom = clampTo(crop.top + h, 0, 1);
  return crop;
}

std::optional<long long> prParsePixelSize(const QString& text) {
  const std::string digits = text.trimmed().toStdString();
  long long value = 0;
  const char* end = digits.data() + digits.size();
  const auto [at, error] = std::from_chars(digits.data(), end, value);
  // The whole text must be one number of at least 1, so "12px", "+5", "0", an empty string and an
  // overflowing value are all rejected.
  if (digits.empty() || error != std::errc() || at != end || value < 1) return std::nullopt;
  return value;
}

// The left and top edges stay put and the right edge stops at 1. With left at 0.5 on a 4000 pixel
// image, typing 3000 reaches the edge and leaves 2000.
PrCropValues prApplyTypedWidth(PrCropValues crop, long long width, std::optional<double> ratio,
                               PrPixelSize effective) {
  if (effective.width <= 0 || effective.height <= 0) return crop;
  const double w = clampTo(static_cast<double>(width), 1, static_cast<double>(effective.width));
  crop.right = clampTo(crop.left + w / static_cast<double>(effective.width), 0, 1);
  if (ratio) crop.bottom = clampTo(crop.top + (w / *ratio) / static_cast<double>(effective.height), 0, 1);
  return crop;
}

PrCropValues prApplyTypedHeight(PrCropValues crop, long long height, std::optional<double> ratio,
                                PrPixelSize effective) {
  if (effective.width <= 0 || effective.height <= 0) return crop;
  const double h = clampTo(static_cast<double>(height), 1, static_cast<double>(effective.height));
  crop.bottom = clampTo(crop.top + h / static_cast<double>(effective.height), 0, 1);
  if (ratio) crop.right = clampTo(crop.left + h * *ratio / static_cast<double>(effective.width), 0, 1);
  return crop;
}

PrCropValues prTurnQuarter(PrCropValues crop, int direction) {
  // Adding 3 is one step back modulo 4, so 0 turns into 3 without going negative; the extra +4
  // covers a negative stored value. A direction of 0 counts as forward.
  crop.rotation90 = ((crop.rotation90 + (direction >= 0 ? 1 : 3)) % 4 + 4) % 4;
  // The old fractions referred to the sides before the swap, so the rectangle starts again from
  // the full frame.
  return wholeRect(crop);
}

// Rounds by way of text, giving the double nearest to the two-decimal number: 12.346 becomes
// 12.35. Both conversions use a point as the separator in any locale.
double prRoundAngle(double angle) { return QString::number(angle, 'f', 2).toDouble(); }
