// The bodies of the retouch bridge functions, gathered for the dispatch table:
//   cleanupDiskCache          → cleanup_disk_cache
//   initPreviewSession        → open_preview_session
//   previewBodyNotice         → preview_body_notice
//   releaseAllPreviewSessions → release_all_preview_sessions
//   releaseEyeDetection       → release_eye_detection
//   releaseInpaint            → release_inpaint
//   releasePreviewSession     → release_preview_session
//   retouchPortraitImage      → retouch_portrait_image
//   savePreviewThumbnail      → save_preview_thumbnail
//   updatePreview             → update_preview_job
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "bridge/filled_bytes.h"
#include "bridge/records/retouch.h"
#include "portrait_retouching/orchestration/export_geometry.h"
#include "portrait_retouching/orchestration/session_manager.h"
#include "portrait_retouching/orchestration/small_bodies.h"
#include "portrait_retouching/params/retouch_params.h"
#include "runtime/engine_error.h"

namespace engine {

// The values as the engine holds them, not yet clamped: each flat curve list as its points (an odd
// trailing value dropped), a negative preset index as 0.
RetouchParams retouch_params_from_wire(const bridge::RetouchValueRun& values);

// The crop as sent; only the low two bits of the quarter turns count.
ExportCrop export_crop_from_wire(const bridge::RetouchPortraitImageArgs& args);

// Renders the session's preview with the values (clamped by the render); answers the packed preview.
std::expected<bridge::FilledBytes, EngineError> update_preview_job(bridge::UpdatePreviewArgs args);

// Renders and writes the photo at full resolution; answers the written path.
std::expected<std::string, EngineError> retouch_portrait_image(bridge::RetouchPortraitImageArgs args);

}  // namespace engine
