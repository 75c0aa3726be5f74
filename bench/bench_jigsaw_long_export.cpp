// Long-image export: thirty 24-MP JPEGs in one vertical strip asked at 4000 wide (the strip's length limit of
// 65500 narrows it), through the controller with the real engine (decode, resize, compose, JPEG at quality
// 95), beside the vips command line making the same strip from full decodes (`resize`, no shrink-on-load),
// joined with the same gaps (`arrayjoin`), framed by the same border and saved as a JPEG at quality 95.
// Shadows are off on our side: vips has none to draw. Goal: within twice the vips time.
#include <QDir>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <string>

#include "bridge_client/engine_lib.h"
#include "jigsaw/controller/jigsaw_system_deps.h"
#include "jigsaw/controller/jigsaw_tool_controller.h"
#include "jigsaw/data/jigsaw_long_layout.h"
#include "support/bench_jigsaw_export.h"
#include "support/bench_process.h"
#include "support/bench_temp_dir.h"
#include "support/bench_verdicts.h"
#include "utils/app_clock.h"

namespace {

constexpr int kPhotoWidth = 6000;
constexpr int kPhotoHeight = 4000;
constexpr int kPhotos = 30;
constexpr int kAskedWidth = 4000;
constexpr int kRuns = 3;
constexpr double kVipsLimit = 2.0;  // the export beside the vips pipeline

// Gradients, stripes and noise, different per photo: compresses like a detailed photo.
QImage photo(int seed) {
  QImage image(kPhotoWidth, kPhotoHeight, QImage::Format_RGB32);
  for (int y = 0; y < kPhotoHeight; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < kPhotoWidth; ++x) {
      const unsigned hash = unsigned(x) * 73856093u ^ unsigned(y) * 19349663u ^ unsigned(seed) * 83492791u;
      const int v = 90 + (x * 5 + y * 3 + seed * 40) % 120 + int((hash >> 9) % 23);
      row[x] = qRgb(std::min(v + 10, 255), std::min(v, 255), std::min(v / 2 + 40, 255));
    }
  }
  return image;
}

// The vips pipeline for the strip of `layout`: each photo resized to the inner width, joined top to bottom
// with the gaps, embedded in the border, saved at quality 95. The resized photos go through uncompressed TIFF
// files: Debian's vips 8.14 crashes when arrayjoin reads its own .v files.
std::string vipsScript(const QStringList& photos, const QString& folder, const JigsawLongLayout& layout) {
  const double scale = layout.innerSize / kPhotoWidth;
  std::string script = "set -e; cd '" + folder.toStdString() + "'; ";
  std::string joined;
  for (int i = 0; i < photos.size(); ++i) {
    const std::string n = std::to_string(i);
    script += "vips resize '" + photos[i].toStdString() + "' r" + n + ".tif " + std::to_string(scale) + "; ";
    joined += "r" + n + ".tif ";
  }
  const int border = int(layout.border + 0.5);
  script += "vips arrayjoin '" + joined + "' strip.v --across 1 --shim " + std::to_string(int(layout.spacing + 0.5)) +
            " --background 255; ";
  script += "vips embed strip.v 'vips.jpg[Q=95]' " + std::to_string(border) + " " + std::to_string(border) + " " +
            std::to_string(layout.realWidth) + " " + std::to_string(layout.realHeight) +
            " --extend background --background 255";
  return script;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  initEngineLib();
  bench::TempDir temp("jigsaw_long_export");
  const QString folder = QString::fromStdString(temp.root().string());
  QStringList photos;
  for (int i = 0; i < kPhotos; ++i) {
    const QString path = QDir(folder).filePath(QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
    photo(i).save(path, "JPEG", 92);
    photos.append(path);
  }
  bench::SilentTelemetry telemetry;
  JigsawToolDeps deps;
  withJigsawEngineCalls(deps);
  deps.pickSavePath = [folder](QString) -> QCoro::Task<std::optional<QString>> {
    std::optional<QString> path = QDir(folder).filePath(QStringLiteral("ours.jpg"));
    co_return path;
  };
  deps.telemetry = &telemetry;
  deps.clock = systemAppClock();
  JigsawToolController controller(std::move(deps));
  controller.addPhotos(photos);
  controller.changeShadowBlur(0);
  if (!controller.drainStartedWork(std::chrono::minutes(2))) {
    std::fprintf(stderr, "the photo sizes were not read\n");
    return 1;
  }
  controller.storeChosenSize(QSize(kAskedWidth, 0));
  const JigsawToolState& state = controller.state();
  const JigsawLongLayout layout = jigsawLongLayout(state, state.imageSizes, QSizeF(800, 600));
  controller.updateLongImageRealSize(layout.realWidth, layout.realHeight, layout.baseSize);

  bench::Verdicts verdicts;
  double best = 1e9;
  for (int run = 0; run < kRuns; ++run) best = std::min(best, bench::jigsawExportSeconds(controller));
  if (controller.state().exportState != 2) {
    verdicts.not_measured("export / vips", "the export did not save its JPEG");
    return verdicts.finish();
  }
  const auto vips =
      bench::run_timed_ms(bench::Command{.args = {"sh", "-c", vipsScript(photos, folder, layout)}}, kRuns);
  if (!vips) {
    verdicts.not_measured("export / vips", "the vips pipeline failed");
    return verdicts.finish();
  }
  const double vipsBest = *std::min_element(vips->begin(), vips->end()) / 1000;
  std::printf("jigsaw long image of 30 24-MP JPEGs, vertical %d x %d: ours %.2f s, vips %.2f s (best of %d runs)\n",
              layout.realWidth, layout.realHeight, best, vipsBest, kRuns);
  verdicts.at_most("export / vips, best runs", best / vipsBest, kVipsLimit, "x");
  return verdicts.finish();
}
