/*
 * Counts how often each red, green and blue value occurs in RGBA pixels; alpha is ignored. Raw
 * pixels are counted directly, while an encoded picture is first decoded at a reduced width and
 * then counted row by row. Both coroutines do this work on the global thread pool and return a
 * shared, constant result. An encoded picture that cannot be decoded yields a null histogram and
 * the reader's error text.
 */
#include "portrait_retouch/page/preview/pr_histogram.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <expected>

namespace {

constexpr int kEncodedHistogramWidth = 300;

std::expected<QImage, QString> decodeAtHistogramWidth(const QByteArray& encoded) {
  QBuffer buffer;
  buffer.setData(encoded);
  QImageReader reader(&buffer);
  const QSize size = reader.size();
  // If the format does not tell its size up front, the width is -1 and the picture is read at full
  // size. Smaller pictures are not enlarged.
  if (size.width() > kEncodedHistogramWidth) {
    // 6000 x 4000 becomes 300 x 200. A strip of 10000 x 20 would come to height 0, hence the
    // minimum of 1; the 64-bit product cannot overflow.
    const int height = std::max(1, static_cast<int>(static_cast<qint64>(size.height()) * kEncodedHistogramWidth /
                                                    size.width()));
    reader.setScaledSize(QSize(kEncodedHistogramWidth, height));
  }
  QImage image = reader.read();
  if (image.isNull()) return std::unexpected(reader.errorString());
  return image.convertToFormat(QImage::Format_RGBA8888);
}

void addCounts(PrHistogramData& into, const PrHistogramData& counted) {
  for (std::size_t v = 0; v < 256; ++v) {
    into.red[v] += counted.red[v];
    into.green[v] += counted.green[v];
    into.blue[v] += counted.blue[v];
  }
}

PrHistogramData countImage(const QImage& image) {
  PrHistogramData data;
  for (int y = 0; y < image.height(); ++y) {
    // Rows are counted one at a time because a QImage row may end in padding, which must not be
    // taken for pixels.
    addCounts(data, prComputeHistogramSync(image.constScanLine(y), static_cast<std::size_t>(image.width())));
  }
  return data;
}

}  // namespace

// Two neighbouring pixels are read as one 8-byte word and counted in tables of their own, so that the
// increments of equal neighbours (the common case in photos) do not wait on each other, and no count
// written can make the compiler read the pixel's bytes again.
PrHistogramData prComputeHistogramSync(const uchar* rgba, std::size_t pixelCount) {
  std::array<PrHistogramData, 2> halves{};
  const auto count = [](PrHistogramData& data, std::uint64_t pixel) {
    ++data.red[pixel & 0xff];
    ++data.green[(pixel >> 8) & 0xff];
    ++data.blue[(pixel >> 16) & 0xff];
  };
  std::size_t i = 0;
  // With 5 pixels the loop takes those at 0 and 2 with their neighbours and leaves i at 4 for the
  // single read below; an even count leaves nothing over.
  for (; i + 2 <= pixelCount; i += 2) {
    std::uint64_t pair = 0;
    // memcpy works for any address, so the pixels need not be aligned to 8 bytes.
    std::memcpy(&pair, rgba + 4 * i, sizeof pair);
    // After the swap the first byte in memory is the lowest one on big-endian machines too, as
    // count expects for red.
    if constexpr (std::endian::native == std::endian::big) pair = std::byteswap(pair);
    count(halves[0], pair);
    // The upper half of the word is the second pixel, shifted down to where count looks for its
    // channels.
    count(halves[1], pair >> 32);
  }
  if (i < pixelCount) {
    std::uint32_t last = 0;
    std::memcpy(&last, rgba + 4 * i, sizeof last);
    if constexpr (std::endian::native == std::endian::big) last = std::byteswap(last);
    count(halves[0], last);
  }
  addCounts(halves[0], halves[1]);
  return halves[0];
}

QCoro::Task<PrHistogramPtr> computePrHistogram(QByteArray bytes, qsizetype offset, std::size_t pixelCount) {
  auto counting = QtConcurrent::run(QThreadPool::globalInstance(), [bytes, offset, pixelCount] {
    // The lambda's own QByteArray keeps the pixels alive while the worker reads. The range is not
    // checked here: offset plus 4 bytes per pixel must lie within bytes.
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
