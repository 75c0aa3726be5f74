#include "service/ai_image/ai_inpaint_logger.h"

#include <QDebug>
#include <QStringList>

namespace {

const QString kAiInpaintLogTag = QStringLiteral("[AI重绘]");

}  // namespace

namespace AiInpaintLog {

QString stepLine(const QString& step, const QString& detail, std::optional<qint64> elapsedMs) {
  QString line = kAiInpaintLogTag + QStringLiteral(" [") + step + u']';
  if (detail.isEmpty() && !elapsedMs) return line;
  QStringList parts;
  if (!detail.isEmpty()) parts.append(detail);
  if (elapsedMs) parts.append(QString::number(*elapsedMs) + QStringLiteral("ms"));
  return line + u' ' + parts.join(QStringLiteral(" | "));
}

void info(const QString& message) { qDebug().noquote() << kAiInpaintLogTag + u' ' + message; }

void step(const QString& step, const QString& detail, std::optional<qint64> elapsedMs) {
  qDebug().noquote() << stepLine(step, detail, elapsedMs);
}

void error(const QString& step, const QString& error, const QString& stackTrace) {
  qDebug().noquote() << kAiInpaintLogTag + QStringLiteral(" [") + step + QStringLiteral("] 失败: ") + error;
  qDebug().noquote() << kAiInpaintLogTag + u' ' + stackTrace;
}

QString sizeOf(qint64 bytes) {
  if (bytes < 1024) return QString::number(bytes) + QStringLiteral("B");
  if (bytes <= 1048575) return QString::number(static_cast<double>(bytes) / 1024.0, 'f', 1) + QStringLiteral("KB");
  return QString::number(static_cast<double>(bytes) / 1048576.0, 'f', 2) + QStringLiteral("MB");
}

QString rectLabel(double x, double y, double width, double height) {
  const auto whole = [](double v) { return QString::number(v, 'f', 0); };
  return u'(' + whole(x) + u',' + whole(y) + QStringLiteral(") ") + whole(width) + QStringLiteral("×") + whole(height);
}

}  // namespace AiInpaintLog
