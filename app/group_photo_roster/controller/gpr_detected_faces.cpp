#include "group_photo_roster/controller/gpr_detected_faces.h"

#include "group_photo_roster/data/gpr_blobs.h"
#include "utils/app_platform_paths.h"

const bridge::ImageFaceResult* gprImageResultFor(const bridge::ClusterResult& result, const QString& path) {
  const QString wanted = normalizeAppPath(path);
  for (const bridge::ImageFaceResult& image : result.image_results) {
    if (normalizeAppPath(QString::fromStdString(image.image_path)) == wanted) return &image;
  }
  return nullptr;
}

QByteArray gprDetectedFaceFeature(const bridge::ImageFaceResult& image, std::size_t index) {
  if (index >= image.embeddings.size()) return {};
  return gprEncodeEmbedding(image.embeddings[index]);
}

std::optional<QByteArray> gprDetectedFaceLandmarkBlob(const bridge::FaceDetection& face) {
  if (!face.landmarks) return std::nullopt;
  return gprEncodeLandmarkBlob(GprFaceLandmark::fromEngine(*face.landmarks));
}

GprFaceBox gprDetectedFaceBox(const bridge::FaceDetection& face) {
  return {face.box.x, face.box.y, face.box.width, face.box.height};
}

QRectF gprDetectedFaceRect(const bridge::FaceDetection& face) {
  return {face.box.x, face.box.y, face.box.width, face.box.height};
}

GprGroupFaceInsertRow gprGroupFaceInsertRow(const bridge::ImageFaceResult& image, std::size_t index,
                                            std::optional<GprSeat> seat) {
  const bridge::FaceDetection& face = image.faces[index];
  GprGroupFaceInsertRow row;
  row.x = face.box.x;
  row.y = face.box.y;
  row.width = face.box.width;
  row.height = face.box.height;
  row.confidence = face.score;
  row.feature = gprDetectedFaceFeature(image, index);
  row.landmarkBlob = gprDetectedFaceLandmarkBlob(face);
  if (seat) {
    row.gridRow = seat->row;
    row.gridCol = seat->col;
  }
  return row;
}
