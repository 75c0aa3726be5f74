/*
 * Reads the kernel's memory report and picks one figure out of its text; parsing is apart from
 * reading, so it works on any given text.
 */
#include "utils/available_memory.h"

#include <QFile>
#include <QRegularExpression>

std::optional<qint64> memAvailableFromMeminfo(const QString& meminfoText) {
  // Multiline mode lets ^ match at the start of a line inside the text.
  static const QRegularExpression line(QStringLiteral("^MemAvailable:\\s+(\\d+)\\s+kB"),
                                       QRegularExpression::MultilineOption);
  const QRegularExpressionMatch match = line.match(meminfoText);
  if (!match.hasMatch()) return std::nullopt;
  bool ok = false;
  const qint64 kib = match.captured(1).toLongLong(&ok);
  // A figure of 2048 kB gives 2097152 bytes; one too large for qint64 gives none.
  return ok ? std::optional(kib * 1024) : std::nullopt;
}

std::optional<qint64> availableMemoryBytes() {
  QFile meminfo(QStringLiteral("/proc/meminfo"));
  if (!meminfo.open(QIODevice::ReadOnly)) return std::nullopt;
  return memAvailableFromMeminfo(QString::fromLatin1(meminfo.readAll()));
}
