#include "face_cluster/data/fc_scene_names.h"

namespace {

constexpr char16_t kDigits[] = u"零一二三四五六七八九";

QString digit(std::int64_t d) { return QString(QChar(kDigits[d])); }

}  // namespace

QString fcChineseNumeral(std::int64_t n) {
  if (n <= 0) return digit(0);
  if (n >= 100) return QString::number(n);
  const std::int64_t tens = n / 10;
  const std::int64_t units = n % 10;
  QString text;
  if (tens > 1) text += digit(tens);
  if (tens > 0) text += QStringLiteral("十");
  if (units > 0) text += digit(units);
  return text;
}

QString fcSceneDefaultName(std::int64_t n) { return QStringLiteral("场景") + fcChineseNumeral(n); }
