/*
 * Turns raw EXIF rationals and date strings into display text. A lens specification is split into
 * two pairs, each rational is checked and divided, and the rounded ends are joined into a range;
 * dates go through one anchored pattern.
 */
#include "photo_tools/data/exif_measure_text.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// A zero numerator still counts as known and gives 0; a zero denominator or a negative part gives
// none.
std::optional<double> valueOf(const PtExifRational& rational) {
  if (rational.denominator == 0 || rational.numerator < 0 || rational.denominator < 0) return std::nullopt;
  return static_cast<double>(rational.numerator) / static_cast<double>(rational.denominator);
}

// To a tenth, without trailing zeros: 55, 1.8, 17.5.
QString tenths(double value) {
  const QString text = QString::number(std::round(value * 10) / 10, 'f', 1);
  return text.endsWith(QStringLiteral(".0")) ? text.chopped(2) : text;
}

// "a-b" or "a" when both ends read the same; none when neither is known, the known one alone otherwise.
std::optional<QString> rangeText(const PtExifRational& low, const PtExifRational& high) {
  const std::optional<double> from = valueOf(low);
  const std::optional<double> to = valueOf(high);
  if (!from && !to) return std::nullopt;
  // The rounded texts are compared, not the numbers, so 35/10 and 351/100 both read "3.5" and
  // appear once.
  if (!from || !to || tenths(*from) == tenths(*to)) return tenths(from ? *from : *to);
  return tenths(*from) + QLatin1Char('-') + tenths(*to);
}

}  // namespace

std::optional<QString> ptExifLensText(const std::array<PtExifRational, 4>& specification) {
  const std::optional<QString> focal = rangeText(specification[0], specification[1]);
  const std::optional<QString> aperture = rangeText(specification[2], specification[3]);
  if (!focal && !aperture) return std::nullopt;
  QStringList parts;
  if (focal) parts << *focal + QStringLiteral(" mm");
  if (aperture) parts << QStringLiteral("f/") + *aperture;
  return parts.join(QLatin1Char(' '));
}

QString ptExifDateText(const QString& text) {
  // The lookahead demands the end or a space after the day without consuming it, so a following
  // time keeps its colons.
  static const QRegularExpression exifDate(QStringLiteral("^(\\d{4}):(\\d{2}):(\\d{2})(?=$|\\s)"));
  QString shown = text;
  return shown.replace(exifDate, QStringLiteral("\\1-\\2-\\3"));
}
