// The matting batch export's own time per photo (PmBatchExport: the size query's round, the values and output
// names, the overlay's progress, the events and telemetry) with the tests' recording engine, which answers at
// once (its own bookkeeping of the calls counts against the export), and their page double, beside
// the real engine's full-size matting export of one 24 MP photo (6000 × 4000 JPEG, a solid background, JPEG at
// the app's quality) through the bridge with the matting contract model. Limit: at most 2 % of the export.
//
// It keeps the generated contract models, not the ones a fresh install has, on purpose: the figure is the
// loop's own time beside the engine's export, and the stand-ins make that export as short as it can be, so the
// loop's share shows at its largest.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "bridge_client/engine_lib.h"
#include "bridge_client/engine_system_api.h"
#include "portrait_matting/controller/pm_batch_export.h"
#include "portrait_matting_controller/pm_fake_detail_view.h"
#include "portrait_matting_service/pm_recording_engine.h"
#include "portrait_matting/service/pm_export_values.h"
#include "portrait_matting/service/pm_matting_engine.h"
#include "portrait_matting/service/portrait_matting_service.h"
#include "run_until_done.h"
#include "support/bench_export_share.h"
#include "support/bench_limits.h"
#include "support/bench_offscreen_app.h"
#include "support/bench_photos.h"
#include "support/bench_rounds.h"
#include "support/bench_silent_telemetry.h"
#include "vexilo_test_paths.h"

namespace {

using namespace bench::export_share;
constexpr std::int64_t kJudicialBlue = 2;

// The detailed photo with a bright figure in its middle, as a portrait.
QString writePortrait(const QString& path) {
  engine::Rgb8Image pixels = bench::detailed_photo(kPhotoWidth, kPhotoHeight, 5);
  QImage photo = QImage(pixels.pixels.data(), kPhotoWidth, kPhotoHeight, kPhotoWidth * 3, QImage::Format_RGB888).copy();
  QPainter painter(&photo);
  painter.fillRect(QRect(kPhotoWidth * 2 / 5, kPhotoHeight / 6, kPhotoWidth / 5, kPhotoHeight * 5 / 6), QColor(245, 240, 235));
  painter.end();
  if (!photo.save(path, "JPEG", 92)) throw std::runtime_error("cannot write the 24 MP photo");
  return path;
}

std::vector<double> loopMsPerPhoto(const QString& root) {
  pm_test::PmRecordingEngine engine;
  engine.defaultDimensions = bridge::ImageDimensions{.width = kPhotoWidth, .height = kPhotoHeight};
  PortraitMattingService matting(std::make_shared<PmMattingServiceState>(), engine);
  pm_test::PmFakeDetailView view;
  bench::SilentTelemetry telemetry;
  std::vector<PmImage> photos;
  for (int i = 0; i < kLoopPhotos; ++i) {
    photos.push_back(PmImage{.id = i + 1, .projectId = 1, .path = root + QStringLiteral("/shots/IMG_%1.jpg").arg(i), .backgroundIndex = kJudicialBlue});
  }
  PmBatchExport exporter(PmBatchExportDeps{
      .view = view,
      .matting = matting,
      .telemetry = telemetry,
      .sources = [&photos] { return PmExportSources{.photos = photos, .specs = std::nullopt, .previewSizes = {}}; },
      .sheetExportRunning = [] { return false; },
      .pickFolder = {},
      .openFolder = [](QString) -> QCoro::Task<> { co_return; },
  });
  const auto exportAll = [&] { test_support::runUntilDone(exporter.start(root + QStringLiteral("/loop_out"))); };
  const std::vector<double> ms = bench::warm_runs_ms_per_item(kLoopRounds, exportAll, kLoopPhotos);
  const auto exports = std::ranges::count_if(engine.calls, [](const QString& call) { return call.startsWith(QStringLiteral("image ")); });
  if (exports != kLoopPhotos * (kLoopRounds + 1)) throw std::runtime_error("the run skipped photos");
  if (view.infoBars.size() != kLoopRounds + 1) throw std::runtime_error("a run ended without its summary");
  return ms;
}

// Milliseconds of each full-size matting export of the photo on the blue background with the values a photo
// without edits sends.
std::vector<double> engineExportMs(const QString& photo, const QString& output) {
  const QString model = QString::fromStdString(vexilo::test_path("VEXILO_BENCH_MATTING_MODELS_DIR")) + u'/' +
                        QString::fromLatin1(PortraitMattingService::kModelFile);
  test_support::runUntilDone(EngineApi::loadModel(QString::fromLatin1(PortraitMattingService::kModelId), model,
                                                  QString::fromLatin1(PortraitMattingService::kModelFile)));
  PmBridgeMattingEngine engine;
  const PmImage image{.id = 1, .projectId = 1, .path = photo, .backgroundIndex = kJudicialBlue};
  const PmExportValues values = pmExportValuesFor(image, std::nullopt, QSizeF(kPhotoWidth, kPhotoHeight), std::nullopt);
  const auto exportOnce = [&] {
    test_support::runUntilDone(engine.portraitMattingImage(photo, output, PortraitMattingService::kJpegQuality,
                                                           values.background, static_cast<float>(values.edgeAdjust),
                                                           values.placement, values.crop, values.dpi));
  };
  const std::vector<double> ms = bench::warm_runs_ms_per_item(kEngineRounds, exportOnce);  // warm: the session's first run
  if (QImage(output).size() != QSize(kPhotoWidth, kPhotoHeight)) throw std::runtime_error("the engine wrote no full-size JPEG");
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  const bench::OffscreenApp app(argc, argv, "bench_pm_batch_export");
  const QString& root = app.root;

  const std::vector<double> loop = loopMsPerPhoto(root);
  initEngineLib();
  const std::vector<double> engine = engineExportMs(writePortrait(root + QStringLiteral("/photo.jpg")), root + QStringLiteral("/matted.jpg"));

  std::printf("matting batch export of a 24 MP photo, full size, on a solid background\n");
  bench::Verdicts verdicts;
  bench::print_share_limit("  export's own time per photo (of 400)", loop, "  engine's matting export of the photo", engine,
                           kLimitPercent, verdicts);
  return verdicts.finish();
}
