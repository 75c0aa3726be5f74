// Contrast of two colours as WCAG 2.x defines it, to check that a text is readable on what lies behind it.
#pragma once

#include <QColor>

namespace theme_test {

// Relative luminance of the colour's sRGB value, 0 for black to 1 for white; its alpha is not looked at.
double relativeLuminance(const QColor& colour);
// (L1 + 0.05) / (L2 + 0.05), L1 the lighter: 1 for equal colours, 21 for black and white, either order.
double contrastRatio(const QColor& first, const QColor& second);
// `colour` painted with its own alpha over the opaque `under`.
QColor blendedOver(const QColor& colour, const QColor& under);

}  // namespace theme_test
