/*
 * Scores stored face features against each other and picks the best matches. A search normalises
 * the query once, then needs a single pass over the bytes of each candidate. Unusable features
 * drop out as "none" and never reach the sorting.
 */
#include "optimal_group_photo/data/ogp_face_similarity.h"

#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

#include "data/face/face_feature.h"

namespace {

bool ogpFeatureBytesUsable(const QByteArray& bytes) { return bytes.size() >= 4 && bytes.size() % 4 == 0; }

// The unit vector of a feature; none for an unusable or zero one.
std::optional<std::vector<double>> ogpUnitFeature(const std::optional<QByteArray>& bytes) {
  if (!bytes || !ogpFeatureBytesUsable(*bytes)) return std::nullopt;
  const std::vector<float> values = decodeFaceFeature(*bytes);
  double squares = 0;
  for (const float value : values) squares += double{value} * double{value};
  // The negated comparison also catches NaN, which would pass a test for squares <= 0.
  if (!(squares > 0) || !std::isfinite(squares)) return std::nullopt;
  const double norm = std::sqrt(squares);
  std::vector<double> unit(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) unit[i] = double{values[i]} / norm;
  return unit;
}

// The cosine of a stored feature with a unit vector, read straight from the bytes (a search reads every
// face of a project); none for an unusable or zero feature or another length.
std::optional<double> ogpCosineWithUnit(const std::optional<QByteArray>& bytes, const std::vector<double>& unit) {
  // The length must match the query's, as the loop below reads as many floats as the unit vector
  // has.
  if (!bytes || !ogpFeatureBytesUsable(*bytes) || static_cast<std::size_t>(bytes->size()) / 4 != unit.size()) {
    return std::nullopt;
  }
  const auto* in = reinterpret_cast<const uchar*>(bytes->constData());
  double dot = 0;
  double squares = 0;
  for (std::size_t i = 0; i < unit.size(); ++i) {
    // Stored bytes are little-endian and may be unaligned, so each float is assembled from its
    // bits instead of being read through a float pointer.
    const double value = std::bit_cast<float>(qFromLittleEndian<std::uint32_t>(in + i * 4));
    dot += value * unit[i];
    squares += value * value;
  }
  if (!(squares > 0) || !std::isfinite(squares)) return std::nullopt;
  // The query already has length 1, so only the candidate's length is divided out. For (3, 4) and
  // the unit vector (1, 0) the dot is 3, the squares are 25 and the cosine is 0.6.
  return dot / std::sqrt(squares);
}

}  // namespace

double ogpFeatureDotProduct(const QByteArray& a, const QByteArray& b) {
  // Sizes are equal past the first test, so checking one feature covers both.
  if (a.size() != b.size() || !ogpFeatureBytesUsable(a)) return 0;
  const std::vector<float> left = decodeFaceFeature(a);
  const std::vector<float> right = decodeFaceFeature(b);
  double sum = 0;
  for (std::size_t i = 0; i < left.size(); ++i) sum += double{left[i]} * double{right[i]};
  return sum;
}

std::vector<OgpFaceModel> ogpMostSimilarFaces(const std::vector<OgpFaceModel>& candidates, const OgpFaceModel& face,
                                              std::int64_t excludedImageId, double minCosine, std::size_t limit) {
  const std::optional<std::vector<double>> query = ogpUnitFeature(face.feature);
  if (!query) return {};
  // Points into `candidates`, so only the faces finally chosen are copied.
  std::vector<std::pair<double, const OgpFaceModel*>> scored;
  for (const OgpFaceModel& candidate : candidates) {
    if (candidate.imageId == excludedImageId || candidate.id == face.id) continue;
    const std::optional<double> cosine = ogpCosineWithUnit(candidate.feature, *query);
    if (cosine && *cosine >= minCosine) scored.emplace_back(*cosine, &candidate);
  }
  const std::size_t kept = std::min(limit, scored.size());
  const auto better = [](const auto& a, const auto& b) { return a.first > b.first; };
  // Orders just the first `kept` entries; faces with equal cosines come in no fixed order.
  std::partial_sort(scored.begin(), scored.begin() + static_cast<std::ptrdiff_t>(kept), scored.end(), better);
  std::vector<OgpFaceModel> best;
  best.reserve(kept);
  for (std::size_t i = 0; i < kept; ++i) best.push_back(*scored[i].second);
  return best;
}
