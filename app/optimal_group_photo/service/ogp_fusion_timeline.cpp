/*
 * Merges face replacements and AI patches into one list in blend order, each entry carrying a full
 * copy of its source record.
 */
#include "optimal_group_photo/service/ogp_fusion_timeline.h"

#include <algorithm>

QString ogpFusionTimelineKindDebugName(OgpFusionTimelineKind kind) {
  return kind == OgpFusionTimelineKind::aiInpaint ? QStringLiteral("OgpFusionTimelineKind.aiInpaint")
                                                  : QStringLiteral("OgpFusionTimelineKind.faceReplace");
}

std::vector<OgpFusionTimelineEntry> ogpMergeFusionTimeline(const std::vector<OgpAiInpaintEdit>& aiEdits,
                                                           const std::vector<OgpReplacementPair>& pairs) {
  std::vector<OgpFusionTimelineEntry> timeline;
  timeline.reserve(aiEdits.size() + pairs.size());
  for (const OgpReplacementPair& pair : pairs) {
    timeline.push_back({OgpFusionTimelineKind::faceReplace, pair.blendSeq, pair, std::nullopt});
  }
  for (const OgpAiInpaintEdit& edit : aiEdits) {
    timeline.push_back({OgpFusionTimelineKind::aiInpaint, edit.blendSeq, std::nullopt, edit});
  }
  // Pairs numbered 3 and 1 with edits numbered 1 and 2 come out as pair 1, edit 1, edit 2, pair 3.
  // Entries equal in number and kind keep their input order, which an unstable sort would not
  // promise.
  std::ranges::stable_sort(timeline, [](const OgpFusionTimelineEntry& a, const OgpFusionTimelineEntry& b) {
    if (a.blendSeq != b.blendSeq) return a.blendSeq < b.blendSeq;
    return static_cast<int>(a.kind) < static_cast<int>(b.kind);
  });
  return timeline;
}
