#include "portrait_retouch/page/preview/pr_histogram.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <expected>

namespace {

constexpr int kEncodedHistogramWidth = 300;

std::expected<QImage, QString> decodeAtHistogramWidth(const QByteArray& encoded) {
  QBuffer buffer;
  buffer.setData(encoded);
  QImageReader reader(&buffer);
  const QSize size = reader.size();
  if (size.width() > kEncodedHistogramWidth) {
    const int height = std::max(1, static_cast<int>(static_cast<qint64>(size.height()) * kEncodedHistogramWidth /
                                                    size.width()));
    reader.setScaledSize(QSize(kEncodedHistogramWidth, height));
  }
  QImage image = reader.read();
  if (image.isNull()) return std::unexpected(reader.errorString());
  return image.convertToFormat(QImage::Format_RGBA8888);
}

PrHistogramData countImage(const QImage& image) {
  PrHistogramData data;
  for (int y = 0; y < image.height(); ++y) {
    const PrHistogramData row = prComputeHistogramSync(image.constScanLine(y), static_cast<std::size_t>(image.width()));
    for (std::size_t v = 0; v < 256; ++v) {
      data.red[v] += row.red[v];
      data.green[v] += row.green[v];
      data.blue[v] += row.blue[v];
    }
  }
  return data;
}

}  // namespace

PrHistogramData prComputeHistogramSync(const uchar* rgba, std::size_t pixelCount) {
  PrHistogramData data;
  for (std::size_t i = 0; i < pixelCount; ++i) {
    const uchar* pixel = rgba + 4 * i;
    ++data.red[pixel[0]];
    ++data.green[pixel[1]];
    ++data.blue[pixel[2]];
  }
  return data;
}

QCoro::Task<PrHistogramPtr> computePrHistogram(QByteArray bytes, qsizetype offset, std::size_t pixelCount) {
  auto counting = QtConcurrent::run(QThreadPool::globalInstance(), [bytes, offset, pixelCount] {
    const auto* start = reinterpret_cast<const uchar*>(bytes.constData()) + offset;
    return std::make_shared<const PrHistogramData>(prComputeHistogramSync(start, pixelCount));
  });
  co_return co_await counting;
}

QCoro::Task<PrHistogramOutcome> computePrHistogramOfEncoded(QByteArray encoded) {
  auto counting = QtConcurrent::run(QThreadPool::globalInstance(), [encoded] {
    const auto image = decodeAtHistogramWidth(encoded);
    if (!image) return PrHistogramOutcome{.histogram = nullptr, .error = image.error()};
    return PrHistogramOutcome{.histogram = std::make_shared<const PrHistogramData>(countImage(*image)), .error = {}};
  });
  co_return co_await counting;
}
