/*
 * Converts retouch strokes to the engine's records one for one and in order, narrowing their
 * numbers to float and unsigned 32-bit.
 */
#include "optimal_group_photo/service/ogp_bridge_strokes.h"

#include <algorithm>
#include <limits>

std::vector<bridge::OgpCloneStampStroke> ogpBridgeStrokes(const std::vector<OgpRetouchStroke>& strokes) {
  std::vector<bridge::OgpCloneStampStroke> out;
  out.reserve(strokes.size());
  constexpr std::int64_t kMaxSeq = std::numeric_limits<std::uint32_t>::max();
  for (const OgpRetouchStroke& stroke : strokes) {
    // Clamping comes before the unsigned casts, because a bare cast would wrap: a commitSeq of -1
    // becomes 0, not 4294967295.
    out.push_back({stroke.points, static_cast<float>(stroke.brushRadius), static_cast<float>(stroke.sourceX),
                   static_cast<float>(stroke.sourceY), static_cast<float>(stroke.opacity),
                   static_cast<float>(stroke.hardness), static_cast<std::uint32_t>(std::max(stroke.kind, 0)),
                   static_cast<std::uint32_t>(std::min(std::max<std::int64_t>(stroke.commitSeq, 0), kMaxSeq))});
  }
  return out;
}
