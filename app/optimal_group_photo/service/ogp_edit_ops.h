// The undoable edits of a best-group photo. An op refers to stored rows and lists; it never changes them.
#pragma once

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "app_export.h"
#include "optimal_group_photo/data/ogp_ai_inpaint_edit.h"
#include "optimal_group_photo/data/ogp_replacement_pair.h"
#include "optimal_group_photo/data/ogp_retouch_strokes.h"

// One retouch stroke, known by its commit sequence.
struct APP_EXPORT OgpStrokeEditOp {
  OgpRetouchStroke stroke;
  bool operator==(const OgpStrokeEditOp&) const = default;
};

struct APP_EXPORT OgpAiInpaintEditOp {
  OgpAiInpaintEdit aiEdit;
  bool operator==(const OgpAiInpaintEditOp&) const = default;
};

// One face replacement or expression edit.
struct APP_EXPORT OgpFaceFusionEditOp {
  std::int64_t targetFaceKey = 0;  // the baked target face when there is one, else the target face
  std::optional<OgpReplacementPair> previousPair;
  OgpReplacementPair pair;
  std::vector<OgpRetouchStroke> prunedStrokes;  // strokes the edit removed from the face's paste region
  std::vector<OgpAiInpaintEdit> removedAiEdits;
  bool operator==(const OgpFaceFusionEditOp&) const = default;
};

// The replacements of the one-click best group, all at once.
struct APP_EXPORT OgpBatchFusionEditOp {
  std::int64_t imageId = 0;
  std::vector<OgpReplacementPair> pairsBefore;
  std::vector<OgpAiInpaintEdit> aiEditsBefore;
  std::vector<OgpReplacementPair> pairsAfter;
  std::vector<OgpRetouchStroke> prunedStrokes;
  bool operator==(const OgpBatchFusionEditOp&) const = default;
};

using OgpEditOp = std::variant<OgpStrokeEditOp, OgpAiInpaintEditOp, OgpFaceFusionEditOp, OgpBatchFusionEditOp>;

// The strokes of `before` whose commit sequence is missing from `after`.
APP_EXPORT std::vector<OgpRetouchStroke> ogpDiffPrunedStrokes(const std::vector<OgpRetouchStroke>& before,
                                                              const std::vector<OgpRetouchStroke>& after);
