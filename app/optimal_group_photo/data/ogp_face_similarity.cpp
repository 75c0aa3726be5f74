#include "optimal_group_photo/data/ogp_face_similarity.h"

#include <algorithm>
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
  if (!(squares > 0) || !std::isfinite(squares)) return std::nullopt;
  const double norm = std::sqrt(squares);
  std::vector<double> unit(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) unit[i] = double{values[i]} / norm;
  return unit;
}

}  // namespace

double ogpFeatureDotProduct(const QByteArray& a, const QByteArray& b) {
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
  std::vector<std::pair<double, const OgpFaceModel*>> scored;
  for (const OgpFaceModel& candidate : candidates) {
    if (candidate.imageId == excludedImageId || candidate.id == face.id) continue;
    const std::optional<std::vector<double>> unit = ogpUnitFeature(candidate.feature);
    if (!unit || unit->size() != query->size()) continue;
    double cosine = 0;
    for (std::size_t i = 0; i < unit->size(); ++i) cosine += (*unit)[i] * (*query)[i];
    if (cosine >= minCosine) scored.emplace_back(cosine, &candidate);
  }
  const std::size_t kept = std::min(limit, scored.size());
  const auto better = [](const auto& a, const auto& b) { return a.first > b.first; };
  std::partial_sort(scored.begin(), scored.begin() + static_cast<std::ptrdiff_t>(kept), scored.end(), better);
  std::vector<OgpFaceModel> best;
  best.reserve(kept);
  for (std::size_t i = 0; i < kept; ++i) best.push_back(*scored[i].second);
  return best;
}
