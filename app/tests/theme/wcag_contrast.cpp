#include "wcag_contrast.h"

#include <algorithm>
#include <cmath>

namespace theme_test {
namespace {

// sRGB component (0 to 1) to linear light; 0.04045 is the sRGB standard's threshold (WCAG 2.x once
// printed 0.03928: no 8-bit value lies between the two).
double linearComponent(double value) {
  return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

}  // namespace

double relativeLuminance(const QColor& colour) {
  const QColor rgb = colour.toRgb();
  return 0.2126 * linearComponent(rgb.redF()) + 0.7152 * linearComponent(rgb.greenF()) +
         0.0722 * linearComponent(rgb.blueF());
}

double contrastRatio(const QColor& first, const QColor& second) {
  const double one = relativeLuminance(first);
  const double other = relativeLuminance(second);
  return (std::max(one, other) + 0.05) / (std::min(one, other) + 0.05);
}

QColor blendedOver(const QColor& colour, const QColor& under) {
  const double alpha = colour.alphaF();
  const auto mix = [alpha](double top, double bottom) { return top * alpha + bottom * (1 - alpha); };
  return QColor::fromRgbF(static_cast<float>(mix(colour.redF(), under.redF())),
                          static_cast<float>(mix(colour.greenF(), under.greenF())),
                          static_cast<float>(mix(colour.blueF(), under.blueF())));
}

}  // namespace theme_test
