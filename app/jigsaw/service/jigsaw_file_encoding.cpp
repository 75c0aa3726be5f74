/*
 * Turns a rendered picture into PNG bytes and, when the chosen file name asks for another format,
 * decodes finished bytes and encodes them again. Both ways write through a memory buffer, so no
 * file is touched here.
 */
#include "jigsaw/service/jigsaw_file_encoding.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

namespace {

constexpr int kJpegQuality = 95;

// "jpg" or "png" for the extensions these exports can write, empty for any other.
QString formatOfPath(const QString& path) {
  // Lower-casing makes "A.JPG" match, and "jpeg" is folded into "jpg" so that the result can be
  // compared with the caller's format name.
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == QStringLiteral("jpg") || suffix == QStringLiteral("jpeg")) return QStringLiteral("jpg");
  if (suffix == QStringLiteral("png")) return QStringLiteral("png");
  return {};
}

// JPEG has no alpha channel, so the picture is painted over white before it is encoded.
QImage onWhite(const QImage& image) {
  QImage flat(image.size(), QImage::Format_RGB32);
  flat.fill(Qt::white);
  QPainter painter(&flat);
  painter.drawImage(0, 0, image);
  return flat;
}

// Looks at the pixels because a format with alpha may still hold an opaque picture. The scan stops
// at the first pixel whose alpha is not 255.
bool isOpaque(const QImage& image) {
  if (!image.hasAlphaChannel()) return true;
  // The loop reads 32-bit pixels with alpha in the top byte, so other layouts are converted first.
  const QImage argb = image.format() == QImage::Format_ARGB32_Premultiplied || image.format() == QImage::Format_ARGB32
                          ? image
                          : image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < argb.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    for (int x = 0; x < argb.width(); ++x)
      if (qAlpha(row[x]) != 255) return false;
  }
  return true;
}

}  // namespace

QByteArray encodeJigsawPng(QImage image) {
  if (image.isNull()) return {};
  if (isOpaque(image)) {
    // Opaque premultiplied or straight ARGB32 pixels are laid out as RGB32 ones: no copy.
    if (image.format() == QImage::Format_ARGB32_Premultiplied || image.format() == QImage::Format_ARGB32)
      image.reinterpretAsFormat(QImage::Format_RGB32);
    else
      image = image.convertToFormat(QImage::Format_RGB32);
  } else {
    // PNG stores colours that are not multiplied by alpha, which is the layout of plain ARGB32.
    image = image.convertToFormat(QImage::Format_ARGB32);
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  if (!writer.write(image)) return {};
  return bytes;
}

std::expected<QByteArray, QString> jigsawBytesForPath(const QByteArray& bytes, const QString& format,
                                                     const QString& path) {
  const QString wanted = formatOfPath(path);
  // Bytes already in the wanted format go back untouched, so a JPEG saved as "x.jpeg" does not
  // lose quality in a second encoding.
  if (wanted.isEmpty() || wanted == format) return bytes;
  QImage image;
  if (!image.loadFromData(bytes)) return std::unexpected(QStringLiteral("无法转换导出的图片格式"));
  QByteArray encoded;
  QBuffer buffer(&encoded);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, wanted.toLatin1());
  if (wanted == QStringLiteral("jpg")) {
    writer.setQuality(kJpegQuality);
    image = onWhite(image);
  }
  if (!writer.write(image)) return std::unexpected(QStringLiteral("无法编码导出的图片: %1").arg(writer.errorString()));
  return encoded;
}
