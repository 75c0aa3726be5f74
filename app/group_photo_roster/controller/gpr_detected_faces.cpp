/*
 * Converts the engine's detections into the values the roster stores and compares. A caller finds
 * the image result for its path and then turns single faces, by index, into boxes, blobs or insert
 * rows. Faces found on an enlarged or reduced crop are first mapped back to photo coordinates. The
 * functions keep no state and do not change their input.
 */
#include "group_photo_roster/controller/gpr_detected_faces.h"

#include "group_photo_roster/data/gpr_blobs.h"
#include "utils/app_platform_paths.h"

// There is no fallback to another image, so callers must handle null. The pointer is valid only as
// long as result is, and with duplicate paths the first entry wins.
const bridge::ImageFaceResult* gprImageResultFor(const bridge::ClusterResult& result, const QString& path) {
  const QString wanted = normalizeAppPath(path);
  for (const bridge::ImageFaceResult& image : result.image_results) {
    if (normalizeAppPath(QString::fromStdString(image.image_path)) == wanted) return &image;
  }
  return nullptr;
}

// The index is the face's place in image.faces; embeddings run parallel to it but may be fewer.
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

// The index must be below image.faces.size(), as it is not checked here. A missing embedding is
// fine and gives an empty feature. Without a seat, the grid row and column keep their defaults.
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

// Scales from JPEG pixels to crop pixels, then adds the crop's origin. A 400-wide crop at x = 100
// saved 200 wide gives sx = 2, so u = 30 becomes 160 and a box width of 25 becomes 50.
bridge::FaceDetection gprFaceFromCrop(const bridge::FaceDetection& face, const bridge::GprCropRegionJpegResult& crop) {
  // A JPEG size below 1 would mean dividing by zero, so the scale falls back to 1.
  const double sx = crop.jpeg_width >= 1 ? crop.crop_width / crop.jpeg_width : 1;
  const double sy = crop.jpeg_height >= 1 ? crop.crop_height / crop.jpeg_height : 1;
  const auto mapX = [&](float u) { return static_cast<float>(crop.crop_x + u * sx); };
  const auto mapY = [&](float v) { return static_cast<float>(crop.crop_y + v * sy); };
  const auto mapPoint = [&](const bridge::Point2F& point) { return bridge::Point2F{mapX(point.x), mapY(point.y)}; };
  // Starting from a copy keeps the score and the other fields as detected.
  bridge::FaceDetection mapped = face;
  // Width and height are lengths, so they are scaled but not shifted.
  mapped.box = {mapX(face.box.x), mapY(face.box.y), static_cast<float>(face.box.width * sx),
                static_cast<float>(face.box.height * sy)};
  if (mapped.landmarks) {
    bridge::FaceLandmark& points = *mapped.landmarks;
    for (bridge::Point2F* point : {&points.left_eye, &points.right_eye, &points.nose, &points.left_mouth, &points.right_mouth}) {
      *point = mapPoint(*point);
    }
    // The five named points and the optional longer list must move together, or they would
    // describe different places.
    if (points.points) {
      for (bridge::Point2F& point : *points.points) point = mapPoint(point);
    }
  }
  return mapped;
}
