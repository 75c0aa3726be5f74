// The crop model's maths: the working rectangle, angle, turns and mirrors of the crop tool, the fit of a
// straightened photo, aspect presets and typed pixel sizes. Pure functions on values.
#pragma once

#include <QString>
#include <array>
#include <optional>

#include "app_export.h"

struct PrCropValues {
  double left = 0;
  double top = 0;
  double right = 1;
  double bottom = 1;
  double angle = 0;
  bool flipH = false;
  bool flipV = false;
  int rotation90 = 0;

  bool operator==(const PrCropValues&) const = default;
};

struct PrPixelSize {
  long long width = 0;
  long long height = 0;
};

enum class PrCropAspectPreset {
  Original,
  Free,
  Ratio1x1,
  Ratio4x3,
  Ratio3x4,
  Ratio2x3,
  Ratio3x2,
  Ratio16x9,
  Ratio9x16,
  Ratio5x4,
  Ratio4x5,
};
inline constexpr int kPrCropAspectPresetCount = 11;

APP_EXPORT QString prCropAspectLabel(PrCropAspectPreset preset);
// Width over height of a ratio preset; none for original and free.
APP_EXPORT std::optional<double> prCropAspectRatio(PrCropAspectPreset preset);

// The photo's size after its quarter turns.
APP_EXPORT PrPixelSize prEffectiveSize(int imageWidth, int imageHeight, int rotation90);
// The rectangle's size in pixels of the turned photo, halves rounded away from zero.
APP_EXPORT PrPixelSize prCropPixelSize(const PrCropValues& crop, PrPixelSize effective);
APP_EXPORT bool prIsCropRectModified(const PrCropValues& crop);
APP_EXPORT bool prIsTransformModified(const PrCropValues& crop);
// The ratio typed sizes keep: the preset's, else the current pixel ratio; none while unlocked.
APP_EXPORT std::optional<double> prLockedRatio(bool locked, PrCropAspectPreset preset, PrPixelSize current);

// Scale of the largest centred rectangle of the photo's proportions inside the photo rotated by `angle`.
APP_EXPORT double prFitScaleForAngle(double angle, PrPixelSize effective);
// The rectangle fitted to the angle: angle 0 is the whole photo; an unknown size changes nothing.
APP_EXPORT PrCropValues prAutoFitForAngle(PrCropValues crop, PrPixelSize effective);
// The largest rectangle of the ratio, centred on the current one and pushed inside the photo.
APP_EXPORT PrCropValues prApplyCropRatio(PrCropValues crop, double ratio, PrPixelSize effective);
// A whole number of pixels typed into a size input; none for empty, non-numeric, too large or below 1.
APP_EXPORT std::optional<long long> prParsePixelSize(const QString& text);
// A typed width (height): the left (top) edge stays; with a ratio the partner edge follows the request.
APP_EXPORT PrCropValues prApplyTypedWidth(PrCropValues crop, long long width, std::optional<double> ratio,
                                          PrPixelSize effective);
APP_EXPORT PrCropValues prApplyTypedHeight(PrCropValues crop, long long height, std::optional<double> ratio,
                                           PrPixelSize effective);
// A quarter turn (clockwise by +1, counter-clockwise by -1) resets the rectangle and keeps the angle.
APP_EXPORT PrCropValues prTurnQuarter(PrCropValues crop, int direction);
// The angle as shown with two decimals and read back.
APP_EXPORT double prRoundAngle(double angle);
