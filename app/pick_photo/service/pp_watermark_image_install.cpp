/*
 * Checks the chosen file's size and content in memory, then installs those same bytes through a
 * temporary file. Each failure returns at once with its message, and the folder is not created
 * until the checks have passed.
 */
#include "pick_photo/service/pp_watermark_image_install.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>

namespace {

bool decodesAsPng(const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  QImageReader reader(&buffer, "png");
  // With detection by content off, only the PNG decoder is tried, so a JPEG renamed to .png is
  // refused.
  reader.setDecideFormatFromContent(false);
  return !reader.read().isNull();
}

}  // namespace

std::expected<QString, QString> ppInstallWatermarkPng(const QString& chosenFile, const QString& folder) {
  const QFileInfo chosen(chosenFile);
  if (!chosen.isFile()) return std::unexpected(QString::fromUtf8(kPpWatermarkUnreadable));
  // Refuses a large file before reading it. The limit itself is allowed: 204800 bytes pass, 204801
  // do not.
  if (chosen.size() > kPpWatermarkPngMaxBytes) return std::unexpected(QString::fromUtf8(kPpWatermarkTooLarge));
  QFile source(chosenFile);
  if (!source.open(QIODevice::ReadOnly)) return std::unexpected(QString::fromUtf8(kPpWatermarkUnreadable));
  // Read at most one byte past the limit: the file may have grown since it was measured.
  const QByteArray bytes = source.read(kPpWatermarkPngMaxBytes + 1);
  if (bytes.size() > kPpWatermarkPngMaxBytes) return std::unexpected(QString::fromUtf8(kPpWatermarkTooLarge));
  if (!decodesAsPng(bytes)) return std::unexpected(QString::fromUtf8(kPpWatermarkUnreadable));

  if (!QDir().mkpath(folder)) return std::unexpected(QStringLiteral("无法创建水印文件夹：") + folder);
  const QString target = QDir(folder).filePath(QString::fromLatin1(kPpWatermarkImageFile));
  QSaveFile written(target);
  written.setDirectWriteFallback(false);  // never write into the old image itself
  // The order matters: commit, which renames the temporary file over the target, is reached only
  // after a complete write. A short write counts as a failure.
  if (!written.open(QIODevice::WriteOnly) || written.write(bytes) != bytes.size() || !written.commit()) {
    return std::unexpected(QStringLiteral("水印图片保存失败：") + written.errorString());
  }
  return target;
}
