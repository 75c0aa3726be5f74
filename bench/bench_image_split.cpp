// Image split: a 6000 × 4000 JPEG (quality 92) cut into a 3 × 3 grid, from the folder's choice to the last
// file (cut, encode at quality 95 4:4:4 with the photo's EXIF, write), as the tool's export runs it on its
// worker thread; the decode at load is timed on its own.
//  Peer: `vips extract_area in.jpg piece.jpg[Q=95,subsample_mode=off] x y w h` for the same nine areas, one
//  process after the other. Each vips process decodes the source again, so the comparison is also given with
//  our decode counted in. Goal: within 1.5 times the vips time.
#include <QCoreApplication>
#include <QFile>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "photo_tools/data/image_split_geometry.h"
#include "photo_tools/service/split_image_codec.h"
#include "photo_tools/service/split_piece_writer.h"
#include "support/bench_process.h"
#include "support/bench_temp_dir.h"
#include "support/bench_verdicts.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kRounds = 3;

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Gradients with fine texture, so the encoder has detail to code.
QImage detailedPhoto() {
  QImage image(kWidth, kHeight, QImage::Format_RGB888);
  for (int y = 0; y < kHeight; ++y) {
    uchar* line = image.scanLine(y);
    for (int x = 0; x < kWidth; ++x) {
      const unsigned noise = (unsigned(x) * 2654435761u ^ unsigned(y) * 40503u) >> 27;
      line[3 * x] = uchar((x * 255 / kWidth + noise) & 0xFF);
      line[3 * x + 1] = uchar((y * 255 / kHeight + noise * 2) & 0xFF);
      line[3 * x + 2] = uchar(((x + y) / 40 + noise) & 0xFF);
    }
  }
  return image;
}

std::vector<QRect> gridPieces(QSize size) {
  PtSplitSettings settings;
  settings.axisMode = PtSplitAxisMode::Grid;
  settings.gridRows = settings.gridCols = 3;
  return splitPieceRects(splitComputeLines(settings, size), PtSplitAxisMode::Grid, size);
}

double vipsSeconds(const std::string& source, const std::vector<QRect>& pieces, const bench::TempDir& out) {
  const auto start = std::chrono::steady_clock::now();
  int k = 0;
  for (const QRect& r : pieces) {
    const std::string target = out.path("vips_" + std::to_string(++k) + ".jpg") + "[Q=95,subsample_mode=off]";
    const bench::Command command{.args = {"vips", "extract_area", source, target, std::to_string(r.x()),
                                          std::to_string(r.y()), std::to_string(r.width()), std::to_string(r.height())},
                                 .output_file = "/dev/null",
                                 .errors_to_output = true};
    if (!bench::run_timed(command)) throw std::runtime_error("vips failed (scripts/bench.sh installs libvips-tools)");
  }
  return secondsSince(start);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const bench::TempDir folder("bench_image_split");
  const std::string source = folder.path("IMG_0001.jpg");
  if (!detailedPhoto().save(QString::fromStdString(source), "JPEG", 92)) throw std::runtime_error("cannot write");
  QFile file(QString::fromStdString(source));
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read");
  const QByteArray bytes = file.readAll();

  double decode = 1e9, ours = 1e9, peer = 1e9;
  for (int round = 0; round < kRounds; ++round) {
    auto start = std::chrono::steady_clock::now();
    const std::optional<PtSplitRaster> raster = splitDecodeRaster(bytes, QString::fromStdString(source));
    if (!raster) throw std::runtime_error("decode failed");
    decode = std::min(decode, secondsSince(start));

    start = std::chrono::steady_clock::now();
    const PtSplitPieceJob job{raster->image, raster->exifWithoutOrientation, gridPieces(raster->image.size()),
                            QString::fromStdString(folder.root().string()), QStringLiteral("IMG_0001")};
    const std::expected<int, QString> written = splitWritePieces(job);
    if (!written || *written != 9) throw std::runtime_error("split failed");
    ours = std::min(ours, secondsSince(start));

    peer = std::min(peer, vipsSeconds(source, job.pieces, folder));
  }
  std::printf("image split 6000 x 4000 into 3 x 3, best of %d\n", kRounds);
  std::printf("  decode at load      %7.1f ms\n", decode * 1e3);
  std::printf("  folder to last file %7.1f ms\n", ours * 1e3);
  std::printf("  vips, 9 processes   %7.1f ms\n", peer * 1e3);
  std::printf("  ratio (export / vips)            %.2f\n", ours / peer);
  std::printf("  ratio (decode + export / vips)   %.2f\n", (decode + ours) / peer);
  bench::Verdicts verdicts;
  verdicts.at_most("export / vips (best)", ours / peer, 1.5, "x");
  return verdicts.finish();
}
