// The preview render of an open session: only the segment that a changed value belongs to and the
// segments after it run again; every other segment's cached output is reused.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/filled_bytes.h"
#include "image/working_rgb.h"
#include "portrait_retouching/orchestration/pipeline_context.h"
#include "portrait_retouching/params/retouch_params.h"
#include "runtime/engine_error.h"

namespace engine {

enum class PipelineSegment { A, Warp, Skin, Color };

// "A", "Warp", "Skin", "Color".
std::string_view segment_name(PipelineSegment segment);

// The earliest segment with a value that differs (exact comparison; point lists by length and points);
// nothing when the records are equal.
std::optional<PipelineSegment> dirty_segment(const RetouchParams& last, const RetouchParams& next);

// Pairs taken two by two in order; an odd trailing value is dropped.
CurvePoints points_from_flat(std::span<const float> flat);

// The four stages a render runs; a test replaces one to make it fail or to count its runs.
struct PreviewStages {
  std::function<std::expected<WorkingRgb, EngineError>(const RetouchParams&, PipelineContext&)> stage_a;
  std::function<std::expected<WorkingRgb, std::string>(PipelineContext&, WorkingRgb, const RetouchParams&)> warp;
  std::function<std::expected<WorkingRgb, std::string>(PipelineContext&, WorkingRgb, const RetouchParams&)> skin;
  std::function<WorkingRgb(const WorkingRgb&, const RetouchParams&)> grade;

  static PreviewStages standard();
};

// Brings the context's graded output up to the clamped `params`: drops the outputs from the dirty
// segment on, runs every stage whose output is missing and stores `params` as the last parameters. A
// failing stage drops what this render computed (outputs, and the Warp stage's fields and body flow when
// it ran), so no cached picture belongs to values other than the last parameters.
std::expected<void, EngineError> render_pipeline(PipelineContext& context, const RetouchParams& params,
                                                 const PreviewStages& stages);

// Renders the session of the id with the values (clamped here) and answers the packed preview. A
// colour-only render grades the session's unretouched picture and changes nothing but the session's
// colour-only picture; the first full render of a colour-only session builds its model results first.
std::expected<bridge::FilledBytes, EngineError> update_preview(int64_t image_id, RetouchParams params,
                                                                bool color_only,
                                                                const PreviewStages& stages = PreviewStages::standard());

}  // namespace engine
