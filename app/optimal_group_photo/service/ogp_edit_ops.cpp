/*
 * Finds the strokes an edit removed by collecting the commit sequences left afterwards and
 * keeping, in their old order, those of before that are not among them; the strokes' other fields
 * are not compared.
 */
#include "optimal_group_photo/service/ogp_edit_ops.h"

#include <algorithm>
#include <iterator>
#include <set>

std::vector<OgpRetouchStroke> ogpDiffPrunedStrokes(const std::vector<OgpRetouchStroke>& before,
                                                   const std::vector<OgpRetouchStroke>& after) {
  std::set<std::int64_t> kept;
  for (const OgpRetouchStroke& stroke : after) kept.insert(stroke.commitSeq);
  std::vector<OgpRetouchStroke> pruned;
  std::ranges::copy_if(before, std::back_inserter(pruned),
                       [&kept](const OgpRetouchStroke& stroke) { return !kept.contains(stroke.commitSeq); });
  return pruned;
}
