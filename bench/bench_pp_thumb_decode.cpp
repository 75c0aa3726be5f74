// The pick grid's thumbnail decode: 6000 × 4000 camera-like JPEGs decoded 500 pixels wide as the grid cells
// ask the app's image cache for them, in photos per second, beside `djpeg -scale 1/8` (libjpeg-turbo-progs)
// decoding the same files at the same concurrency (one process per photo, its output discarded). Goal: at least
// 0.7× the peer's rate. Both sides run every file once per round, the same number of threads taking the next
// file as they finish one.
#include <QFile>
#include <QGuiApplication>
#include <QImage>

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "page/component/common/fade_in_image_source.h"
#include "pick_photo/page/grid/pick_photo_grid_cell.h"
#include "support/bench_photos.h"
#include "support/bench_process.h"
#include "support/bench_temp_dir.h"
#include "support/bench_throughput.h"
#include "support/bench_verdicts.h"

namespace {

constexpr int kPhotos = 24;
constexpr int kRounds = 3;
constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr double kRateGoal = 0.7;  // the grid's decode rate beside djpeg's

std::vector<std::string> writePhotos(const bench::TempDir& folder) {
  std::vector<std::string> files;
  for (int i = 0; i < kPhotos; ++i) {
    const engine::Rgb8Image pixels = bench::detailed_photo(kWidth, kHeight, static_cast<uint32_t>(i + 1));
    const QImage image(pixels.pixels.data(), kWidth, kHeight, kWidth * 3, QImage::Format_RGB888);
    const std::string path = folder.path("DSC_" + std::to_string(1000 + i) + ".JPG");
    if (!image.save(QString::fromStdString(path), "JPG", 92)) throw std::runtime_error("cannot write " + path);
    files.push_back(path);
  }
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  bench::Verdicts verdicts;
  try {
    const bench::TempDir folder("pp_thumb_decode");
    const std::vector<std::string> files = writePhotos(folder);
    const unsigned threads = std::clamp(std::thread::hardware_concurrency() / 2, 1u, 8u);
    const double ours = bench::files_per_second(files, kRounds, threads, [](const std::string& path) {
      const QImage decoded = decodeFadeInImage(
          FadeInImageSource{.filePath = QString::fromStdString(path), .cacheWidth = PickPhotoGridCell::kDecodeWidth});
      if (decoded.width() != PickPhotoGridCell::kDecodeWidth) throw std::runtime_error("a thumbnail came out wrong: " + path);
    });
    const double peer = bench::files_per_second(files, kRounds, threads, [](const std::string& path) {
      if (!bench::run_timed({.args = {"djpeg", "-scale", "1/8", "-outfile", "/dev/null", path}}))
        throw std::runtime_error("djpeg failed (is libjpeg-turbo-progs installed?)");
    });
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) < 0) load[0] = -1;
    std::printf("thumbnails %d px wide from %d JPEGs of %d x %d, %u threads, %d rounds (load average %.1f)\n",
                PickPhotoGridCell::kDecodeWidth, kPhotos, kWidth, kHeight, threads, kRounds, load[0]);
    std::printf("%-44s %8.2f photos/s\n", "pick grid thumbnail decode", ours);
    std::printf("%-44s %8.2f photos/s\n", "djpeg -scale 1/8", peer);
    verdicts.at_least("pick grid thumbnail decode / djpeg -scale 1/8, photos a second", ours / peer, kRateGoal, "x");
  } catch (const std::exception& error) {
    verdicts.not_measured("pick grid thumbnail decode / djpeg -scale 1/8", error.what());
  }
  return verdicts.finish();
}
