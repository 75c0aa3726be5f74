/*
 * Picks the embedding that stands for the person on a reference photo, and builds the file name of
 * that person's cover. The feature lookup finds the photo's image result, scans its faces under
 * the given rule and takes the embedding at the winner's index. No state is kept between calls,
 * and a failed job or a missing face or embedding gives an empty optional.
 */
#include "face_cluster/service/fc_reference_photos.h"

#include <QDir>
#include <QFileInfo>

#include "face_cluster/data/fc_export_names.h"

namespace {

QString normalisedPath(const std::string& path) { return QDir::cleanPath(QString::fromStdString(path)); }

// The pointer leads into result's own list, so it must not be used after result is gone.
const bridge::ImageFaceResult* imageResultFor(const bridge::ClusterResult& result, const QString& photoPath) {
  if (result.image_results.empty()) return nullptr;
  const QString wanted = QDir::cleanPath(photoPath);
  for (const bridge::ImageFaceResult& image : result.image_results) {
    if (normalisedPath(image.image_path) == wanted) return &image;
  }
  return &result.image_results.front();
}

double area(const bridge::FaceDetection& face) {
  return static_cast<double>(face.box.width) * static_cast<double>(face.box.height);
}

bool isBetter(const bridge::FaceDetection& candidate, const bridge::FaceDetection& best, FcReferenceFaceRule rule) {
  // Under LargestBox, 20x20 (400) beats 15x25 (375) whatever the scores, while 10x40 against 20x20
  // is a tie and falls through to the score.
  if (rule == FcReferenceFaceRule::LargestBox && area(candidate) != area(best)) return area(candidate) > area(best);
  return candidate.score > best.score;
}

}  // namespace

bool fcIsReferencePhotoName(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  return suffix == u"jpg" || suffix == u"jpeg" || suffix == u"png";
}

std::optional<std::vector<float>> fcReferenceFaceFeature(const bridge::ClusterResult& result, const QString& photoPath,
                                                         FcReferenceFaceRule rule) {
  if (!result.success) return std::nullopt;
  const bridge::ImageFaceResult* image = imageResultFor(result, photoPath);
  if (image == nullptr || image->faces.empty()) return std::nullopt;
  std::size_t chosen = 0;
  for (std::size_t i = 1; i < image->faces.size(); ++i) {
    if (isBetter(image->faces[i], image->faces[chosen], rule)) chosen = i;
  }
  // Faces and embeddings pair up by index, but the lists may differ in length, so the index is
  // checked first.
  if (chosen >= image->embeddings.size() || image->embeddings[chosen].empty()) return std::nullopt;
  return image->embeddings[chosen];
}

QString fcNamedCoverFileName(std::int64_t clusterId, const QString& name, const QString& sourcePath) {
  const QString suffix = QFileInfo(sourcePath).suffix().toLower();
  // QFileInfo gives the suffix without its dot, so the dot is put back: id 7 and source A.PNG end
  // up as 7_<name>.png.
  const QString extension = suffix.isEmpty() ? QStringLiteral(".jpg") : u'.' + suffix;
  return QString::number(clusterId) + u'_' + fcSanitizeExportName(name) + extension;
}
