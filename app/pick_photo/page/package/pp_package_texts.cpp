/*
 * Writes cents as a yuan price and breaks a name by measured width, character by character, so the
 * first line may end inside a word.
 */
#include "pick_photo/page/package/pp_package_texts.h"

#include "pick_photo/service/pp_pick_quota.h"

QString ppYuanText(std::int64_t cents) { return u'¥' + ppPickFormatYuanFromCents(cents); }

QString ppTwoLineText(const QString& text, const QFontMetrics& metrics, int width) {
  qsizetype fits = 0;
  while (fits < text.size() && metrics.horizontalAdvance(text.left(fits + 1)) <= width) ++fits;
  if (fits >= text.size()) return text;
  return text.left(fits) + u'\n' + metrics.elidedText(text.mid(fits), Qt::ElideRight, width);
}
