// Pairs reference faces with a project's persons: cosine similarity of their embeddings, then greedily from
// the most similar pair down, each person and each reference used at most once.
#pragma once

#include <QString>

#include <cstdint>
#include <span>
#include <vector>

#include "app_export.h"

// The embedding that stands for one person.
struct FcPersonFeature {
  std::vector<float> feat;
  std::int64_t id = 0;  // cluster id
};

// A face found on a reference photo, with the name it brings.
struct FcReferenceFace {
  std::vector<float> feature;
  QString imagePath;
  QString name;
  std::int64_t refIndex = 0;  // position in the list of valid references
};

struct FcReferencePair {
  std::int64_t clusterId = 0;
  QString imagePath;
  QString name;
  std::int64_t refIndex = 0;
  double sim = 0;

  bool operator==(const FcReferencePair&) const = default;
};

inline constexpr double kFcReferencePairingThreshold = 0.5;

// Summed in double precision; 0 for vectors of different or zero length and for a zero vector.
APP_EXPORT double fcCosineSimilarity(std::span<const float> a, std::span<const float> b);

// The pairs to apply, most similar first. A candidate needs a similarity of at least `threshold` (never a
// NaN); candidates of equal similarity keep reference order, then person order.
APP_EXPORT std::vector<FcReferencePair> fcPairReferencesGreedily(const std::vector<FcPersonFeature>& persons,
                                                                 const std::vector<FcReferenceFace>& references,
                                                                 double threshold = kFcReferencePairingThreshold);
