// The app's share of a group-photo import: 60 generated 640 × 480 photos with three faces each (red spots on
// the contract detector's grid) imported into a new project through the import service, on the real engine
// library with the generated detector, recognition, landmark and eye models and a database in a temporary
// folder, beside the engine's import batch alone (streamed to its end, then taken) on the same inputs in the
// same run. The figure to read is the whole import's time over the batch's: what the app adds (duplicate
// check, plan, clustering, the save in one transaction, progress) on top of the analysis.
//
// It keeps the generated contract models, not the ones a fresh install has, on purpose: the figure is what the
// app adds beside the engine's own work, and the stand-ins make that work as short as it can be, so the app's
// share shows at its largest; they also find a face exactly where each generated photo has one, so every photo
// takes the face road. The installed models' speed on these paths is the engine benchmarks' (bench_cluster_job,
// bench_smart_pick, bench_face_pipeline, bench_ogp_import).
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <qcoro/qcorotask.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "bridge_client/engine_lib.h"
#include "bridge_client/engine_system_api.h"
#include "data/app_database.h"
#include "data/sqlite_database.h"
#include "optimal_group_photo/controller/ogp_import_progress_controller.h"
#include "optimal_group_photo/service/import/ogp_image_import_engine_analyzer.h"
#include "optimal_group_photo/service/import/ogp_image_import_service.h"
#include "optimal_group_photo/service/import/ogp_import_engine_client.h"
#include "support/bench_rounds.h"
#include "support/bench_temp_dir.h"
#include "support/bench_verdicts.h"
#include "utils/app_documents_path.h"
#include "vexilo_test_paths.h"

namespace {

constexpr int kPhotos = 60;
constexpr int kFacesPerPhoto = 3;
constexpr int kPhotoWidth = 640;  // the detector's own input size: its spots are faces at this scale
constexpr int kPhotoHeight = 480;
constexpr int kSpotSide = 8;
constexpr int kRounds = 3;

// Three spots per photo on the detector's stride-8 grid, in thirds of the width, placed differently per photo.
QImage shareBenchPhoto(int number) {
  QImage image(kPhotoWidth, kPhotoHeight, QImage::Format_RGB888);
  image.fill(QColor(20, 20, 24));
  QPainter painter(&image);
  const int third = kPhotoWidth / kFacesPerPhoto;
  for (int face = 0; face < kFacesPerPhoto; ++face) {
    const int x = face * third + 80 + kSpotSide * ((number * 3 + face) % 6);
    const int y = 80 + kSpotSide * ((number * 7 + face * 5) % 36);
    painter.fillRect(x, y, kSpotSide, kSpotSide, QColor(255, 0, 0));
  }
  return image;
}

QStringList writePhotos(const QString& folder) {
  QDir().mkpath(folder);
  QStringList paths;
  for (int n = 0; n < kPhotos; ++n) {
    const QString path = QDir(folder).filePath(QStringLiteral("shot_%1.png").arg(n, 2, 10, QLatin1Char('0')));
    if (!shareBenchPhoto(n).save(path, "PNG")) throw std::runtime_error("cannot write " + path.toStdString());
    paths.append(path);
  }
  return paths;
}

void loadShareBenchModel(const char* folderKey, const QString& modelId, const QString& file) {
  const QDir folder(QString::fromStdString(vexilo::test_path(folderKey)));
  QCoro::waitFor(EngineApi::loadModel(modelId, folder.filePath(file), file));
}

void loadModels() {
  loadShareBenchModel("VEXILO_BENCH_DETECTOR_DIR", QStringLiteral("face_detection"), QStringLiteral("face_detection.onnx"));
  // No quality model: the contract one scores the dark faces below the import's threshold.
  loadShareBenchModel("VEXILO_BENCH_ANALYSIS_MODELS_DIR", QStringLiteral("face_recognition"),
                      QStringLiteral("face_recognition.onnx"));
  loadShareBenchModel("VEXILO_BENCH_ANALYSIS_MODELS_DIR", QStringLiteral("landmark_106"), QStringLiteral("landmark_106.onnx"));
  loadShareBenchModel("VEXILO_BENCH_EYE_MODELS_DIR", QStringLiteral("eye_classifier"), QStringLiteral("eye_classifier.onnx"));
  loadShareBenchModel("VEXILO_BENCH_EYE_MODELS_DIR", QStringLiteral("face_mesh"), QStringLiteral("face_mesh.onnx"));
}

// The batch as the import starts it (eye check on, the import's quality threshold), streamed to its end and taken.
std::size_t runEngineBatch(OgpImportEngineClient& engine, const QStringList& paths) {
  std::vector<bridge::OgpImportPipelineImageInput> inputs;
  for (const QString& path : paths) {
    bridge::OgpImportPipelineImageInput input;
    input.path = path.toStdString();
    inputs.push_back(std::move(input));
  }
  const bool complete = QCoro::waitFor(engine.streamImportBatch(
      std::move(inputs), true, OgpImageImportEngineAnalyzer::kFaceQualityThreshold, [](const auto&) { return true; }));
  if (!complete) throw std::runtime_error("the import batch stopped early");
  const bridge::OgpImportPipelineBatchOutput output = QCoro::waitFor(engine.takeImportBatch());
  std::size_t faces = 0;
  for (const bridge::ImageFaceResult& result : output.image_results) faces += result.faces.size();
  return faces;
}

std::int64_t addProject(AppDatabase& database, const QString& folder, int round) {
  const QString path = QDir(folder).filePath(QStringLiteral("project_%1").arg(round));
  QDir().mkpath(path);
  return QCoro::waitFor(database.runWrite([path, round](SqliteConnection& db) {
    db.prepare("INSERT INTO ogp_projects (name, path, created_at, updated_at) VALUES (?, ?, 0, 0)")
        .bind(1, QStringLiteral("share %1").arg(round))
        .bind(2, path)
        .run();
    return db.lastInsertRowId();
  }));
}

std::int64_t storedFaces(AppDatabase& database, std::int64_t projectId) {
  return QCoro::waitFor(database.run([projectId](SqliteConnection& db) {
    SqliteStatement count = db.prepare(
        "SELECT COUNT(*) FROM ogp_faces JOIN ogp_images ON ogp_images.id = ogp_faces.image_id WHERE project_id = ?");
    count.bind(1, projectId);
    return count.step() ? count.int64(0) : std::int64_t{-1};
  }));
}

void report(const char* name, const bench::BestAndMedian& seconds) {
  std::printf("%-52s best %8.1f ms  median %8.1f ms\n", name, seconds.best * 1e3, seconds.median * 1e3);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  return bench::run_without_goals("bench_ogp_import_share", [&](bench::Verdicts&) {
    const bench::TempDir root("bench_ogp_import_share");
    const QString rootPath = QString::fromStdString(root.root().string());
    registerAppDocumentsRoot(rootPath);
    const QStringList photos = writePhotos(QDir(rootPath).filePath(QStringLiteral("photos")));
    initEngineLib();
    loadModels();
    AppDatabase database(AppDatabaseConfig::inFolder(QDir(rootPath).filePath(QStringLiteral("db")), QStringLiteral("bench")));
    OgpImportEngineClient engine(engineClient());

    std::printf("ogp import share: %d photos of %d × %d with %d faces each, eye check on, contract models; best of %d\n",
                kPhotos, kPhotoWidth, kPhotoHeight, kFacesPerPhoto, kRounds);
    std::size_t batchFaces = 0;
    const bench::BestAndMedian batch =
        bench::time_rounds(kRounds, [&] { batchFaces = runEngineBatch(engine, photos); });
    report("engine batch alone (stream, then take)", batch);

    int round = 0;
    std::int64_t importedFaces = 0;
    const bench::BestAndMedian whole = bench::time_rounds(kRounds, [&] {
      const std::int64_t projectId = addProject(database, QDir(rootPath).filePath(QStringLiteral("projects")), round++);
      OgpImageImportService service(database, engine, projectId);
      OgpImportProgressController progress;
      OgpImageImportSession session(progress);
      const OgpImageImportOutcome outcome = QCoro::waitFor(service.import(photos, session));
      if (outcome.kind != OgpImageImportOutcomeKind::success || outcome.importedCount != kPhotos) {
        throw std::runtime_error("the import did not succeed: " + outcome.message.toStdString());
      }
      importedFaces = storedFaces(database, projectId);
    });
    report("whole import (service, new project each round)", whole);
    if (importedFaces != static_cast<std::int64_t>(batchFaces)) {
      throw std::runtime_error("the import stored " + std::to_string(importedFaces) + " faces, the batch found " +
                               std::to_string(batchFaces));
    }
    std::printf("whole import against the batch alone: %.2fx the batch's time (%zu faces)\n", whole.best / batch.best,
                batchFaces);
  });
}
