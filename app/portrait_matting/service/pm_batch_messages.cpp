// The batch outcome texts and the out-of-memory test of PortraitMattingService.
#include <QRegularExpression>

#include "portrait_matting/service/portrait_matting_service.h"

QString PortraitMattingService::buildBatchInfoBarMessage(int outOfMemory, int otherFailures, int successes) {
  if (outOfMemory + otherFailures == 0) return QStringLiteral("成功处理 %1 张图片").arg(successes);
  return QStringLiteral("成功 %1 张，").arg(successes) + buildBatchFailureSummary(outOfMemory, otherFailures);
}

QString PortraitMattingService::buildBatchFailureSummary(int outOfMemory, int otherFailures) {
  if (outOfMemory > 0 && otherFailures == 0) return QStringLiteral("%1 张抠图失败：可用内存不足").arg(outOfMemory);
  if (outOfMemory == 0) return QStringLiteral("%1 张抠图失败").arg(otherFailures);
  return QStringLiteral("%1 张抠图失败（%2 张内存不足）").arg(outOfMemory + otherFailures).arg(outOfMemory);
}

bool PortraitMattingService::isInsufficientMemoryError(const QString& error) {
  if (error.contains(QStringLiteral("PORTRAIT_MATTING_INSUFFICIENT_MEMORY"))) return true;
  const QString lower = error.toLower();
  if (lower.contains(QStringLiteral("memory allocation")) || lower.contains(QStringLiteral("out of memory"))) {
    return true;
  }
  // Only the word: "room", "zoom" or a folder called "Bedroom" in a path say nothing about memory.
  static const QRegularExpression oomWord(QStringLiteral("(?<![\\p{L}\\p{N}])oom(?![\\p{L}\\p{N}])"));
  return oomWord.match(lower).hasMatch();
}
