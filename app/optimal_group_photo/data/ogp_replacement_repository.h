// Face replacements and expression edits of best-group photos (ogp_face_replacements). Reads clamp stored
// values into their ranges; writes store the full row. Database failures reach the caller as exceptions.
#pragma once

#include <QSet>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "app_export.h"
#include "optimal_group_photo/data/ogp_replacement_pair.h"
#include "utils/app_clock.h"

class AppDatabase;
class SqliteConnection;

// The target of an upsert has no row: "目标脸不存在" or "烘焙目标脸不存在".
class APP_EXPORT OgpMissingTargetFaceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class APP_EXPORT OgpReplacementRepository {
 public:
  explicit OgpReplacementRepository(AppDatabase& database, std::shared_ptr<AppClock> clock = systemAppClock());

  // Replaces the target's row in one transaction; without `blendSeq` the row goes to the end of the photo's
  // timeline.
  QCoro::Task<> upsert(std::int64_t projectId, std::int64_t targetFaceId, std::optional<std::int64_t> targetBakedFaceId,
                       std::int64_t sourceFaceId, OgpReplacementWeights weights,
                       std::optional<std::int64_t> blendSeq = std::nullopt);
  // Puts a remembered replacement back as it was, with its own sequence number.
  QCoro::Task<> restorePair(OgpReplacementPair pair, std::int64_t projectId);
  // The photo's rows become exactly `pairs`, in one transaction.
  QCoro::Task<> restorePairsForImage(bool includeBaked, std::int64_t imageId, std::vector<OgpReplacementPair> pairs,
                                     std::int64_t projectId);
  QCoro::Task<> removeByTargetFace(std::int64_t targetFaceId, std::optional<std::int64_t> targetBakedFaceId);
  QCoro::Task<> removeAllForTargetFacesOnImage(std::int64_t imageId, bool includeBaked);
  QCoro::Task<std::optional<OgpReplacementPair>> pairForTarget(std::int64_t targetFaceId,
                                                               std::optional<std::int64_t> targetBakedFaceId);
  // By sequence, then target id; the rows of the photo's baked faces, or of its original faces.
  QCoro::Task<std::vector<OgpReplacementPair>> pairsForImageOrdered(std::int64_t imageId, bool usesBakedFaces);
  QCoro::Task<std::optional<OgpReplacementWeights>> weightsForTarget(std::int64_t targetFaceId,
                                                                     std::optional<std::int64_t> targetBakedFaceId);
  // Active target key to donor face id, and to the normalised replace range.
  QCoro::Task<std::map<std::int64_t, std::int64_t>> mapForProject(std::int64_t projectId);
  QCoro::Task<std::map<std::int64_t, double>> replaceRangeMapForProject(std::int64_t projectId);
  QCoro::Task<QSet<std::int64_t>> imageIdsWithReplacementsInProject(std::int64_t projectId);
  QCoro::Task<bool> imageHasReplacements(std::int64_t imageId, bool includeBaked);
  // Rows with this donor whose target face lies on another photo.
  QCoro::Task<std::int64_t> countAsDonorOnOtherImages(std::int64_t sourceFaceId, std::int64_t imageId);
  QCoro::Task<std::vector<OgpReplacementRemapSnapshot>> snapshotsForRemap(std::int64_t projectId);

  // The same on a caller's connection (inside its transaction).
  static void upsert(SqliteConnection& db, std::int64_t projectId, std::int64_t targetFaceId,
                     std::optional<std::int64_t> targetBakedFaceId, std::int64_t sourceFaceId,
                     const OgpReplacementWeights& weights, std::optional<std::int64_t> blendSeq, std::int64_t nowMs);
  static void restorePair(SqliteConnection& db, const OgpReplacementPair& pair, std::int64_t projectId, std::int64_t nowMs);
  static void removeAllForTargetFacesOnImage(SqliteConnection& db, std::int64_t imageId, bool includeBaked);
  static std::vector<OgpReplacementRemapSnapshot> snapshotsForRemap(SqliteConnection& db, std::int64_t projectId);

 private:
  std::int64_t nowMs() const;

  AppDatabase& _database;
  std::shared_ptr<AppClock> _clock;
};
