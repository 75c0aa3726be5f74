/*
 * Builds the list of per-photo face results that clustering works on. Stored faces are turned back
 * into detections with embeddings, while fresh engine results are looked up by normalised path and
 * copied. A photo with no result or no stored faces still gets an entry holding just its path, so
 * the list keeps one entry for each photo it walks.
 */
#include "optimal_group_photo/service/import/ogp_import_face_results.h"

#include <cstring>

#include "utils/app_platform_paths.h"

namespace {

// The size of one float32, and the same floor the import plan applies when it decides whether
// stored faces can be reused.
constexpr qsizetype kOgpCachedMinEmbeddingBytes = 4;

// The division rounds down: a blob of 10 bytes gives 2 floats and its last 2 bytes are ignored.
// Copying the bytes avoids reading them through a float pointer, for which the blob's alignment
// might not do.
std::vector<float> ogpEmbeddingFromBlob(const QByteArray& blob) {
  std::vector<float> values(static_cast<std::size_t>(blob.size()) / sizeof(float));
  std::memcpy(values.data(), blob.constData(), values.size() * sizeof(float));
  return values;
}

// All or nothing: one missing coordinate yields no landmarks, and then the 106-point set is left
// out too.
std::optional<bridge::FaceLandmark> ogpCachedLandmarks(const OgpFaceModel& face) {
  const auto& v = face.landmarks.values;
  for (const auto& value : v) {
    if (!value) return std::nullopt;
  }
  // Coordinates lie as x, y pairs, so point(4) reads values 4 and 5, the third point. The loop
  // above has shown that each value is set, which these dereferences rely on.
  auto point = [&](std::size_t i) { return bridge::Point2F{static_cast<float>(*v[i]), static_cast<float>(*v[i + 1])}; };
  bridge::FaceLandmark landmark{point(0), point(2), point(4), point(6), point(8), std::nullopt};
  if (face.landmarks106) {
    std::vector<bridge::Point2F> points;
    for (const QPointF& p : *face.landmarks106) points.push_back({static_cast<float>(p.x()), static_cast<float>(p.y())});
    landmark.points = std::move(points);
  }
  return landmark;
}

std::optional<float> ogpAsFloat(const std::optional<double>& value) {
  return value ? std::optional(static_cast<float>(*value)) : std::nullopt;
}

bridge::FaceDetection ogpDetectionFromCachedFace(const OgpFaceModel& face) {
  bridge::FaceDetection detection;
  detection.box = {static_cast<float>(face.x), static_cast<float>(face.y), static_cast<float>(face.width),
                   static_cast<float>(face.height)};
  // A face stored without a confidence counts as fully certain.
  detection.score = static_cast<float>(face.confidence.value_or(1.0));
  detection.landmarks = ogpCachedLandmarks(face);
  detection.pitch_deg = ogpAsFloat(face.headPitchDeg);
  detection.yaw_deg = ogpAsFloat(face.headYawDeg);
  detection.roll_deg = ogpAsFloat(face.headRollDeg);
  return detection;
}

}  // namespace

bridge::ImageFaceResult ogpEmptyImageFaceResult(const QString& path) {
  bridge::ImageFaceResult result;
  result.image_path = path.toStdString();
  return result;
}

bridge::ImageFaceResult ogpImageFaceResultFromCachedFaces(const std::vector<OgpFaceModel>& faces,
                                                          const OgpImageModel& image) {
  bridge::ImageFaceResult result = ogpEmptyImageFaceResult(image.path);
  // The photo's size places its faces for the same-spot join of a burst.
  if (image.width.value_or(0) > 0 && image.height.value_or(0) > 0) {
    // Width and height are set together or not at all; a missing or zero side leaves both unset.
    result.width = static_cast<std::uint32_t>(*image.width);
    result.height = static_cast<std::uint32_t>(*image.height);
  }
  for (const OgpFaceModel& face : faces) {
    // A skipped face is left out of both lists, so faces[i] and embeddings[i] belong together.
    if (!face.feature || face.feature->size() < kOgpCachedMinEmbeddingBytes) continue;
    result.faces.push_back(ogpDetectionFromCachedFace(face));
    result.embeddings.push_back(ogpEmbeddingFromBlob(*face.feature));
  }
  return result;
}

std::vector<bridge::ImageFaceResult> ogpMergeResultsForClustering(
    const OgpImportPlan& plan, const std::map<QString, bridge::ImageFaceResult>& engineResults) {
  auto engineOrEmpty = [&](const QString& path) {
    // The engine's results are keyed by normalised path, so a path as stored has to be normalised
    // before the lookup.
    const auto found = engineResults.find(normalizeAppPath(path));
    return found != engineResults.end() ? found->second : ogpEmptyImageFaceResult(path);
  };
  std::vector<bridge::ImageFaceResult> merged;
  if (!plan.incremental) {
    for (const QString& path : plan.clusterPathsInOrder()) merged.push_back(engineOrEmpty(path));
    return merged;
  }
  // Kept photos come first, from their stored faces, and the new ones follow, the same order
  // clusterPathsInOrder gives a full import.
  for (const OgpImageModel& image : plan.existingImages) {
    const auto faces = plan.facesByImage.find(image.id);
    merged.push_back(faces != plan.facesByImage.end() ? ogpImageFaceResultFromCachedFaces(faces->second, image)
                                                      : ogpEmptyImageFaceResult(image.path));
  }
  for (const QString& path : plan.newPaths) merged.push_back(engineOrEmpty(path));
  return merged;
}
