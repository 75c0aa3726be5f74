// The "transform" attribute of SVG templates as a QTransform. Templates are affine, so QTransform carries
// the 4 x 4 matrices of the template reader exactly.
#pragma once

#include <QString>
#include <QTransform>

#include "app_export.h"

// x' = a·x + c·y + e, y' = b·x + d·y + f.
APP_EXPORT QTransform jigsawAffine(double a, double b, double c, double d, double e, double f);
// Every function "name(args)" in the order written, so a point meets the last one first. Unknown names
// and a matrix with fewer than six numbers add nothing; a piece that is not a number counts as 0.
APP_EXPORT QTransform parseSvgTransform(const QString& text);
// Pieces split at runs of blanks and commas, empty pieces dropped.
APP_EXPORT QStringList splitSvgNumberList(const QString& text);
// A piece read as a finite real; 0 when it is not one.
APP_EXPORT double svgNumberOrZero(const QString& piece);
