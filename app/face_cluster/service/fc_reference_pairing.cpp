/*
 * Scores every reference against every person, keeps the pairs that reach the threshold, sorts
 * them by similarity and accepts them from the top. Two sets remember which references and persons
 * are taken, so a later pair that touches either is skipped.
 */
#include "face_cluster/service/fc_reference_pairing.h"

#include <algorithm>
#include <cmath>
#include <set>

double fcCosineSimilarity(std::span<const float> a, std::span<const float> b) {
  if (a.size() != b.size() || a.empty()) return 0;
  double dot = 0;
  double normA = 0;
  double normB = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const double x = a[i];
    const double y = b[i];
    dot += x * y;
    normA += x * x;
    normB += y * y;
  }
  // A zero vector has no direction, and dividing by its length would give NaN.
  if (normA <= 0 || normB <= 0) return 0;
  return dot / (std::sqrt(normA) * std::sqrt(normB));
}

std::vector<FcReferencePair> fcPairReferencesGreedily(const std::vector<FcPersonFeature>& persons,
                                                      const std::vector<FcReferenceFace>& references,
                                                      double threshold) {
  std::vector<FcReferencePair> candidates;
  for (const FcReferenceFace& reference : references) {
    for (const FcPersonFeature& person : persons) {
      const double sim = fcCosineSimilarity(reference.feature, person.feat);
      if (!(sim >= threshold)) continue;  // also drops NaN
      candidates.push_back({person.id, reference.imagePath, reference.name, reference.refIndex, sim});
    }
  }
  // A stable sort keeps equal scores in the order of the loops above, which makes the result
  // repeatable.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const FcReferencePair& left, const FcReferencePair& right) { return left.sim > right.sim; });

  std::set<std::int64_t> usedReferences;
  std::set<std::int64_t> usedPersons;
  std::vector<FcReferencePair> pairs;
  // With A-P 0.9, A-Q 0.8, B-P 0.7 and B-Q 0.6, A-P is taken, the next two are skipped, and B-Q
  // follows. An accepted pair is not reconsidered.
  for (FcReferencePair& candidate : candidates) {
    if (usedReferences.contains(candidate.refIndex) || usedPersons.contains(candidate.clusterId)) continue;
    usedReferences.insert(candidate.refIndex);
    usedPersons.insert(candidate.clusterId);
    pairs.push_back(std::move(candidate));
  }
  return pairs;
}
