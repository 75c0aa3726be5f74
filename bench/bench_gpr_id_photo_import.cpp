// Importing single photos into a seated roster by file name: 300 generated 4000 × 3000 JPEG photos (one white
// disc each, which the contract detector reports as a face) into a project whose group photo has 300 seated
// faces, on the real engine library with the generated detector and recognition models and a database in a
// temporary folder. The figure to read is the time the import spends outside the engine's calls (copies,
// rows, refreshes, matching) beside `cp` copying the same files into a fresh folder in the same run; the
// goal is under twice the copy's time. Every engine call of the import goes through a timing wrapper.
// The controller's designed pauses (the progress dialog's settle wait before the task starts) go through a
// clock that times them: they are waits the task protocol asks for, not work of the import, so the figure
// against cp leaves them out; the line of each round shows them beside the rest.
//
// Usage: bench_gpr_id_photo_import [photos] [rounds]
//
// It keeps the generated contract models, not the ones a fresh install has, on purpose: the figure leaves the
// engine's calls out, so the models' speed does not enter it, and the stand-ins find a face exactly where each
// generated photo has one, so every photo takes the matching road. The installed models' speed on the import's
// analysis is the engine benchmarks' (bench_cluster_job, bench_face_pipeline).
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "bridge_client/engine_lib.h"
#include "bridge_client/engine_system_api.h"
#include "data/app_database.h"
#include "data/sqlite_database.h"
#include "group_photo_roster/controller/gpr_detail_engine.h"
#include "group_photo_roster/controller/gpr_project_detail_controller.h"
#include "group_photo_roster/data/gpr_blobs.h"
#include "group_photo_roster/data/gpr_store_repository.h"
#include "service/native/person_name_extractor.h"
#include "support/bench_process.h"
#include "support/bench_rounds.h"
#include "support/bench_silent_telemetry.h"
#include "support/bench_temp_dir.h"
#include "support/bench_verdicts.h"
#include "utils/app_documents_path.h"
#include "utils/event_bus.h"
#include "utils/view_util.h"
#include "vexilo_test_paths.h"

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kDefaultPhotos = 300;
constexpr int kDefaultRounds = 3;
constexpr double kGoal = 2.0;

using Clock = std::chrono::steady_clock;

// The engine through the bridge, with the wall time of every call added up.
class TimedEngine final : public GprDetailEngine {
 public:
  explicit TimedEngine(GprDetailEngine& inner) : _inner(inner) {}
  double seconds = 0;

  QCoro::Task<bridge::ImageDimensions> imageDimensions(QString path) override {
    const auto started = Clock::now();
    bridge::ImageDimensions size = co_await _inner.imageDimensions(std::move(path));
    seconds += std::chrono::duration<double>(Clock::now() - started).count();
    co_return size;
  }
  QCoro::Task<> cancelAllFaceTasks() override { co_await _inner.cancelAllFaceTasks(); }
  QCoro::Task<std::optional<bridge::ClusterResult>> runFacePipeline(GprFacePipelineRequest request,
                                                                    GprFacePipelineCalls calls) override {
    const auto started = Clock::now();
    std::optional<bridge::ClusterResult> result = co_await _inner.runFacePipeline(std::move(request), std::move(calls));
    seconds += std::chrono::duration<double>(Clock::now() - started).count();
    co_return result;
  }
  QCoro::Task<bridge::GprCropRegionJpegResult> cropRegionToJpeg(QString path, QRectF region, QString outputPath,
                                                                std::uint8_t quality) override {
    co_return co_await _inner.cropRegionToJpeg(std::move(path), region, std::move(outputPath), quality);
  }
  QCoro::Task<QList<QByteArray>> cropAvatars(std::vector<bridge::FaceAvatarBatchItem> items,
                                             std::function<void(int, int)> onProgress) override {
    co_return co_await _inner.cropAvatars(std::move(items), std::move(onProgress));
  }
  QCoro::Task<QList<QStringList>> recogniseTexts(QStringList paths, bool fastOcr,
                                                 std::function<void(const bridge::OcrBatchProgress&)> onProgress) override {
    co_return co_await _inner.recogniseTexts(std::move(paths), fastOcr, std::move(onProgress));
  }

 private:
  GprDetailEngine& _inner;
};

// The real clock, with the time spent in the controller's timed pauses added up.
class WaitTimingClock final : public AppClock {
 public:
  explicit WaitTimingClock(std::shared_ptr<AppClock> inner) : _inner(std::move(inner)) {}
  double seconds = 0;

  QDateTime now() const override { return _inner->now(); }
  qint64 monotonicMs() const override { return _inner->monotonicMs(); }
  std::unique_ptr<AppTimer> singleShot(qint64 delayMs, std::function<void()> callback) override {
    const auto started = Clock::now();
    return _inner->singleShot(delayMs, [this, started, callback = std::move(callback)] {
      seconds += std::chrono::duration<double>(Clock::now() - started).count();
      callback();
    });
  }

 private:
  std::shared_ptr<AppClock> _inner;
};

class SilentView final : public ViewUtil {
 public:
  void showInfoBar(const InfoBarOptions& options) override { last = options.content; }
  void releaseAllLoading() override {}
  QString last;
};

// A light textured 12 MP photo with one white disc, placed differently per photo.
QStringList writePhotos(const QString& folder, int count) {
  QDir().mkpath(folder);
  QStringList paths;
  std::mt19937 random(7);
  for (int n = 0; n < count; ++n) {
    QImage image(kWidth, kHeight, QImage::Format_RGB888);
    image.fill(QColor(200 + n % 40, 190, 180));
    QPainter painter(&image);
    for (int k = 0; k < 400; ++k) {
      painter.fillRect(static_cast<int>(random() % kWidth), static_cast<int>(random() % kHeight), 60, 40,
                       QColor(160 + static_cast<int>(random() % 60), 170, 150));
    }
    // A light photo: the contract detector reads faces where the red channel is bright, the contract quality
    // model passes bright crops; the white disc is the brightest face.
    painter.setBrush(QColor(255, 255, 255));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPoint(1500 + (n % 10) * 100, 1200 + (n / 10 % 10) * 60), 320, 320);
    painter.end();
    const QString path = QDir(folder).filePath(QStringLiteral("人物_%1.jpg").arg(n, 3, 10, QLatin1Char('0')));
    if (!image.save(path, "JPG", 92)) throw std::runtime_error("cannot write " + path.toStdString());
    paths.append(path);
  }
  return paths;
}

void loadModel(const char* folderKey, const QString& modelId, const QString& file) {
  const QDir folder(QString::fromStdString(vexilo::test_path(folderKey)));
  QCoro::waitFor(EngineApi::loadModel(modelId, folder.filePath(file), file));
}

std::int64_t addProject(AppDatabase& database, const QString& path) {
  QDir().mkpath(path);
  return QCoro::waitFor(database.runWrite([path](SqliteConnection& db) {
    db.prepare("INSERT INTO gpr_projects (name, path, created_at, updated_at) VALUES ('bench', ?, 0, 0)").bind(1, path).run();
    return db.lastInsertRowId();
  }));
}

// A group photo with `faces` seated faces in rows of 30, each with an embedding of its own.
void seatRoster(GprStoreRepository& store, std::int64_t projectId, const QString& groupPhoto, int faces) {
  QCoro::waitFor(store.setGroupImage(projectId, groupPhoto, kWidth, kHeight));
  std::mt19937 random(static_cast<unsigned>(projectId));
  std::normal_distribution<float> value;
  std::vector<GprGroupFaceInsertRow> rows(static_cast<std::size_t>(faces));
  for (int i = 0; i < faces; ++i) {
    GprGroupFaceInsertRow& row = rows[static_cast<std::size_t>(i)];
    row.x = 100 + (i % 30) * 120;
    row.y = 2800 - (i / 30) * 250;
    row.width = 80;
    row.height = 80;
    row.gridRow = i / 30 + 1;
    row.gridCol = i % 30 + 1;
    std::vector<float> embedding(512);
    for (float& v : embedding) v = value(random);
    row.feature = gprEncodeEmbedding(embedding);
  }
  QCoro::waitFor(store.appendGroupFaces(projectId, rows));
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const int photoCount = argc > 1 ? std::atoi(argv[1]) : kDefaultPhotos;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : kDefaultRounds;
  if (photoCount < 1 || rounds < 1) {
    std::fprintf(stderr, "bench_gpr_id_photo_import: photos and rounds must be at least 1\n");
    return 2;
  }
  bench::Verdicts verdicts;
  try {
    const bench::TempDir root("bench_gpr_id_photo_import");
    const QString rootPath = QString::fromStdString(root.root().string());
    registerAppDocumentsRoot(rootPath);
    std::printf("writing %d photos of %d × %d…\n", photoCount, kWidth, kHeight);
    const QStringList photos = writePhotos(QDir(rootPath).filePath(QStringLiteral("photos")), photoCount);
    initEngineLib();
    loadModel("VEXILO_BENCH_DETECTOR_DIR", QStringLiteral("face_detection"), QStringLiteral("face_detection.onnx"));
    loadModel("VEXILO_BENCH_ANALYSIS_MODELS_DIR", QStringLiteral("face_recognition"), QStringLiteral("face_recognition.onnx"));
    loadModel("VEXILO_BENCH_ANALYSIS_MODELS_DIR", QStringLiteral("face_quality"), QStringLiteral("face_quality_score.onnx"));
    AppDatabase database(AppDatabaseConfig::inFolder(QDir(rootPath).filePath(QStringLiteral("db")), QStringLiteral("bench")));
    const std::shared_ptr<AppClock> clock = systemAppClock();
    GprStoreRepository store(database, clock);
    GprDetailEngineClient client(engineClient());
    EventBus events;
    SilentView view;
    bench::SilentTelemetry telemetry;
    PersonNameExtractor names([](const QString&) -> std::expected<QString, QString> { return QString(); },
                              [](QStringList texts) -> QCoro::Task<QList<std::optional<QString>>> {
                                co_return QList<std::optional<QString>>(texts.size());
                              });
    const auto noPack = [](QString) -> QCoro::Task<> { co_return; };

    std::vector<double> appSeconds;
    std::vector<double> withPauseSeconds;
    std::vector<double> copySeconds;
    for (int round = 0; round <= rounds; ++round) {  // round 0 warms up
      const QString projectPath = QDir(rootPath).filePath(QStringLiteral("projects/gpr_%1").arg(round));
      const std::int64_t projectId = addProject(database, projectPath);
      seatRoster(store, projectId, photos.front(), photoCount);
      TimedEngine engine(client);
      const auto pauses = std::make_shared<WaitTimingClock>(clock);
      GprProject project;
      project.id = projectId;
      GprProjectDetailController controller(
          project, GprProjectDetailControllerDeps{.database = database, .events = events, .view = view, .engine = engine,
                                                  .telemetry = telemetry, .nameExtractor = names, .ensurePack = noPack,
                                                  .releasePack = noPack, .enginesReady = [] { return true; },
                                                  .clock = pauses});
      QCoro::waitFor(controller.initData());
      QWidget page;
      const auto started = Clock::now();
      QCoro::waitFor(controller.importIdPhotoPaths(GprPageHandle(&page), photos, GprIdImportNamingMode::fileName, false));
      const double whole = std::chrono::duration<double>(Clock::now() - started).count();
      if (static_cast<int>(controller.idImages().size()) != photoCount) {
        throw std::runtime_error("the import stored " + std::to_string(controller.idImages().size()) + " photos (" +
                                 view.last.toStdString() + ")");
      }

      const std::string copyFolder = QDir(rootPath).filePath(QStringLiteral("cp_%1").arg(round)).toStdString();
      QDir().mkpath(QString::fromStdString(copyFolder));
      bench::Command copy;
      copy.args = {"cp"};
      for (const QString& photo : photos) copy.args.push_back(photo.toStdString());
      copy.args.push_back(copyFolder);
      const std::expected<double, bench::RunFailure> copied = bench::run_timed(copy);
      if (!copied) throw std::runtime_error("cp failed");
      if (view.last != u"匹配完成") throw std::runtime_error("the import ended with: " + view.last.toStdString());
      if (round == 0) continue;
      const double outside = whole - engine.seconds;
      appSeconds.push_back(outside - pauses->seconds);
      withPauseSeconds.push_back(outside);
      copySeconds.push_back(*copied);
      std::printf("round %d: whole %.0f ms, in the engine %.0f ms, outside it %.0f ms (of which designed pauses %.0f ms); "
                  "cp %.0f ms\n",
                  round, whole * 1e3, engine.seconds * 1e3, outside * 1e3, pauses->seconds * 1e3, *copied * 1e3);
    }
    const double app = bench::median(appSeconds);
    const double cp = bench::median(copySeconds);
    std::printf("import outside the engine, with its designed pauses, against cp: %.2fx\n",
                bench::median(withPauseSeconds) / cp);
    verdicts.below("import outside the engine / cp of the same files (median)", app / cp, kGoal, "x");
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_gpr_id_photo_import: %s\n", error.what());
    verdicts.not_measured("import outside the engine / cp of the same files (median)", error.what());
  }
  return verdicts.finish();
}
