/*
 * Runs face detection again on a baked image and replaces the records stored for it, or removes
 * them together with the files. Detection and matching finish before the database is touched, so a
 * failure there leaves the stored records as they were. The results travel in one OgpBakeWrite
 * into a single write transaction. Positions in the detected face list tie everything together:
 * eye results, embeddings and both maps of the mapping use the same index.
 */
#include "optimal_group_photo/service/import/ogp_image_bake_service.h"

#include <QFile>
#include <QFileInfo>

#include "data/app_database.h"
#include "data/sqlite_database.h"
#include "optimal_group_photo/data/ogp_baked_repositories.h"
#include "optimal_group_photo/data/ogp_cluster_repository.h"
#include "optimal_group_photo/data/ogp_preview_paths.h"
#include "optimal_group_photo/service/import/ogp_face_iou_match.h"
#include "optimal_group_photo/service/import/ogp_image_import_engine_analyzer.h"
#include "utils/app_platform_paths.h"

// What one bake writes; outside the anonymous namespace because the coroutine's frame holds it.
struct OgpBakeWrite {
  std::int64_t imageId = 0;
  QString path;
  bridge::ImageFaceResult image;
  // Empty when the engine returned no eye results; new faces are then inserted as not closed and
  // without a probability.
  std::optional<bridge::OgpEyeBatchOutput> eyes;
  // Holds the matched originals at first; the write adds the ids of the faces it inserts.
  OgpDetectedFaceMapping mapping;
  std::int64_t fileSize = 0;
};

namespace {

void ogpInsertUnlinkedBakeFaces(SqliteConnection& db, OgpBakeWrite& bake) {
  // Static, so that the reference taken below can bind to an empty list when a face has no
  // embedding.
  static const std::vector<float> kNoFeature;
  for (std::size_t i = 0; i < bake.image.faces.size(); ++i) {
    // Already linked to an original face, so no second face record is made.
    if (bake.mapping.faceIdByIndex.contains(i)) continue;
    const bool closed = bake.eyes && i < bake.eyes->closed_per_face.size() && bake.eyes->closed_per_face[i];
    const std::optional<double> probability =
        bake.eyes ? ogpStoredEyeOpenProbability(bake.eyes->min_open_per_face, i) : std::nullopt;
    const std::vector<float>& feature = i < bake.image.embeddings.size() ? bake.image.embeddings[i] : kNoFeature;
    // Recording the new id gives each detection a face id by the time the baked faces are written.
    // The cluster map is not extended, so these faces have no cluster there.
    bake.mapping.faceIdByIndex[i] = OgpClusterRepository::insertOgpFaceFromPipelineDetection(
        db, bake.image.faces[i], feature, closed, bake.imageId, probability);
  }
}

void ogpWriteBake(SqliteConnection& db, OgpBakeWrite& bake, std::int64_t nowMs) {
  // Has to run before replaceForImage(), which receives the id map completed here.
  ogpInsertUnlinkedBakeFaces(db, bake);
  OgpBakedFaceRepository::removeForImage(db, bake.imageId);
  OgpBakedImageRepository::removeForImage(db, bake.imageId);
  auto dimension = [](const std::optional<std::uint32_t>& v) {
    return v ? std::optional<std::int64_t>(*v) : std::nullopt;
  };
  OgpBakedImageRepository::upsert(db, bake.imageId, bake.path, dimension(bake.image.width),
                                  dimension(bake.image.height), bake.fileSize, nowMs);
  // Read back for the id of the stored row, which the baked faces need. A missing row throws
  // before the caller reaches commit().
  const std::optional<OgpBakedImageModel> stored = OgpBakedImageRepository::getByImageId(db, bake.imageId);
  if (!stored) throw OgpBakeError("烘焙记录写入失败");
  OgpBakedFaceRepository::replaceForImage(db, stored->id, bake.mapping.clusterIdByIndex, bake.eyes, bake.imageId,
                                          bake.image, bake.mapping.faceIdByIndex);
}

}  // namespace

// Keeps plain pointers to the database and the engine, so both must outlive the service and its
// running tasks.
OgpImageBakeService::OgpImageBakeService(AppDatabase& database, OgpImportEngine& engine, std::shared_ptr<AppClock> clock)
    : _database(&database), _engine(&engine), _clock(std::move(clock)) {}

// The parameters are taken by value because the coroutine suspends: its frame then owns them, and
// the progress handler's reference to onProgress stays valid while the stream is awaited.
QCoro::Task<bridge::OgpImportPipelineBatchOutput> OgpImageBakeService::detect(QString path, bool detectClosedEyes,
                                                                             OgpProgressCallback onProgress) {
  auto locking = _engine->heldResultLock().acquire();
  // The guard lives until the coroutine ends and so covers both the streaming and
  // takeImportBatch(). Released in between, it would let another holder of the lock come between
  // the run and the fetching of its result.
  EngineHeldResultLock::Guard guard = co_await locking;
  auto streaming = _engine->streamImportBatch(ogpImportInputs({path}, {}), detectClosedEyes,
                                              OgpImageImportEngineAnalyzer::kFaceQualityThreshold,
                                              [&onProgress](const bridge::OgpImportImageProgress&) {
                                                onProgress(0.6, QStringLiteral("正在检测人脸…"));
                                                return true;
                                              });
  co_await streaming;
  auto taking = _engine->takeImportBatch();
  co_return co_await taking;
}

QCoro::Task<> OgpImageBakeService::redetectAndPersist(QString bakedPath, bool detectClosedEyes, std::int64_t imageId,
                                                      OgpProgressCallback onProgress,
                                                      std::vector<OgpFaceModel> originalFaces) {
  OgpBakeWrite bake;
  bake.imageId = imageId;
  bake.path = normalizeAppPath(bakedPath);
  onProgress(0.55, QStringLiteral("正在检测人脸…"));
  auto detecting = detect(bake.path, detectClosedEyes, onProgress);
  const bridge::OgpImportPipelineBatchOutput output = co_await detecting;
  // Must precede front(), which is undefined on an empty list.
  if (output.image_results.empty()) throw OgpBakeError("烘焙图人脸检测失败");
  // Only one path was submitted, so the first result belongs to it.
  bake.image = output.image_results.front();
  if (!output.eye_results.empty()) bake.eyes = output.eye_results.front();
  bake.mapping = ogpMapDetectedFacesToOriginal(bake.image.faces, originalFaces);

  onProgress(0.85, QStringLiteral("正在保存烘焙人脸…"));
  bake.fileSize = QFileInfo(bake.path).size();
  const std::int64_t now = _clock->now().toMSecsSinceEpoch();
  // The lambda takes over `bake`, which must not be used after this line, and is mutable because
  // the write adds ids to the mapping.
  auto writing = _database->runWrite([bake = std::move(bake), now](SqliteConnection& db) mutable {
    SqliteTransaction transaction(db);
    ogpWriteBake(db, bake, now);
    transaction.commit();
  });
  co_await writing;
  // Reported only after the write has finished; the steps rise from 0.55 through 0.6 and 0.85 to
  // 0.95.
  onProgress(0.95, QStringLiteral("烘焙完成"));
}

QCoro::Task<> OgpImageBakeService::removeBakedDataForImage(std::int64_t imageId, QString projectFolder) {
  // Covers the finished image and its temporary file; either may be absent, so a repeated call
  // does no harm.
  for (const QString& path : {ogpBakedImagePath(projectFolder, imageId), ogpBakedImageTempPath(projectFolder, imageId)}) {
    if (QFileInfo::exists(path)) QFile::remove(path);
  }
  auto writing = _database->runWrite([imageId](SqliteConnection& db) {
    // One transaction for both removals, so the face rows are not removed without the image row.
    // The files above are outside it.
    SqliteTransaction transaction(db);
    OgpBakedFaceRepository::removeForImage(db, imageId);
    OgpBakedImageRepository::removeForImage(db, imageId);
    transaction.commit();
  });
  co_await writing;
}
