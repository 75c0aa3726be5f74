// Bridge functions of super resolution: a job with or without progress, the outcome that the progress job
// leaves for the app to take, and the model's release.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "bridge/records/cluster.h"
#include "runtime/engine_error.h"
#include "runtime/kept_result_slot.h"
#include "runtime/progress_sink.h"

namespace engine {

// The first line of an outcome that holds a failure; the error text follows it.
inline constexpr std::string_view kSuperResolutionErrorMarker = "__vx_super_resolution_error__\n";

// superResolveImage: the job's outcome as the reply.
std::expected<std::string, EngineError> super_resolve_image(const std::string& input_path,
                                                            const std::string& output_path, uint32_t scale,
                                                            uint32_t jpeg_quality);

// superResolveImageWithProgress: the outcome (the marker and the error text on failure) replaces any untaken
// one before the stream closes; the call fails only when the slot's lock is broken
// ("super_resolution stream lock: ..."). When the app closes the stream's port, the job stops at its next
// progress item (a refused post) and leaves neither a file nor an outcome.
std::expected<void, EngineError> super_resolve_image_with_progress(
    const std::string& input_path, const std::string& output_path, uint32_t scale, uint32_t jpeg_quality,
    ProgressSinkOf<bridge::ClusterProgress> progress);

// takeSuperResolveImageResult: the outcome, once. Error: "no super resolution result available".
std::expected<std::string, EngineError> take_super_resolve_image_result();

// releaseSuperResolution: "已释放超分模型"; a running job keeps its own reference.
std::string release_super_resolution();

// The process's outcome slot, for tests that break its lock.
KeptResultSlot<std::string>& super_resolution_result_slot();

}  // namespace engine
