// A photo's edit timeline composed onto its working base: runs of face replacements fused by a runner,
// AI repaint patches blended in between, at preview size (kept in the preview slot) or at full size
// (written as a JPEG, or kept packed in the export slot).
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "bridge/records/group_photo_edit.h"
#include "bridge/records/cluster.h"
#include "optimal_group_photo/compose/replace_layer.h"
#include "runtime/progress_sink.h"

namespace engine {

using OgpFusionComposeStep = bridge::OgpFusionComposeStep;

inline constexpr uint32_t kComposeStepOps = 0;
inline constexpr uint32_t kComposeStepAiPatch = 1;

// Fuses a batch of ops onto a source (the canvas, or the base before there is one).
using TimelineRunnerFn =
    std::function<std::expected<Rgb8Image, EngineError>(const Rgb8Image& source, std::vector<OgpReplaceOp> ops)>;

// Consecutive op runs go to one runner call; any other kind flushes them, and kind 1 blends its patch
// (a patch file that cannot be read is skipped with a warning). Nothing when no step produced an image.
std::expected<std::optional<Rgb8Image>, EngineError> walk_fusion_timeline(std::span<const OgpFusionComposeStep> steps,
                                                                          const Rgb8Image& base,
                                                                          const std::string& base_path,
                                                                          const TimelineRunnerFn& runner);

// The preview: the packed RGBA composite, also used by the bridge job that stores it.
std::expected<std::vector<uint8_t>, EngineError> compose_fusion_timeline_preview(
    const std::string& base_path, std::span<const OgpFusionComposeStep> steps, const ProgressSink& progress,
    const ReplaceOpFusion& fusion);
// The full-size composite.
std::expected<Rgb8Image, EngineError> compose_fusion_timeline_full(const std::string& base_path,
                                                                   std::span<const OgpFusionComposeStep> steps,
                                                                   const ProgressSink& progress,
                                                                   const ReplaceOpFusion& fusion);

// The bridge jobs: the preview and the packed export store their outcome in their slot; the JPEG export
// writes its file and stores nothing.
std::expected<void, EngineError> compose_fusion_timeline_preview_with_progress(
    const std::string& base_path, const std::vector<OgpFusionComposeStep>& steps,
    ProgressSinkOf<bridge::ClusterProgress> progress);
std::expected<void, EngineError> compose_fusion_timeline_export_to_jpeg_with_progress(
    const std::string& base_path, const std::vector<OgpFusionComposeStep>& steps, const std::string& output_path,
    uint32_t max_long_side, uint32_t quality, ProgressSinkOf<bridge::ClusterProgress> progress);
std::expected<void, EngineError> compose_fusion_timeline_export_to_packed_with_progress(
    const std::string& base_path, const std::vector<OgpFusionComposeStep>& steps,
    ProgressSinkOf<bridge::ClusterProgress> progress);

}  // namespace engine
