// A photo switch that hits the retouch preview's disk cache: reading and decoding the 2000-pixel preview
// JPEG as the preview does, beside a plain TurboJPEG decode of the same file into RGBA. Limit: at most 1.3×,
// ratio of the paired rounds.
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <qcoro/qcorotask.h>
#include <turbojpeg.h>

#include <cstdio>
#include <stdexcept>
#include <vector>

#include "portrait_retouch/page/preview/pr_file_read.h"
#include "support/bench_rounds.h"
#include "support/bench_verdicts.h"

namespace {

constexpr int kRounds = 15;

// Draws the picture from fixed arithmetic with no random source, so each run encodes the same
// content. The lines lay sharp edges over the smooth gradient.
QImage samplePreview() {
  QImage image(2000, 1333, QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient sky(0, 0, 2000, 1333);
  sky.setColorAt(0, QColor(0x4A, 0x7B, 0xB7));
  sky.setColorAt(1, QColor(0xE8, 0xC8, 0x9A));
  painter.fillRect(image.rect(), sky);
  for (int i = 0; i < 400; ++i) {
    // The remainders keep hues below 360 and both endpoints inside the picture: i = 10 gives hue
    // 10 and a line from (530, 290) to (710, 970).
    painter.setPen(QColor::fromHsv((i * 37) % 360, 160, 220));
    painter.drawLine((i * 53) % 2000, (i * 29) % 1333, (i * 71) % 2000, (i * 97) % 1333);
  }
  return image;
}

QImage runToEnd(QCoro::Task<QImage> task) {
  QEventLoop loop;
  QImage result;
  auto watch = [&]() -> QCoro::Task<> {
    result = co_await task;
    loop.quit();
  }();
  // A QCoro task runs as soon as it is called, so the result may already be set here. A quit()
  // sent before exec() has no effect, and entering the loop then would wait for a signal that has
  // passed.
  if (result.isNull()) loop.exec();
  return result;
}

// The path is taken by value so that the coroutine frame holds its own copy across suspensions.
QCoro::Task<QImage> readAndDecode(QString path) {
  const PrFileRead read = co_await prReadWholeFile(path);
  if (!read.bytes) throw std::runtime_error("unreadable preview");
  co_return co_await prDecodePicture(*read.bytes);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("1_preview_full.jpg"));
  if (!samplePreview().save(path, "JPEG", 90)) return 2;
  tjhandle decoder = tjInitDecompress();
  // Allocated once, outside the timed rounds: 2000 × 1333 × 4 = 10,664,000 bytes. Pitch 0 in the
  // decode call means packed rows of 8000 bytes, which fill it exactly.
  std::vector<unsigned char> rgba(2000 * 1333 * 4);
  const auto rounds = bench::time_alternating_rounds_ms(
      kRounds,
      [&] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("unreadable preview");
        // The read is timed too, since the other side also starts from the path.
        const QByteArray bytes = file.readAll();
        if (tjDecompress2(decoder, reinterpret_cast<const unsigned char*>(bytes.constData()),
                          static_cast<unsigned long>(bytes.size()), rgba.data(), 2000, 0, 1333, TJPF_RGBA, 0) != 0) {
          throw std::runtime_error(tjGetErrorStr2(decoder));
        }
      },
      [&] {
        if (runToEnd(readAndDecode(path)).isNull()) throw std::runtime_error("no picture");
      });
  tjDestroy(decoder);
  bench::print_figures("TurboJPEG read and decode", bench::figures_of(rounds.first_ms));
  bench::print_figures("preview cache hit", bench::figures_of(rounds.second_ms));
  const bench::Figures ratio = bench::paired_ratios(rounds);
  std::printf("cache hit / TurboJPEG  %.2f  (%.2f to %.2f)\n", ratio.median, ratio.low, ratio.high);
  bench::Verdicts verdicts;
  verdicts.at_most("cache hit / TurboJPEG, median of the rounds", ratio.median, 1.3, "x");
  return verdicts.finish();
}
