// A photo's edit timeline: its face replacements and AI repaint patches in blend order.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "app_export.h"
#include "optimal_group_photo/data/ogp_ai_inpaint_edit.h"
#include "optimal_group_photo/data/ogp_replacement_pair.h"

// The ordinal breaks ties: a replacement goes before a patch of the same sequence number.
enum class OgpFusionTimelineKind { faceReplace = 0, aiInpaint = 1 };

// "OgpFusionTimelineKind.faceReplace" or "OgpFusionTimelineKind.aiInpaint".
APP_EXPORT QString ogpFusionTimelineKindDebugName(OgpFusionTimelineKind kind);

struct APP_EXPORT OgpFusionTimelineEntry {
  OgpFusionTimelineKind kind = OgpFusionTimelineKind::faceReplace;
  std::int64_t blendSeq = 0;
  std::optional<OgpReplacementPair> pair;  // set for faceReplace
  std::optional<OgpAiInpaintEdit> aiEdit;  // set for aiInpaint

  bool operator==(const OgpFusionTimelineEntry&) const = default;
};

// Ascending blend_seq, a replacement before a patch on equal numbers; stable otherwise.
APP_EXPORT std::vector<OgpFusionTimelineEntry> ogpMergeFusionTimeline(const std::vector<OgpAiInpaintEdit>& aiEdits,
                                                                     const std::vector<OgpReplacementPair>& pairs);
