/*
 * Runs file reads and picture decodes on the global thread pool and hands the result back through
 * a coroutine. A decode tries TurboJPEG first and falls back to Qt's own readers when that gives
 * nothing.
 */
#include "portrait_retouch/page/preview/pr_file_read.h"

#include <QFile>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>
#include <turbojpeg.h>

#include <memory>
#include <optional>

#include "utils/jpeg_embedded_profile.h"

QCoro::Task<PrFileRead> prReadWholeFile(QString path) {
  // The path is captured by value, as the worker runs on another thread and must not depend on the
  // coroutine's parameter.
  auto reading = QtConcurrent::run(QThreadPool::globalInstance(), [path] {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return PrFileRead{.bytes = std::nullopt, .error = file.errorString()};
    return PrFileRead{.bytes = file.readAll(), .error = {}};
  });
  co_return co_await reading;
}

namespace {

// TurboJPEG straight into the RGBA picture; none when the bytes are no JPEG it can read.
std::optional<QImage> decodeJpegToRgba(const QByteArray& bytes) {
  // The unique_ptr calls tjDestroy on each of the returns below.
  const std::unique_ptr<void, int (*)(tjhandle)> decoder(tjInitDecompress(), tjDestroy);
  if (!decoder) return std::nullopt;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
  const auto size = static_cast<unsigned long>(bytes.size());
  int width = 0;
  int height = 0;
  int subsampling = 0;
  int colourspace = 0;
  if (tjDecompressHeader3(decoder.get(), data, size, &width, &height, &subsampling, &colourspace) != 0) return std::nullopt;
  QImage image(width, height, QImage::Format_RGBA8888);
  if (image.isNull()) return std::nullopt;
  // The row length comes from the image, so rows land where QImage expects them. A failure here
  // drops the half-filled picture.
  if (tjDecompress2(decoder.get(), data, size, image.bits(), width, static_cast<int>(image.bytesPerLine()), height,
                    TJPF_RGBA, 0) != 0) {
    return std::nullopt;
  }
  // With an embedded profile the colours are converted to sRGB; without one the decoded values are
  // returned as they are.
  if (const std::optional<QByteArray> profile = jpegEmbeddedProfile(bytes)) return convertedToSrgb(std::move(image), *profile);
  return image;
}

}  // namespace

QCoro::Task<QImage> prDecodePicture(QByteArray bytes) {
  auto decoding = QtConcurrent::run(QThreadPool::globalInstance(), [bytes] {
    if (std::optional<QImage> jpeg = decodeJpegToRgba(bytes)) return std::move(*jpeg);
    // fromData gives a null image for bytes it cannot read, and converting that stays null, which
    // is how failure reaches the caller.
    return QImage::fromData(bytes).convertToFormat(QImage::Format_RGBA8888);
  });
  co_return co_await decoding;
}
