/*
 * Writes face rows through one prepared statement that is reset and bound again for each row. The
 * plain and the baked table share the first 23 parameters, and baked rows add three links at the
 * end. For baked rows setBakedLinks comes before insert, because the links are taken from the
 * object and not from the face. Eye verdicts are written separately, as updates of existing rows.
 */
#include "optimal_group_photo/data/ogp_face_row_insert.h"

#include <string>

#include "data/face/face_feature.h"
#include "optimal_group_photo/data/ogp_landmarks106.h"
#include "optimal_group_photo/data/ogp_sql.h"

namespace {

// The parenthesis stays open here and in the VALUES text, so that ogpFaceInsertSql can append the
// link columns or close both.
constexpr const char* kOgpFaceInsertColumns =
    "(image_id, x, y, width, height, confidence, feature, has_closed_eye, min_eye_open_prob, "
    "head_pitch_deg, head_yaw_deg, head_roll_deg, left_eye_x, left_eye_y, right_eye_x, right_eye_y, nose_x, nose_y, "
    "left_mouth_x, left_mouth_y, right_mouth_x, right_mouth_y, landmarks_106_json";
constexpr const char* kOgpFaceInsertValues = "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?";
// Parameters count from 1: the five points fill 13 to 22, the 106 points 23 and the links 24 to
// 26. A new column in the middle shifts these constants and the literal numbers in both insert
// methods.
constexpr int kOgpFirstBakedLinkParameter = 24;
constexpr int kOgpFirstLandmarkParameter = 13;
constexpr int kOgpLandmarks106Parameter = 23;

std::optional<double> ogpPoseValue(const std::optional<float>& value) {
  return value ? std::optional<double>(*value) : std::nullopt;
}

std::optional<std::vector<QPointF>> ogpEnginePoints(const bridge::FaceDetection& detection) {
  if (!detection.landmarks || !detection.landmarks->points) return std::nullopt;
  std::vector<QPointF> points;
  points.reserve(detection.landmarks->points->size());
  for (const bridge::Point2F& point : *detection.landmarks->points) points.emplace_back(point.x, point.y);
  return points;
}

std::string ogpFaceInsertSql(bool baked) {
  return std::string(baked ? "INSERT INTO ogp_baked_faces " : "INSERT INTO ogp_faces ") + kOgpFaceInsertColumns +
         (baked ? ", baked_image_id, original_face_id, cluster_id) " : ") ") + kOgpFaceInsertValues +
         (baked ? ", ?, ?, ?)" : ")");
}

}  // namespace

OgpFaceRowInsert::OgpFaceRowInsert(SqliteConnection& db) : OgpFaceRowInsert(db, false) {}

// The connection is held by reference and must outlive this object.
OgpFaceRowInsert::OgpFaceRowInsert(SqliteConnection& db, bool baked)
    : _db(db), _baked(baked), _statement(db.prepare(ogpFaceInsertSql(baked))) {}

OgpFaceRowInsert OgpFaceRowInsert::forBakedFaces(SqliteConnection& db) { return OgpFaceRowInsert(db, true); }

// All three links are replaced together and stay in force for later inserts until the next call.
void OgpFaceRowInsert::setBakedLinks(std::int64_t bakedImageId, std::optional<std::int64_t> originalFaceId,
                                     std::optional<std::int64_t> clusterId) {
  _links = BakedLinks{bakedImageId, originalFaceId, clusterId};
}

void OgpFaceRowInsert::bindBakedLinks() {
  // The plain statement ends at parameter 23, so there is nothing to bind the links to.
  if (!_baked) return;
  _statement.bind(kOgpFirstBakedLinkParameter, _links.bakedImageId);
  ogp_sql::bindOrNull(_statement, kOgpFirstBakedLinkParameter + 1, _links.originalFaceId);
  ogp_sql::bindOrNull(_statement, kOgpFirstBakedLinkParameter + 2, _links.clusterId);
}

std::int64_t OgpFaceRowInsert::insert(std::int64_t imageId, const bridge::FaceDetection& detection,
                                      const std::vector<float>& feature, bool hasClosedEye,
                                      std::optional<double> minEyeOpenProb) {
  // SQLite takes new bindings only after a reset, and a reset alone keeps the old values. Hence
  // optional values are bound as NULL rather than skipped, or the previous row's value would be
  // stored again.
  _statement.reset();
  _statement.bind(1, imageId)
      .bind(2, double{detection.box.x})
      .bind(3, double{detection.box.y})
      .bind(4, double{detection.box.width})
      .bind(5, double{detection.box.height})
      .bind(6, double{detection.score})
      .bindBlob(7, encodeFaceFeature(feature))
      .bind(8, hasClosedEye ? 1 : 0);
  ogp_sql::bindOrNull(_statement, 9, minEyeOpenProb);
  ogp_sql::bindOrNull(_statement, 10, ogpPoseValue(detection.pitch_deg));
  ogp_sql::bindOrNull(_statement, 11, ogpPoseValue(detection.yaw_deg));
  ogp_sql::bindOrNull(_statement, 12, ogpPoseValue(detection.roll_deg));
  // Without landmarks an empty set is still bound, which covers parameters 13 to 22.
  const FaceLandmarks five = detection.landmarks ? FaceLandmarks::fromEngine(*detection.landmarks) : FaceLandmarks{};
  five.bindTo(_statement, kOgpFirstLandmarkParameter);
  ogp_sql::bindOrNull(_statement, kOgpLandmarks106Parameter, encodeOgpLandmarks106(ogpEnginePoints(detection)));
  bindBakedLinks();
  _statement.run();
  // Must directly follow the run, since another insert on this connection would change the id.
  return _db.lastInsertRowId();
}

// The id and clusterId of the given face are not written; a baked row's cluster comes from the
// links.
std::int64_t OgpFaceRowInsert::insert(const OgpFaceModel& face) {
  _statement.reset();
  _statement.bind(1, face.imageId).bind(2, face.x).bind(3, face.y).bind(4, face.width).bind(5, face.height);
  ogp_sql::bindOrNull(_statement, 6, face.confidence);
  _statement.bindBlob(7, face.feature.value_or(QByteArray())).bind(8, face.hasClosedEye ? 1 : 0);
  ogp_sql::bindOrNull(_statement, 9, face.minEyeOpenProb);
  ogp_sql::bindOrNull(_statement, 10, face.headPitchDeg);
  ogp_sql::bindOrNull(_statement, 11, face.headYawDeg);
  ogp_sql::bindOrNull(_statement, 12, face.headRollDeg);
  // The left eye's x decides for all points: without it the 106 points are dropped too.
  const bool withPoints = face.landmarks.leftEyeX().has_value();
  (withPoints ? face.landmarks : FaceLandmarks{}).bindTo(_statement, kOgpFirstLandmarkParameter);
  ogp_sql::bindOrNull(_statement, kOgpLandmarks106Parameter,
                      withPoints ? encodeOgpLandmarks106(face.landmarks106) : std::nullopt);
  bindBakedLinks();
  _statement.run();
  return _db.lastInsertRowId();
}

// No transaction is opened here, so making the updates all-or-nothing is up to the caller. If a
// face occurs twice, its later verdict stands.
void ogpWriteEyeStates(SqliteConnection& db, bool baked, const std::vector<OgpEyeStateUpdate>& updates) {
  SqliteStatement update = db.prepare(baked ? "UPDATE ogp_baked_faces SET has_closed_eye = ?, min_eye_open_prob = ? WHERE id = ?"
                                            : "UPDATE ogp_faces SET has_closed_eye = ?, min_eye_open_prob = ? WHERE id = ?");
  for (const OgpEyeStateUpdate& state : updates) {
    update.reset();
    update.bind(1, state.hasClosed ? 1 : 0);
    // A verdict without a probability writes NULL, which puts the face back to unchecked.
    ogp_sql::bindOrNull(update, 2, state.minEyeOpenProb);
    update.bind(3, state.faceId).run();
  }
}
