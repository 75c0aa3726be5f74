/*
 * Turns database rows into faces and faces into the shared FaceModel. A row is read column by
 * column through one reader, which then also serves to build the joined photo. The eye-open value
 * has three states that have to stay apart: not checked, checked without finding eyes, and a real
 * probability.
 */
#include "optimal_group_photo/data/ogp_face_model.h"

#include "data/record_row.h"
#include "optimal_group_photo/data/ogp_landmarks106.h"

namespace {

std::optional<OgpImageModel> ogpJoinedImage(const RecordRowReader& reader) {
  // The face's own image_id names the same photo, so it stands in when the join gives no img_id.
  const QString idKey = reader.has(QStringLiteral("img_id")) ? QStringLiteral("img_id") : QStringLiteral("image_id");
  // A row without the joined photo ends here, before the required reads below could fail on it.
  if (!reader.has(idKey) || !reader.has(QStringLiteral("image_path")) || !reader.has(QStringLiteral("project_id")))
    return std::nullopt;
  // No deleted flag is read from a joined row, so isDeleted keeps its default of false.
  OgpImageModel image;
  image.id = reader.requiredInt(idKey);
  image.projectId = reader.requiredInt(QStringLiteral("project_id"));
  image.path = reader.requiredText(QStringLiteral("image_path"));
  image.sourcePath = reader.optionalText(QStringLiteral("image_source_path"));
  image.width = reader.optionalInt(QStringLiteral("image_width"));
  image.height = reader.optionalInt(QStringLiteral("image_height"));
  image.fileSize = reader.optionalInt(QStringLiteral("image_file_size"));
  image.createdAt = reader.intOrZero(QStringLiteral("image_created_at"));
  image.starRating = OgpImageModel::clampStarRating(reader.intOrZero(QStringLiteral("image_star_rating")));
  return image;
}

}  // namespace

OgpFaceModel OgpFaceModel::fromMap(const RecordRow& row) {
  const RecordRowReader reader(row, QStringLiteral("OgpFaceModel"));
  OgpFaceModel face;
  face.id = reader.requiredInt(QStringLiteral("id"));
  face.imageId = reader.requiredInt(QStringLiteral("image_id"));
  face.clusterId = reader.optionalInt(QStringLiteral("cluster_id"));
  face.x = reader.requiredReal(QStringLiteral("x"));
  face.y = reader.requiredReal(QStringLiteral("y"));
  face.width = reader.requiredReal(QStringLiteral("width"));
  face.height = reader.requiredReal(QStringLiteral("height"));
  face.feature = reader.optionalBlob(QStringLiteral("feature"));
  face.landmarks = FaceLandmarks::fromRow(reader);
  face.landmarks106 = decodeOgpLandmarks106(reader.optionalText(QStringLiteral("landmarks_106_json")));
  face.confidence = reader.optionalReal(QStringLiteral("confidence"));
  face.hasClosedEye = reader.flagNotZero(QStringLiteral("has_closed_eye"));
  face.minEyeOpenProb = reader.optionalReal(QStringLiteral("min_eye_open_prob"));
  face.headPitchDeg = reader.optionalReal(QStringLiteral("head_pitch_deg"));
  face.headYawDeg = reader.optionalReal(QStringLiteral("head_yaw_deg"));
  face.headRollDeg = reader.optionalReal(QStringLiteral("head_roll_deg"));
  face.image = ogpJoinedImage(reader);
  face.originalFaceId = reader.optionalInt(QStringLiteral("original_face_id"));
  // The presence of the column decides, not its value.
  face.isBaked = row.contains(QStringLiteral("baked_image_id"));
  return face;
}

std::optional<double> OgpFaceModel::eyeOpenProbability() const {
  // Filters out the negative marker, so that callers never take -1 for a very low probability.
  if (!minEyeOpenProb || *minEyeOpenProb < 0) return std::nullopt;
  return minEyeOpenProb;
}

std::optional<double> ogpStoredEyeOpenProbability(const std::vector<std::optional<float>>& probabilities,
                                                  std::size_t index) {
  if (index >= probabilities.size()) return std::nullopt;
  // With the output {0.25, none}, index 0 gives 0.25, index 1 gives -1 and index 2 has already
  // returned none above.
  return probabilities[index] ? static_cast<double>(*probabilities[index]) : kOgpEyesNotLocated;
}

FaceModel ogpFaceToFcFace(const OgpFaceModel& face) {
  FaceModel converted;
  converted.id = face.id;
  converted.imageId = face.imageId;
  converted.clusterId = face.clusterId;
  converted.x = face.x;
  converted.y = face.y;
  converted.width = face.width;
  converted.height = face.height;
  converted.confidence = face.confidence;
  // FaceModel gets an empty array for a missing feature, so the two cases can't be told apart
  // after the conversion.
  converted.feature = face.feature.value_or(QByteArray());
  converted.landmarks = face.landmarks;
  // Only these six photo fields go across; the RAW source path, import time and star rating stay
  // behind.
  if (face.image) {
    ImageModel image;
    image.id = face.image->id;
    image.projectId = face.image->projectId;
    image.path = face.image->path;
    image.width = face.image->width;
    image.height = face.image->height;
    image.fileSize = face.image->fileSize;
    converted.image = image;
  }
  return converted;
}
