/*
 * Keeps the replacement rows of ogp_face_replacements and reads them back as pairs, settings, maps
 * and snapshots. The coroutine methods hand a lambda to the database's run or runWrite; the static
 * versions do their SQL on a given connection, so that a caller can use them inside its own
 * transaction. A target is addressed by its baked face id when one is given, otherwise by its
 * original face id. Storing a replacement deletes the target's row and inserts a new one, and full
 * settings pass through clamped() both when written and when read.
 */
#include "optimal_group_photo/data/ogp_replacement_repository.h"

#include "data/app_database.h"
#include "optimal_group_photo/data/ogp_blend_seq.h"
#include "optimal_group_photo/data/ogp_sql.h"

namespace {

// The settings columns with their defaults for NULL, in the order ogpReadWeights reads them.
constexpr const char* kOgpWeightColumns =
    "IFNULL(r.fusion_mode, 0), IFNULL(r.replace_eyes_only, 0), IFNULL(r.identity_enhance, 0), "
    "IFNULL(r.expression_weight, 1.0), IFNULL(r.eye_retarget_weight, 0.0), IFNULL(r.lip_retarget_weight, 0.0), "
    "IFNULL(r.face_sharpen_amount, 0.2), r.replace_range, r.expression_controls_json";
// Must equal the number of expressions in kOgpWeightColumns. Readers add it to their first
// settings column to find what follows, so a new setting has to change the column list, this count
// and ogpReadWeights together.
constexpr int kOgpWeightColumnCount = 9;

// Keeps NULL apart from a stored 0. This matters for the baked target id, where an empty value
// sends lookups and deletes to the original face instead.
std::optional<std::int64_t> ogpOptionalInt(const SqliteStatement& row, int column) {
  return row.isNull(column) ? std::nullopt : std::optional(row.int64(column));
}

// `first` is the index of the fusion mode column, and the other settings follow it in select
// order. With first = 2, as in ogpReadPairs, replace_range is column 9 and the controls JSON
// column 10.
OgpReplacementWeights ogpReadWeights(const SqliteStatement& row, int first) {
  OgpReplacementWeights weights;
  // Limited while still 64 bits wide, because a value outside the range of int could turn into a
  // valid mode in the cast. A stored 4294967297 becomes 100 here and 2 in clamped(); a bare cast
  // would make it 1.
  weights.fusionMode = static_cast<int>(std::min<std::int64_t>(100, std::max<std::int64_t>(-100, row.int64(first))));
  weights.replaceEyesOnly = row.int64(first + 1) != 0;
  weights.identityEnhance = row.int64(first + 2) != 0;
  weights.expressionWeight = row.real(first + 3);
  weights.eyeRetargetWeight = row.real(first + 4);
  weights.lipRetargetWeight = row.real(first + 5);
  weights.faceSharpenAmount = row.real(first + 6);
  // The select gives this column no default, so a NULL arrives here and ogpNormalizeCropScale
  // alone decides what a row without a range gets.
  weights.replaceRange = ogpNormalizeCropScale(row.isNull(first + 7) ? std::nullopt : std::optional(row.real(first + 7)));
  if (!row.isNull(first + 8)) weights.expressionControlsJson = row.text(first + 8);
  return weights.clamped();
}

// `tail` comes after the FROM clause, holds joins, filter and order, and must call the table r.
// The columns stand in the order ogpReadPairs indexes them: two face ids, the settings from 2 to
// 10, then the sequence number and the two baked ids at 11 to 13.
std::string ogpPairSelect(const char* tail) {
  return std::string("SELECT IFNULL(r.target_face_id, 0), r.source_face_id, ") + kOgpWeightColumns +
         ", IFNULL(r.blend_seq, 0), r.target_baked_face_id, r.source_baked_face_id FROM ogp_face_replacements r " + tail;
}

std::vector<OgpReplacementPair> ogpReadPairs(SqliteStatement& statement) {
  std::vector<OgpReplacementPair> pairs;
  while (statement.step()) {
    OgpReplacementPair pair;
    pair.targetFaceId = statement.int64(0);
    pair.sourceFaceId = statement.int64(1);
    pair.weights = ogpReadWeights(statement, 2);
    constexpr int kAfter = 2 + kOgpWeightColumnCount;
    pair.blendSeq = statement.int64(kAfter);
    pair.targetBakedFaceId = ogpOptionalInt(statement, kAfter + 1);
    pair.sourceBakedFaceId = ogpOptionalInt(statement, kAfter + 2);
    pairs.push_back(std::move(pair));
  }
  return pairs;
}

// When a baked id is given, targetFaceId plays no part in the search. The result holds one pair at
// most.
std::vector<OgpReplacementPair> ogpPairsFor(SqliteConnection& db, std::int64_t targetFaceId,
                                            std::optional<std::int64_t> targetBakedFaceId) {
  SqliteStatement statement = db.prepare(ogpPairSelect(targetBakedFaceId ? "WHERE r.target_baked_face_id = ? LIMIT 1"
                                                                         : "WHERE r.target_face_id = ? LIMIT 1"));
  statement.bind(1, targetBakedFaceId.value_or(targetFaceId));
  return ogpReadPairs(statement);
}

// A target without a row is no error; nothing is deleted then. With a baked id, only rows naming
// that baked face go, and a row that names just the original face stays.
void ogpDeleteTargetRow(SqliteConnection& db, std::int64_t targetFaceId, std::optional<std::int64_t> targetBakedFaceId) {
  db.prepare(targetBakedFaceId ? "DELETE FROM ogp_face_replacements WHERE target_baked_face_id = ?"
                               : "DELETE FROM ogp_face_replacements WHERE target_face_id = ?")
      .bind(1, targetBakedFaceId.value_or(targetFaceId))
      .run();
}

void ogpInsertReplacementRow(SqliteConnection& db, std::int64_t projectId, const OgpReplacementPair& pair, std::int64_t nowMs) {
  // Clamped here as well, because a pair given to restorePair comes straight from the caller and
  // may never have passed through clamped().
  const OgpReplacementWeights w = pair.weights.clamped();
  // The bind numbers below follow this column list, which is ordered differently from
  // ogpPairSelect: the baked target is third here, before the donor face. A new column shifts
  // every number after it.
  SqliteStatement insert = db.prepare(
      "INSERT INTO ogp_face_replacements (project_id, target_face_id, target_baked_face_id, source_face_id, "
      "source_baked_face_id, fusion_mode, replace_eyes_only, identity_enhance, expression_weight, eye_retarget_weight, "
      "lip_retarget_weight, face_sharpen_amount, replace_range, expression_controls_json, blend_seq, updated_at) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  insert.bind(1, projectId);
  // An id below 1 is stored as NULL. This mirrors the IFNULL(..., 0) in ogpPairSelect, so a pair
  // without an original target can be read and written back without gaining a false face id 0.
  ogp_sql::bindOrNull(insert, 2, pair.targetFaceId >= 1 ? std::optional(pair.targetFaceId) : std::nullopt);
  ogp_sql::bindOrNull(insert, 3, pair.targetBakedFaceId);
  insert.bind(4, pair.sourceFaceId);
  ogp_sql::bindOrNull(insert, 5, pair.sourceBakedFaceId);
  insert.bind(6, w.fusionMode)
      .bind(7, w.replaceEyesOnly ? 1 : 0)
      .bind(8, w.identityEnhance ? 1 : 0)
      .bind(9, w.expressionWeight)
      .bind(10, w.eyeRetargetWeight)
      .bind(11, w.lipRetargetWeight)
      .bind(12, w.faceSharpenAmount)
      .bind(13, w.replaceRange);
  ogp_sql::bindOrNull(insert, 14, w.expressionControlsJson);
  insert.bind(15, pair.blendSeq).bind(16, nowMs).run();
}

// Finds the photo whose timeline the row belongs to and doubles as the check that the target
// exists. With a baked id only ogp_baked_faces is consulted, so targetFaceId may then be 0.
std::int64_t ogpTargetImageId(SqliteConnection& db, std::int64_t targetFaceId, std::optional<std::int64_t> targetBakedFaceId) {
  if (targetBakedFaceId) {
    const auto image = ogp_sql::firstInt(db, "SELECT image_id FROM ogp_baked_faces WHERE id = ?", *targetBakedFaceId);
    if (!image) throw OgpMissingTargetFaceError("烘焙目标脸不存在");
    return *image;
  }
  const auto image = ogp_sql::firstInt(db, "SELECT image_id FROM ogp_faces WHERE id = ?", targetFaceId);
  if (!image) throw OgpMissingTargetFaceError("目标脸不存在");
  return *image;
}

}  // namespace

OgpReplacementRepository::OgpReplacementRepository(AppDatabase& database, std::shared_ptr<AppClock> clock)
    : _database(database), _clock(std::move(clock)) {}

// The source of updated_at for the coroutine methods; the static versions take the time as an
// argument instead.
std::int64_t OgpReplacementRepository::nowMs() const { return _clock->now().toMSecsSinceEpoch(); }

void OgpReplacementRepository::upsert(SqliteConnection& db, std::int64_t projectId, std::int64_t targetFaceId,
                                      std::optional<std::int64_t> targetBakedFaceId, std::int64_t sourceFaceId,
                                      const OgpReplacementWeights& weights, std::optional<std::int64_t> blendSeq,
                                      std::int64_t nowMs) {
  // Comes first because it throws for an unknown target: at this point the target's old row has
  // not been deleted yet.
  const std::int64_t imageId = ogpTargetImageId(db, targetFaceId, targetBakedFaceId);
  // Allocated before the old row goes, so that the replaced row's own number still counts.
  OgpReplacementPair pair;
  pair.targetFaceId = targetFaceId;
  pair.sourceFaceId = sourceFaceId;
  pair.weights = weights;
  pair.blendSeq = blendSeq.value_or(ogpAllocateBlendSeqForImage(db, imageId));
  // sourceBakedFaceId stays empty, so an upserted row holds NULL there. A pair handed to
  // restorePair can carry one.
  pair.targetBakedFaceId = targetBakedFaceId;
  ogpDeleteTargetRow(db, targetFaceId, targetBakedFaceId);
  ogpInsertReplacementRow(db, projectId, pair, nowMs);
}

// Unlike upsert, this looks up no photo and allocates no number: the pair's blendSeq is written as
// it stands, and a vanished target raises no OgpMissingTargetFaceError. The settings are still
// clamped, and updated_at becomes nowMs.
void OgpReplacementRepository::restorePair(SqliteConnection& db, const OgpReplacementPair& pair, std::int64_t projectId,
                                           std::int64_t nowMs) {
  ogpDeleteTargetRow(db, pair.targetFaceId, pair.targetBakedFaceId);
  ogpInsertReplacementRow(db, projectId, pair, nowMs);
}

void OgpReplacementRepository::removeAllForTargetFacesOnImage(SqliteConnection& db, std::int64_t imageId, bool includeBaked) {
  if (includeBaked) {
    db.prepare("DELETE FROM ogp_face_replacements WHERE target_baked_face_id IN (SELECT id FROM ogp_baked_faces WHERE image_id = ?)")
        .bind(1, imageId)
        .run();
  }
  // Runs whatever includeBaked says. A row that names both an original face on this photo and a
  // baked one is therefore deleted even when includeBaked is false; a row with only a baked target
  // then stays.
  db.prepare("DELETE FROM ogp_face_replacements WHERE target_face_id IN (SELECT id FROM ogp_faces WHERE image_id = ?)")
      .bind(1, imageId)
      .run();
}

// Has to run while the old face rows still exist, since the photo ids are read through them. The
// inner joins leave out a replacement when either face or its photo has no row, and so also one
// that names only a baked target.
std::vector<OgpReplacementRemapSnapshot> OgpReplacementRepository::snapshotsForRemap(SqliteConnection& db,
                                                                                      std::int64_t projectId) {
  SqliteStatement statement = db.prepare(
      std::string("SELECT r.target_face_id, r.source_face_id, ti.id, si.id, ") + kOgpWeightColumns +
      ", IFNULL(r.blend_seq, 0), r.target_baked_face_id FROM ogp_face_replacements r "
      "JOIN ogp_faces tf ON r.target_face_id = tf.id JOIN ogp_images ti ON tf.image_id = ti.id "
      "JOIN ogp_faces sf ON r.source_face_id = sf.id JOIN ogp_images si ON sf.image_id = si.id "
      "WHERE r.project_id = ? ORDER BY r.id");
  statement.bind(1, projectId);
  std::vector<OgpReplacementRemapSnapshot> snapshots;
  while (statement.step()) {
    OgpReplacementRemapSnapshot snapshot;
    snapshot.targetFaceId = statement.int64(0);
    snapshot.sourceFaceId = statement.int64(1);
    snapshot.targetImageId = statement.int64(2);
    snapshot.sourceImageId = statement.int64(3);
    snapshot.weights = ogpReadWeights(statement, 4);
    // Four ids come before the settings here, so the sequence number is column 13 and the baked
    // target column 14.
    constexpr int kAfter = 4 + kOgpWeightColumnCount;
    snapshot.blendSeq = statement.int64(kAfter);
    snapshot.targetBakedFaceId = ogpOptionalInt(statement, kAfter + 1);
    snapshots.push_back(std::move(snapshot));
  }
  return snapshots;
}

QCoro::Task<> OgpReplacementRepository::upsert(std::int64_t projectId, std::int64_t targetFaceId,
                                               std::optional<std::int64_t> targetBakedFaceId, std::int64_t sourceFaceId,
                                               OgpReplacementWeights weights, std::optional<std::int64_t> blendSeq) {
  const std::int64_t now = nowMs();
  auto task = _database.runWrite([=, weights = weights.clamped()](SqliteConnection& db) {
    // The static upsert opens no transaction itself. commit() is reached only after both its
    // delete and its insert have succeeded.
    SqliteTransaction transaction(db);
    upsert(db, projectId, targetFaceId, targetBakedFaceId, sourceFaceId, weights, blendSeq, now);
    transaction.commit();
  });
  co_await task;
}

QCoro::Task<> OgpReplacementRepository::restorePair(OgpReplacementPair pair, std::int64_t projectId) {
  const std::int64_t now = nowMs();
  auto task = _database.runWrite([pair = std::move(pair), projectId, now](SqliteConnection& db) {
    SqliteTransaction transaction(db);
    restorePair(db, pair, projectId, now);
    transaction.commit();
  });
  co_await task;
}

// An empty `pairs` simply clears the photo. The pairs are not compared with imageId, so callers
// must pass only those whose targets lie on this photo.
QCoro::Task<> OgpReplacementRepository::restorePairsForImage(bool includeBaked, std::int64_t imageId,
                                                             std::vector<OgpReplacementPair> pairs, std::int64_t projectId) {
  const std::int64_t now = nowMs();
  auto task = _database.runWrite([includeBaked, imageId, pairs = std::move(pairs), projectId, now](SqliteConnection& db) {
    SqliteTransaction transaction(db);
    removeAllForTargetFacesOnImage(db, imageId, includeBaked);
    // restorePair deletes the target's row before it inserts, so of two pairs for the same target
    // the later one remains.
    for (const OgpReplacementPair& pair : pairs) restorePair(db, pair, projectId, now);
    transaction.commit();
  });
  co_await task;
}

QCoro::Task<> OgpReplacementRepository::removeByTargetFace(std::int64_t targetFaceId,
                                                           std::optional<std::int64_t> targetBakedFaceId) {
  // A single DELETE, which SQLite applies completely or not at all, so no explicit transaction is
  // opened.
  auto task = _database.runWrite(
      [targetFaceId, targetBakedFaceId](SqliteConnection& db) { ogpDeleteTargetRow(db, targetFaceId, targetBakedFaceId); });
  co_await task;
}

QCoro::Task<> OgpReplacementRepository::removeAllForTargetFacesOnImage(std::int64_t imageId, bool includeBaked) {
  auto task = _database.runWrite(
      [imageId, includeBaked](SqliteConnection& db) { removeAllForTargetFacesOnImage(db, imageId, includeBaked); });
  co_await task;
}

QCoro::Task<std::optional<OgpReplacementPair>> OgpReplacementRepository::pairForTarget(
    std::int64_t targetFaceId, std::optional<std::int64_t> targetBakedFaceId) {
  auto task = _database.run([targetFaceId, targetBakedFaceId](SqliteConnection& db) -> std::optional<OgpReplacementPair> {
    std::vector<OgpReplacementPair> pairs = ogpPairsFor(db, targetFaceId, targetBakedFaceId);
    // A target face that does not exist gives the same empty result as one without a replacement;
    // only upsert treats it as an error.
    if (pairs.empty()) return std::nullopt;
    return pairs.front();
  });
  co_return co_await task;
}

QCoro::Task<std::vector<OgpReplacementPair>> OgpReplacementRepository::pairsForImageOrdered(std::int64_t imageId,
                                                                                            bool usesBakedFaces) {
  auto task = _database.run([imageId, usesBakedFaces](SqliteConnection& db) {
    // The target id breaks ties between equal sequence numbers and so keeps the order repeatable.
    // SQLite sorts a NULL blend_seq first, and such a row is read with the number 0.
    SqliteStatement statement = db.prepare(ogpPairSelect(
        usesBakedFaces ? "JOIN ogp_baked_faces bf ON r.target_baked_face_id = bf.id WHERE bf.image_id = ? "
                         "ORDER BY r.blend_seq ASC, r.target_baked_face_id ASC"
                       : "JOIN ogp_faces f ON r.target_face_id = f.id WHERE f.image_id = ? "
                         "ORDER BY r.blend_seq ASC, r.target_face_id ASC"));
    statement.bind(1, imageId);
    return ogpReadPairs(statement);
  });
  co_return co_await task;
}

QCoro::Task<std::optional<OgpReplacementWeights>> OgpReplacementRepository::weightsForTarget(
    std::int64_t targetFaceId, std::optional<std::int64_t> targetBakedFaceId) {
  auto reading = pairForTarget(targetFaceId, targetBakedFaceId);
  const std::optional<OgpReplacementPair> pair = co_await reading;
  if (!pair) co_return std::nullopt;
  // Already clamped, because pairForTarget builds its pair through ogpReadWeights.
  co_return pair->weights;
}

QCoro::Task<std::map<std::int64_t, std::int64_t>> OgpReplacementRepository::mapForProject(std::int64_t projectId) {
  auto task = _database.run([projectId](SqliteConnection& db) {
    // COALESCE picks the key as activeTargetKey() does: a row with target face 12 and baked target
    // 30 is filed under 30.
    SqliteStatement statement = db.prepare(
        "SELECT COALESCE(target_baked_face_id, target_face_id), source_face_id FROM ogp_face_replacements WHERE project_id = ?");
    statement.bind(1, projectId);
    std::map<std::int64_t, std::int64_t> sources;
    while (statement.step()) {
      // A row that names neither target has no key and is left out, where activeTargetKey() would
      // give 0.
      if (!statement.isNull(0)) sources[statement.int64(0)] = statement.int64(1);
    }
    return sources;
  });
  co_return co_await task;
}

QCoro::Task<std::map<std::int64_t, double>> OgpReplacementRepository::replaceRangeMapForProject(std::int64_t projectId) {
  auto task = _database.run([projectId](SqliteConnection& db) {
    SqliteStatement statement = db.prepare(
        "SELECT COALESCE(target_baked_face_id, target_face_id), replace_range FROM ogp_face_replacements WHERE project_id = ?");
    statement.bind(1, projectId);
    std::map<std::int64_t, double> ranges;
    while (statement.step()) {
      if (statement.isNull(0)) continue;
      // A row with a NULL range still gets an entry, normalised as in ogpReadWeights. A target
      // missing from the map thus has no replacement, rather than one without a range.
      ranges[statement.int64(0)] = ogpNormalizeCropScale(statement.isNull(1) ? std::nullopt : std::optional(statement.real(1)));
    }
    return ranges;
  });
  co_return co_await task;
}

QCoro::Task<QSet<std::int64_t>> OgpReplacementRepository::imageIdsWithReplacementsInProject(std::int64_t projectId) {
  auto task = _database.run([projectId](SqliteConnection& db) {
    SqliteStatement statement = db.prepare(
        "SELECT f.image_id FROM ogp_face_replacements r JOIN ogp_faces f ON r.target_face_id = f.id WHERE r.project_id = ? "
        "UNION SELECT bf.image_id FROM ogp_face_replacements r JOIN ogp_baked_faces bf ON r.target_baked_face_id = bf.id "
        "WHERE r.project_id = ?");
    // Each half of the UNION has its own placeholder, so the project id is bound twice. A row with
    // both targets can match in both halves; a photo still appears once.
    statement.bind(1, projectId).bind(2, projectId);
    QSet<std::int64_t> images;
    while (statement.step()) images.insert(statement.int64(0));
    return images;
  });
  co_return co_await task;
}

QCoro::Task<bool> OgpReplacementRepository::imageHasReplacements(std::int64_t imageId, bool includeBaked) {
  auto task = _database.run([imageId, includeBaked](SqliteConnection& db) {
    const auto count = [&db, imageId](const char* sql) { return ogp_sql::firstInt(db, sql, imageId).value_or(0); };
    // Baked targets are counted first and can settle the answer alone. With includeBaked false, a
    // photo whose rows name only baked targets reports false.
    if (includeBaked && count("SELECT COUNT(*) FROM ogp_face_replacements r JOIN ogp_baked_faces bf "
                              "ON r.target_baked_face_id = bf.id WHERE bf.image_id = ?") > 0) {
      return true;
    }
    return count("SELECT COUNT(*) FROM ogp_face_replacements r JOIN ogp_faces f ON r.target_face_id = f.id "
                 "WHERE f.image_id = ?") > 0;
  });
  co_return co_await task;
}

QCoro::Task<std::int64_t> OgpReplacementRepository::countAsDonorOnOtherImages(std::int64_t sourceFaceId, std::int64_t imageId) {
  auto task = _database.run([sourceFaceId, imageId](SqliteConnection& db) {
    // Counts rows, not photos, and finds the photo through the original target face, so a row with
    // only a baked target is not counted. If the donor is used once on photo 1 and twice on photo
    // 2, asking with photo 1 gives 2.
    SqliteStatement statement = db.prepare(
        "SELECT COUNT(*) FROM ogp_face_replacements r JOIN ogp_faces f ON r.target_face_id = f.id "
        "WHERE r.source_face_id = ? AND f.image_id != ?");
    statement.bind(1, sourceFaceId).bind(2, imageId);
    return statement.step() ? statement.int64(0) : 0;
  });
  co_return co_await task;
}

QCoro::Task<std::vector<OgpReplacementRemapSnapshot>> OgpReplacementRepository::snapshotsForRemap(std::int64_t projectId) {
  // Reads in a database call of its own. A caller that takes the snapshot and rewrites the faces
  // in one transaction uses the static version.
  auto task = _database.run([projectId](SqliteConnection& db) { return snapshotsForRemap(db, projectId); });
  co_return co_await task;
}
