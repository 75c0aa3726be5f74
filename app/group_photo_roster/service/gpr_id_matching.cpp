#include "group_photo_roster/service/gpr_id_matching.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "group_photo_roster/data/gpr_blobs.h"

double gprCosineSimilarity(const std::vector<float>& face, const std::vector<double>& photo) {
  if (face.empty() || face.size() != photo.size()) return 0;
  double dot = 0;
  double a = 0;
  double b = 0;
  for (std::size_t i = 0; i < face.size(); ++i) {
    const double f = face[i];
    dot += f * photo[i];
    a += f * f;
    b += photo[i] * photo[i];
  }
  if (a <= 0 || b <= 0) return 0;
  return dot / (std::sqrt(a) * std::sqrt(b));
}

std::vector<float> gprFaceEmbeddingFromFeature(const QByteArray& feature) {
  if (feature.size() < 4 || feature.size() % 4 != 0) return {};
  return gprDecodeEmbedding(feature);
}

std::vector<GprFaceAssignment> gprUniquePhotoPerFace(const std::vector<std::vector<float>>& faces,
                                                     const std::vector<std::vector<double>>& photos) {
  struct Pair {
    std::size_t face;
    std::size_t photo;
    double similarity;
  };
  std::vector<Pair> pairs;
  for (std::size_t i = 0; i < faces.size(); ++i) {
    for (std::size_t j = 0; j < photos.size(); ++j) {
      const double similarity = gprCosineSimilarity(faces[i], photos[j]);
      if (similarity >= kGprMatchThreshold) pairs.push_back({i, j, similarity});
    }
  }
  std::ranges::stable_sort(pairs, std::ranges::greater{}, &Pair::similarity);
  std::vector<GprFaceAssignment> assigned(faces.size());
  std::vector<bool> photoTaken(photos.size(), false);
  for (const Pair& pair : pairs) {
    if (assigned[pair.face].photo || photoTaken[pair.photo]) continue;
    assigned[pair.face] = {pair.photo, pair.similarity};
    photoTaken[pair.photo] = true;
  }
  return assigned;
}

std::optional<std::size_t> gprBestIdFaceIndex(const bridge::ImageFaceResult& image, bool largest) {
  std::optional<std::size_t> best;
  const auto key = [&](std::size_t i) {
    const bridge::FaceDetection& face = image.faces[i];
    const double area = largest ? static_cast<double>(face.box.width) * face.box.height : 0.0;
    return std::tuple{area, static_cast<double>(face.score)};
  };
  for (std::size_t i = 0; i < image.faces.size(); ++i) {
    if (!best || key(i) > key(*best)) best = i;  // strictly better: the first of equals stays
  }
  return best;
}
