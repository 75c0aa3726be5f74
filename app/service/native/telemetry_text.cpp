/*
 * Cuts by UTF-16 code units, so a result may be one short of the limit.
 */
#include "service/native/telemetry_text.h"

QString truncateForTelemetry(const QString& text, qsizetype limit) {
  if (text.size() <= limit) return text;
  QString cut = text.left(limit);
  if (!cut.isEmpty() && cut.back().isHighSurrogate()) cut.chop(1);
  return cut;
}
