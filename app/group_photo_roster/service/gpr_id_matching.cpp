/*
 * Pairs group faces with single photos by the cosine of their embeddings, and picks the face that
 * represents a photo. Photo embeddings are measured once and then only read by the parallel tasks,
 * which each score one face against every photo. The surviving pairs are joined in face order,
 * sorted by similarity and taken greedily, so the result does not depend on how the threads were
 * scheduled.
 */
#include "group_photo_roster/service/gpr_id_matching.h"

#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <tuple>

#include "group_photo_roster/data/gpr_blobs.h"

namespace {

// An embedding in double precision with its length, so that a pair costs one dot product.
struct GprNormedEmbedding {
  std::vector<double> values;
  double squaredLength = 0;
};

template <class T>
GprNormedEmbedding gprNormedEmbedding(const std::vector<T>& embedding) {
  GprNormedEmbedding normed{std::vector<double>(embedding.begin(), embedding.end()), 0};
  for (const double v : normed.values) normed.squaredLength += v * v;
  return normed;
}

// The early zeros lie below kGprMatchThreshold, so an empty, mismatched or all-zero embedding
// never forms a pair.
double gprNormedCosine(const GprNormedEmbedding& face, const GprNormedEmbedding& photo) {
  if (face.values.empty() || face.values.size() != photo.values.size()) return 0;
  if (face.squaredLength <= 0 || photo.squaredLength <= 0) return 0;
  // Four partial sums the processor can run side by side; a whole roster compares every face with every photo.
  const std::size_t size = face.values.size();
  const double* f = face.values.data();
  const double* p = photo.values.data();
  double partial[4] = {0, 0, 0, 0};
  std::size_t i = 0;
  for (; i + 4 <= size; i += 4) {
    for (std::size_t k = 0; k < 4; ++k) partial[k] += f[i + k] * p[i + k];
  }
  // Takes the values left over after the blocks of four: with 10 values, indexes 8 and 9 are added
  // here.
  for (; i < size; ++i) partial[0] += f[i] * p[i];
  const double dot = (partial[0] + partial[1]) + (partial[2] + partial[3]);
  // For (3, 4) and (4, 3) this is 24 / (5 * 5) = 0.96.
  return dot / (std::sqrt(face.squaredLength) * std::sqrt(photo.squaredLength));
}

}  // namespace

double gprCosineSimilarity(const std::vector<float>& face, const std::vector<double>& photo) {
  return gprNormedCosine(gprNormedEmbedding(face), gprNormedEmbedding(photo));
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
  std::vector<GprNormedEmbedding> photoEmbeddings;
  photoEmbeddings.reserve(photos.size());
  for (const std::vector<double>& photo : photos) photoEmbeddings.push_back(gprNormedEmbedding(photo));
  // Each face's pairs on a thread of its own, then listed face by face as one pass would list them.
  std::vector<std::vector<Pair>> pairsOfFace(faces.size());
  std::vector<std::size_t> faceIndexes(faces.size());
  std::iota(faceIndexes.begin(), faceIndexes.end(), std::size_t{0});
  // The call blocks until every face is done, so capturing locals by reference holds. Each task
  // appends only to its own entry of pairsOfFace, which is sized beforehand, so no lock is needed.
  QtConcurrent::blockingMap(faceIndexes, [&](std::size_t i) {
    const GprNormedEmbedding face = gprNormedEmbedding(faces[i]);
    for (std::size_t j = 0; j < photos.size(); ++j) {
      const double similarity = gprNormedCosine(face, photoEmbeddings[j]);
      // A NaN similarity fails this comparison too, which keeps it out of the sort below.
      if (similarity >= kGprMatchThreshold) pairsOfFace[i].push_back({i, j, similarity});
    }
  });
  std::vector<Pair> pairs;
  for (const std::vector<Pair>& ofFace : pairsOfFace) pairs.insert(pairs.end(), ofFace.begin(), ofFace.end());
  std::ranges::stable_sort(pairs, std::ranges::greater{}, &Pair::similarity);
  std::vector<GprFaceAssignment> assigned(faces.size());
  std::vector<bool> photoTaken(photos.size(), false);
  // Greedy, not the best total: if face 0 scores 0.9 with photo 0 and 0.8 with photo 1, and face 1
  // scores 0.85 with photo 0 only, face 0 takes photo 0 and face 1 stays unbound.
  for (const Pair& pair : pairs) {
    if (assigned[pair.face].photo || photoTaken[pair.photo]) continue;
    assigned[pair.face] = {pair.photo, pair.similarity};
    photoTaken[pair.photo] = true;
  }
  return assigned;
}

std::optional<std::size_t> gprBestIdFaceIndex(const bridge::ImageFaceResult& image, bool largest) {
  std::optional<std::size_t> best;
  // Without `largest` the area is 0 for each face, so the score alone decides. A 100 x 100 box at
  // 0.7 beats a 50 x 50 box at 0.99 only when `largest` is set.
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
