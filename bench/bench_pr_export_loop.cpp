// The retouch export loop's own time per photo (PrPageState::doExport: the scope, the output names, each photo's
// sidecar load, its values and crop for the engine, the progress events, telemetry and the closing message) with
// an engine double that answers at once, beside the real engine's export of one 24 MP photo (6000 × 4000 JPEG with
// three bright red discs where the contract detector looks for faces, a typical look, full size, quality 95)
// through the bridge as the loop calls it. Limit: the loop's own time at most 2 % of the engine's export.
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
#include <memory>
#include <stdexcept>
#include <vector>

#include "bridge_client/engine_lib.h"
#include "bridge_client/engine_system_api.h"
#include "data/app_database.h"
#include "portrait_retouch/data/pr_image_repository.h"
#include "portrait_retouch/data/pr_project_repository.h"
#include "portrait_retouch/data/pr_retouch_params.h"
#include "portrait_retouch/data/pr_xmp_util.h"
#include "portrait_retouch/page/state/pr_page_events.h"
#include "portrait_retouch/page/state/pr_page_state.h"
#include "portrait_retouch/service/pr_retouching_service.h"
#include "run_until_done.h"
#include "support/bench_export_share.h"
#include "support/bench_limits.h"
#include "support/bench_offscreen_app.h"
#include "support/bench_photos.h"
#include "support/bench_rounds.h"
#include "support/bench_silent_telemetry.h"
#include "utils/app_documents_path.h"
#include "utils/event_bus.h"
#include "vexilo_test_paths.h"

namespace {

using namespace bench::export_share;
constexpr int kQuality = 95;

// Answers every call at once: what is left of an export run is the loop's own work.
class InstantRetouchCalls final : public PrRetouchEngineCalls {
 public:
  QCoro::Task<QByteArray> initPreviewSession(QString, std::int64_t, std::uint32_t, bool) override { co_return {}; }
  QCoro::Task<QByteArray> updatePreview(std::int64_t, bridge::RetouchValueRun, bool) override { co_return {}; }
  QCoro::Task<QString> savePreviewThumbnail(std::int64_t, QString, std::uint32_t, QString) override { co_return {}; }
  QCoro::Task<QString> previewBodyNotice(std::int64_t) override { co_return QString(); }
  QCoro::Task<> releasePreviewSession(std::int64_t) override { co_return; }
  QCoro::Task<> releaseAllPreviewSessions() override { co_return; }
  QCoro::Task<> cleanupDiskCache(QString, std::uint64_t) override { co_return; }
  QCoro::Task<QString> retouchPortraitImage(QString, QString outputPath, bridge::RetouchValueRun, EngineRetouchCrop,
                                            std::uint32_t, std::uint32_t) override {
    ++exports;
    co_return outputPath;
  }
  int exports = 0;
};

QCoro::Task<> packAlreadyLoaded(QString) { co_return; }

// A typical look with a crop, as a retouched photo's sidecar holds it.
PrAdjustStatePtr typicalLook() {
  return PrAdjustState::initial()->copyWith({.flawRemovalDegree = 0.5,
                                             .retouchDegree = 0.5,
                                             .skinWhiteningDegree = 0.4,
                                             .faceSlimmingDegree = 0.5,
                                             .teethWhiteningDegree = 0.5,
                                             .eyeBrighteningDegree = 0.5,
                                             .exposure = 0.2,
                                             .contrast = 10.0,
                                             .cropLeft = 0.05,
                                             .cropRight = 0.95});
}

// The detailed photo with its red held low and three bright red discs where the contract detector finds faces.
QString writeThreeFacePhoto(const QString& path) {
  engine::Rgb8Image pixels = bench::detailed_photo(kPhotoWidth, kPhotoHeight, 11);
  for (std::size_t i = 0; i < pixels.pixels.size(); i += 3) pixels.pixels[i] = std::min<std::uint8_t>(pixels.pixels[i], 110);
  QImage image(pixels.pixels.data(), kPhotoWidth, kPhotoHeight, kPhotoWidth * 3, QImage::Format_RGB888);
  QImage photo = image.copy();
  QPainter painter(&photo);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(240, 140, 90));
  const double radius = kPhotoHeight / 40.0;
  for (const double at : {0.25, 0.5, 0.75}) painter.drawEllipse(QPointF(at * kPhotoWidth, 0.45 * kPhotoHeight), radius, radius);
  painter.end();
  if (!photo.save(path, "JPEG", 92)) throw std::runtime_error("cannot write the 24 MP photo");
  return path;
}

void loadRetouchContractModels() {
  const QString retouch = QString::fromStdString(vexilo::test_path("VEXILO_BENCH_MODELS_DIR"));
  const QString detector = QString::fromStdString(vexilo::test_path("VEXILO_BENCH_DETECTOR_DIR"));
  const QString analysis = QString::fromStdString(vexilo::test_path("VEXILO_BENCH_ANALYSIS_MODELS_DIR"));
  const std::vector<std::pair<QString, QString>> models = {
      {QStringLiteral("portrait_generator"), retouch + QStringLiteral("/apbn/generator.onnx")},
      {QStringLiteral("skin_seg"), retouch + QStringLiteral("/apbn/skin_segmentation.onnx")},
      {QStringLiteral("face_detection"), detector + QStringLiteral("/face_detection.onnx")},
      {QStringLiteral("landmark_106"), analysis + QStringLiteral("/landmark_106.onnx")}};
  for (const auto& [id, path] : models) {
    test_support::runUntilDone(EngineApi::loadModel(id, path, QFileInfo(path).fileName()));
  }
}

// Milliseconds of each engine export of the photo with the look, through the service as the loop calls it.
std::vector<double> engineExportMs(const QString& photo, const QString& outputFolder) {
  PrEngineClientRetouchCalls calls(engineClient());
  PrRetouchingService service(calls, packAlreadyLoaded);
  const PrAdjustStatePtr look = typicalLook();
  const auto exportOnce = [&] {
    test_support::runUntilDone(service.retouchPortraitImage(photo, outputFolder + QStringLiteral("/engine.jpg"),
                                                            PrRetouchParams::fromState(*look), prEngineCrop(*look), 0,
                                                            kQuality));
  };
  const std::vector<double> ms = bench::warm_runs_ms_per_item(kEngineRounds, exportOnce);  // warm: the sessions' first runs
  if (QImage(outputFolder + QStringLiteral("/engine.jpg")).isNull()) throw std::runtime_error("the engine wrote no JPEG");
  return ms;
}

// A project of kLoopPhotos photos, each with the typical look in its sidecar, and the page state over it.
struct LoopWorld {
  explicit LoopWorld(const QString& root)
      : database(AppDatabaseConfig::inFolder(root + QStringLiteral("/documents/vexilo_ai/db"), QStringLiteral("1.0.0"))) {
    PrProjectRepository projects(database);
    PrImageRepository images(database);
    const std::int64_t projectId = test_support::runUntilDone(projects.createProject(QStringLiteral("人像精修")));
    project = *test_support::runUntilDone(projects.getProject(projectId));
    QDir().mkpath(root + QStringLiteral("/shots"));
    for (int i = 0; i < kLoopPhotos; ++i) {
      const QString path = root + QStringLiteral("/shots/IMG_%1.CR3").arg(i, 4, 10, QLatin1Char('0'));
      QFile file(path);
      if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write a photo placeholder");
      const std::int64_t id = test_support::runUntilDone(images.addImage(projectId, path, 0));
      test_support::runUntilDone(PrXmpUtil::save(project.path, id, typicalLook()));
    }
    state = std::make_unique<PrPageState>(
        PrPageStateDeps{.database = database, .events = events, .retouch = &service, .telemetry = &telemetry}, project);
    state->start();
    test_support::runUntilDone(state->idle());
    if (state->photos().size() != kLoopPhotos) throw std::runtime_error("the project lost photos");
  }
  ~LoopWorld() {
    test_support::runUntilDone(state->idle());
    state->dispose();
    test_support::runUntilDone(state->idle());
  }

  AppDatabase database;
  EventBus events;
  InstantRetouchCalls calls;
  PrRetouchingService service{calls, packAlreadyLoaded};
  bench::SilentTelemetry telemetry;
  PrProject project;
  std::unique_ptr<PrPageState> state;
};

// Milliseconds per photo of each export run over the whole project, the progress events listened to.
std::vector<double> loopMsPerPhoto(LoopWorld& world, const QString& outputFolder) {
  int progressEvents = 0;
  const EventSubscription listening =
      world.events.on(QString::fromLatin1(kPrExportProgress), [&](const QVariant&) { ++progressEvents; });
  const auto exportAll = [&] {
    const PrExportJob job{.outputFolder = outputFolder, .scope = PrExportScope::all, .quality = kQuality, .size = 0, .isCancelled = {}};
    if (!test_support::runUntilDone(world.state->doExport(job))) throw std::runtime_error("the export did not finish");
  };
  const std::vector<double> ms = bench::warm_runs_ms_per_item(kLoopRounds, exportAll, kLoopPhotos);
  if (world.calls.exports != kLoopPhotos * (kLoopRounds + 1)) throw std::runtime_error("the loop skipped photos");
  if (progressEvents != (kLoopPhotos + 2) * (kLoopRounds + 1)) throw std::runtime_error("the loop missed progress events");
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  const bench::OffscreenApp app(argc, argv, "bench_pr_export_loop");
  const QString& root = app.root;
  registerAppDocumentsRoot(root + QStringLiteral("/documents"));
  QDir().mkpath(root + QStringLiteral("/documents/vexilo_ai/db"));
  QDir().mkpath(root + QStringLiteral("/engine_out"));

  std::vector<double> loop;
  {
    LoopWorld world(root);
    loop = loopMsPerPhoto(world, root + QStringLiteral("/loop_out"));
  }
  initEngineLib();
  loadRetouchContractModels();
  const std::vector<double> engine =
      engineExportMs(writeThreeFacePhoto(root + QStringLiteral("/photo.jpg")), root + QStringLiteral("/engine_out"));

  std::printf("retouch export of a 24 MP photo, full size, quality %d\n", kQuality);
  bench::Verdicts verdicts;
  bench::print_share_limit("  loop's own time per photo (of 400)", loop, "  engine export of the photo", engine, kLimitPercent,
                           verdicts);
  return verdicts.finish();
}
