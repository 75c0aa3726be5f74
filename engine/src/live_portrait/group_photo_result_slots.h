// The three process-wide slots in which the group-photo batch jobs leave their outcome for the app's take
// call, the error markers that travel inside them, and the one routine every job stores its outcome with.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/engine_error.h"
#include "runtime/kept_result_slot.h"

namespace engine {

inline constexpr std::string_view kOgpPreviewErrorMarker = "__vx_ogp_preview_error__";
inline constexpr std::string_view kOgpExportErrorMarker = "__vx_ogp_export_error__";
// The lock error of the timeline export's store into the packed export slot.
inline constexpr std::string_view kExportBatchPackedStoreLockError = "export batch packed lock failed";

using OgpBytesSlot = KeptResultSlot<std::vector<uint8_t>>;
using OgpTextSlot = KeptResultSlot<std::string>;

// A packed RGBA image or the preview marker form.
OgpBytesSlot& ogp_preview_batch_slot();
// An export's result text or the export marker form.
OgpTextSlot& ogp_export_batch_slot();
// A packed RGBA image or a marker form.
OgpBytesSlot& ogp_export_batch_packed_slot();

// The marker, a line feed and the message.
std::string marker_form(std::string_view marker, const EngineError& error);

// Stores a finished job's outcome: its value, or on failure its error in the marker form. The job's reply:
// the slot's lock error when the slot is poisoned (the outcome is dropped), else the job's own error, else
// success. A job stores before it drops its progress sink, so the stream closes after the value is in place.
std::expected<void, EngineError> store_job_outcome(OgpBytesSlot& slot, std::expected<std::vector<uint8_t>, EngineError> outcome,
                                                   std::string_view marker, std::string_view lock_error_text = {});
std::expected<void, EngineError> store_job_outcome(OgpTextSlot& slot, std::expected<std::string, EngineError> outcome,
                                                   std::string_view marker, std::string_view lock_error_text = {});

// The take bridge functions: the slot's content, moved out, or its empty-slot or lock error.
std::expected<std::vector<uint8_t>, EngineError> take_optimal_group_photo_export_batch_packed_result();
std::expected<std::string, EngineError> take_optimal_group_photo_export_batch_result();
std::expected<std::vector<uint8_t>, EngineError> take_optimal_group_photo_preview_batch_result();

}  // namespace engine
