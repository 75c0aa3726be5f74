/*
 * Brings replacement settings into their allowed ranges and drops repeated donor candidates, in
 * both cases on copies that leave the input untouched.
 */
#include "optimal_group_photo/data/ogp_replacement_pair.h"

#include <algorithm>
#include <set>

namespace {

// NaN becomes 0: std::max keeps its first argument when the comparison fails, so the argument
// order matters.
double ogpUnitClamp(double value) { return std::min(1.0, std::max(0.0, value)); }

}  // namespace

OgpReplacementWeights OgpReplacementWeights::clamped() const {
  OgpReplacementWeights copy = *this;
  copy.fusionMode = std::min(kOgpFusionModeExpressionEdit, std::max(0, fusionMode));
  copy.expressionWeight = ogpUnitClamp(expressionWeight);
  copy.eyeRetargetWeight = ogpUnitClamp(eyeRetargetWeight);
  copy.lipRetargetWeight = ogpUnitClamp(lipRetargetWeight);
  copy.faceSharpenAmount = ogpUnitClamp(faceSharpenAmount);
  copy.replaceRange = ogpNormalizeCropScale(replaceRange);
  return copy;
}

OgpReplacementPickSections OgpReplacementPickSections::fromCandidates(const std::vector<OgpFaceModel>& candidates) {
  OgpReplacementPickSections sections;
  std::set<std::int64_t> seen;
  for (const OgpFaceModel& candidate : candidates) {
    // The insert succeeds only for a new id, so ids 4, 7, 4 give 4, 7.
    if (seen.insert(candidate.id).second) sections.sameClusterFaces.push_back(candidate);
  }
  return sections;
}
