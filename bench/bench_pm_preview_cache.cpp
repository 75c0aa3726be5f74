// The matting preview's PNG cache of a 2000 × 1500 RGBA preview.
//  - Writing: the cache's encode and write, beside `vips pngsave` (at its default compression) of the same
//    pixels from a raw file. Limit: at most 2×.
//  - Reading back: the cache's read and decode to RGBA, beside a plain libspng decode of the same file into
//    RGBA. Limit: at most 1.5×.
// Ratios of the paired rounds.
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <qcoro/qcorotask.h>
#include <spng.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "portrait_matting/data/pm_edit_store.h"
#include "support/bench_process.h"
#include "support/bench_rounds.h"
#include "support/bench_verdicts.h"

namespace {

// Builds one synthetic RGBA picture in memory and runs it through both directions of the cache,
// the peer's turn coming first in each round. The raw file feeds the command-line encoder, while
// the cache gets the same bytes directly. The write rounds have to come before the read rounds,
// because both readers open the file that the last cache write left under the same folder and
// image id. Coroutine calls are driven to completion inside the timed lambdas, so their event-loop
// time counts as the cache's.
constexpr int kWidth = 2000;
constexpr int kHeight = 1500;
constexpr int kRounds = 9;
constexpr std::int64_t kImageId = 7;

// A matted person: colour that varies across the frame inside a soft-edged ellipse, transparent outside.
QByteArray samplePreview() {
  // The buffer starts uninitialised, so the loops must write all four bytes of each pixel. Colour
  // is written outside the ellipse too, where alpha is 0.
  QByteArray rgba(qsizetype{kWidth} * kHeight * 4, Qt::Uninitialized);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const double dx = (x - kWidth / 2.0) / (kWidth * 0.3);
      const double dy = (y - kHeight / 2.0) / (kHeight * 0.42);
      // Alpha climbs from 0 to 255 while the squared distance falls from 1 to 0.96, about 12
      // pixels along the horizontal axis. At x = 1595, y = 750, dx is 595 / 600, edge is about
      // 0.415 and alpha is 105.
      const double edge = (1.0 - (dx * dx + dy * dy)) * 25.0;
      const qsizetype i = (qsizetype{y} * kWidth + x) * 4;
      rgba[i] = char((x * 7 + y * 3) & 0xFF);
      rgba[i + 1] = char(int(128 + 100 * std::sin(x * 0.01 + y * 0.02)));
      rgba[i + 2] = char((x ^ y) & 0xFF);
      rgba[i + 3] = char(edge <= 0 ? 0 : (edge >= 1 ? 255 : int(edge * 255)));
    }
  }
  return rgba;
}

template <typename T>
T runToEnd(QCoro::Task<T> task) {
  QEventLoop loop;
  std::optional<T> result;
  auto watch = [&]() -> QCoro::Task<> {
    result = co_await task;
    loop.quit();
  }();
  // A task that finishes without suspending has already set the result and called quit(). A quit()
  // before exec() has no effect, so entering the loop then would wait forever.
  if (!result) loop.exec();
  return *result;
}

void decodeWithSpng(const QByteArray& file, std::vector<unsigned char>& out) {
  spng_ctx* context = spng_ctx_new(0);
  spng_set_png_buffer(context, file.constData(), std::size_t(file.size()));
  std::size_t size = 0;
  int error = spng_decoded_image_size(context, SPNG_FMT_RGBA8, &size);
  if (!error) {
    out.resize(size);
    error = spng_decode_image(context, out.data(), size, SPNG_FMT_RGBA8, 0);
  }
  // Freed before the error check, so the throw does not leak the context.
  spng_ctx_free(context);
  if (error) throw std::runtime_error(spng_strerror(error));
}

QByteArray readAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("unreadable file");
  return file.readAll();
}

// Expects the peer's times in first_ms and ours in second_ms; swapping the two lambdas at a call
// would swap the labels on the figures.
void report(bench::Verdicts& verdicts, const char* ours, const char* peer, const bench::AlternatingRounds& rounds,
            double limit) {
  bench::print_figures(peer, bench::figures_of(rounds.first_ms));
  bench::print_figures(ours, bench::figures_of(rounds.second_ms));
  const bench::Figures ratio = bench::paired_ratios(rounds);
  std::printf("%s / %s  %.2f  (%.2f to %.2f)\n", ours, peer, ratio.median, ratio.low, ratio.high);
  verdicts.at_most(std::string(ours) + " / " + peer + " (median of the paired rounds)", ratio.median, limit, "x");
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  const QString folder = dir.filePath(QStringLiteral("project"));
  const QByteArray rgba = samplePreview();
  const QString raw = dir.filePath(QStringLiteral("preview.raw"));
  {
    // The inner block closes the file, which flushes it before vips reads it.
    QFile file(raw);
    if (!file.open(QIODevice::WriteOnly) || file.write(rgba) != rgba.size()) return 2;
  }
  const std::string vipsOut = dir.filePath(QStringLiteral("vips.png")).toStdString();
  // The raw file has no header, so width, height and the 4 bands are passed along; the .png suffix
  // of the output selects the PNG encoder.
  const bench::Command vips{.args = {"vips", "rawload", raw.toStdString(), vipsOut, std::to_string(kWidth),
                                     std::to_string(kHeight), "4"}};

  const auto writes = bench::time_alternating_rounds_ms(
      kRounds,
      [&] {
        if (!bench::run_timed(vips)) throw std::runtime_error("vips rawload to PNG failed");
      },
      [&] {
        if (!runToEnd(PmEditStore::writePreviewFile(folder, kImageId, rgba, kWidth, kHeight))) {
          throw std::runtime_error("cache write failed");
        }
      });
  bench::Verdicts verdicts;
  report(verdicts, "cache write", "vips pngsave", writes, 2.0);

  const QString cached = PmEditStore::previewCachePath(folder, kImageId);
  std::printf("cache file %lld bytes, vips file %lld bytes\n", qlonglong(QFile(cached).size()),
              qlonglong(QFile(QString::fromStdString(vipsOut)).size()));
  std::vector<unsigned char> decoded;
  const auto reads = bench::time_alternating_rounds_ms(
      kRounds, [&] { decodeWithSpng(readAll(cached), decoded); },
      [&] {
        const std::optional<PmPreviewCache> preview = runToEnd(PmEditStore::loadPreviewCache(folder, kImageId));
        if (!preview || preview->rgba.size() != rgba.size()) throw std::runtime_error("cache read gave no preview");
      });
  report(verdicts, "cache read", "libspng decode", reads, 1.5);
  return verdicts.finish();
}
