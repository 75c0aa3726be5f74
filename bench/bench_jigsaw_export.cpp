// Grid jigsaw export: a 3 × 3 template at 6000 × 6000 from nine 24-MP JPEGs, through the controller's export
// (full decodes with EXIF orientation, cover fit, shadows, PNG), beside the vips command line making the same
// picture from full decodes (`resize` then a centre crop per photo, joined with the same gaps, framed by the
// same border, saved as PNG). Goal: within twice the vips time.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <string>

#include "jigsaw/controller/jigsaw_system_deps.h"
#include "jigsaw/controller/jigsaw_tool_controller.h"
#include "jigsaw/data/template_presets.h"
#include "utils/available_memory.h"
#include "support/bench_jigsaw_export.h"
#include "support/bench_process.h"
#include "support/bench_temp_dir.h"
#include "support/bench_verdicts.h"
#include "utils/app_clock.h"

namespace {

constexpr int kPhotoWidth = 6000;
constexpr int kPhotoHeight = 4000;
constexpr int kSide = 6000;
constexpr int kRuns = 3;
constexpr double kVipsLimit = 2.0;  // the export beside the vips pipeline

// Gradients, stripes and blocks, different per photo: compresses like a detailed photo.
QImage photo(int seed) {
  QImage image(kPhotoWidth, kPhotoHeight, QImage::Format_RGB32);
  for (int y = 0; y < kPhotoHeight; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < kPhotoWidth; ++x) {
      const unsigned hash = unsigned(x) * 73856093u ^ unsigned(y) * 19349663u ^ unsigned(seed) * 83492791u;
      const int v = 90 + (x * 7 + y * 3 + seed * 50) % 120 + int((hash >> 9) % 23) + (((x / 300 + y / 200) % 3) ? 0 : 25);
      row[x] = qRgb(std::min(v + 10, 255), std::min(v, 255), std::min(v / 2 + 40, 255));
    }
  }
  return image;
}

// The vips pipeline for the same picture: cell 1880 (6000 less two borders and two gaps of 90, over three).
std::string vipsScript(const QStringList& photos, const QString& folder) {
  const int border = 90;
  const int cell = (kSide - 2 * border - 2 * border) / 3;
  const double scale = double(cell) / kPhotoHeight;
  const int scaledWidth = int(kPhotoWidth * scale + 0.5);
  std::string script = "set -e; cd '" + folder.toStdString() + "'; ";
  std::string joined;
  for (int i = 0; i < photos.size(); ++i) {
    const std::string n = std::to_string(i);
    script += "vips resize '" + photos[i].toStdString() + "' r" + n + ".v " + std::to_string(scale) + "; ";
    script += "vips crop r" + n + ".v c" + n + ".v " + std::to_string((scaledWidth - cell) / 2) + " 0 " +
              std::to_string(cell) + " " + std::to_string(cell) + "; ";
    joined += "c" + n + ".v ";
  }
  script += "vips arrayjoin '" + joined + "' grid.v --across 3 --shim " + std::to_string(border) +
            " --background 255; ";
  script += "vips embed grid.v vips.png " + std::to_string(border) + " " + std::to_string(border) + " " +
            std::to_string(kSide) + " " + std::to_string(kSide) + " --extend background --background 255";
  return script;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  bench::TempDir temp("jigsaw_export");
  const QString folder = QString::fromStdString(temp.root().string());
  QStringList photos;
  for (int i = 0; i < 9; ++i) {
    const QString path = QDir(folder).filePath(QStringLiteral("p%1.jpg").arg(i));
    photo(i).save(path, "JPEG", 92);
    photos.append(path);
  }
  bench::SilentTelemetry telemetry;
  JigsawToolDeps deps;
  deps.pickSavePath = [folder](QString) -> QCoro::Task<std::optional<QString>> {
    std::optional<QString> path = QDir(folder).filePath(QStringLiteral("ours.png"));
    co_return path;
  };
  deps.decodeFullImage = decodeJigsawPhoto;
  deps.availableMemoryBytes = availableMemoryBytes;
  deps.telemetry = &telemetry;
  deps.clock = systemAppClock();
  JigsawToolController controller(std::move(deps));
  controller.changeJigsawType(2);
  for (const JigsawTemplate& t : TemplatePresets::allGridTemplates())
    if (t.id == QLatin1String("grid_9_1")) controller.selectTemplate(t);
  controller.addPhotos(photos);
  controller.setJigsawSize(kSide, kSide);

  bench::Verdicts verdicts;
  double best = 1e9;
  for (int run = 0; run < kRuns; ++run) best = std::min(best, bench::jigsawExportSeconds(controller));
  if (controller.state().exportState != 2) {
    verdicts.not_measured("export / vips", "the export did not save its PNG");
    return verdicts.finish();
  }
  const auto vips = bench::run_timed_ms(bench::Command{.args = {"sh", "-c", vipsScript(photos, folder)}}, kRuns);
  if (!vips) {
    verdicts.not_measured("export / vips", "the vips pipeline failed");
    return verdicts.finish();
  }
  const double vipsBest = *std::min_element(vips->begin(), vips->end()) / 1000;
  std::printf("jigsaw grid export 3x3 at 6000x6000 from nine 24-MP JPEGs: ours %.2f s, vips %.2f s (best of %d runs)\n",
              best, vipsBest, kRuns);
  verdicts.at_most("export / vips, best runs", best / vipsBest, kVipsLimit, "x");
  return verdicts.finish();
}
