/*
 * Turns the text of a "transform" attribute into one QTransform, and supplies the number splitting
 * and reading that the template parser also uses. parseSvgTransform picks out each function, has
 * functionMatrix build its matrix and multiplies that into the result. Nothing here reports an
 * error: what can't be read becomes 0 or the identity.
 */
#include "jigsaw/data/svg_transform.h"

#include <QList>
#include <QRegularExpression>

#include <cmath>
#include <numbers>

namespace {

double degrees(double value) { return value * std::numbers::pi / 180.0; }

// Expects the name in lower case, as parseSvgTransform passes it, hence "skewx". Missing arguments
// fall back to the values given to at().
QTransform functionMatrix(const QString& name, const QList<double>& n) {
  const auto at = [&n](qsizetype i, double fallback) { return i < n.size() ? n[i] : fallback; };
  if (name == QLatin1String("translate")) return QTransform::fromTranslate(at(0, 0), at(1, 0));
  // A single factor serves both axes: scale(2) doubles x and y.
  if (name == QLatin1String("scale")) return QTransform::fromScale(at(0, 1), at(1, at(0, 1)));
  if (name == QLatin1String("rotate")) {
    const double angle = degrees(at(0, 0));
    const QTransform rotation(std::cos(angle), std::sin(angle), -std::sin(angle), std::cos(angle), 0, 0);
    // A centre needs both coordinates; with fewer than three numbers the turn is about the origin.
    if (n.size() < 3) return rotation;
    // Qt composes left to right: move the centre to the origin, turn, move back.
    return QTransform::fromTranslate(-n[1], -n[2]) * rotation * QTransform::fromTranslate(n[1], n[2]);
  }
  if (name == QLatin1String("skewx")) return jigsawAffine(1, 0, std::tan(degrees(at(0, 0))), 1, 0, 0);
  if (name == QLatin1String("skewy")) return jigsawAffine(1, std::tan(degrees(at(0, 0))), 0, 1, 0, 0);
  if (name == QLatin1String("matrix") && n.size() >= 6) return jigsawAffine(n[0], n[1], n[2], n[3], n[4], n[5]);
  return {};
}

}  // namespace

QTransform jigsawAffine(double a, double b, double c, double d, double e, double f) {
  return QTransform(a, b, c, d, e, f);
}

QStringList splitSvgNumberList(const QString& text) {
  static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
  return text.split(separators, Qt::SkipEmptyParts);
}

double svgNumberOrZero(const QString& piece) {
  bool ok = false;
  const double value = piece.toDouble(&ok);
  return ok && std::isfinite(value) ? value : 0.0;
}

QTransform parseSvgTransform(const QString& text) {
  static const QRegularExpression function(QStringLiteral("(\\w+)\\s*\\(([^)]*)\\)"));
  // For "translate(10,0) scale(2)" the point (1, 0) is first doubled to (2, 0) and then moved to
  // (12, 0).
  QTransform result;
  for (auto it = function.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    QList<double> numbers;
    for (const QString& piece : splitSvgNumberList(match.captured(2))) numbers.append(svgNumberOrZero(piece));
    // The function written later acts first: in Qt's left-to-right order it comes before the running result.
    result = functionMatrix(match.captured(1).toLower(), numbers) * result;
  }
  return result;
}
