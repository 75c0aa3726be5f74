// Bridge functions exportLongJigsawJpegWithProgress and takeLongJigsawExportResult: the export streams its
// merge progress and leaves the JPEG in a process-wide slot, from which the second call takes it.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <vector>

#include "bridge/records/cluster.h"
#include "bridge/records/image_tools.h"
#include "runtime/engine_error.h"
#include "runtime/progress_sink.h"

namespace engine {

inline constexpr const char* kNoLongJigsawResult = "no long jigsaw export result available";

// Stage "jigsaw_export", "正在合并图片 {merged}/{max(total, 1)}", progress merged / max(total, 1) at most 1.
bridge::ClusterProgress jigsaw_export_progress_item(uint64_t merged, uint64_t total);

// mode 1 stacks top to bottom, any other value side by side; subsample picks 4:2:2 over 4:4:4. On success
// the JPEG replaces any untaken one in the slot; a failure leaves the slot as it was.
std::expected<void, EngineError> export_long_jigsaw_jpeg_with_progress(
    const std::vector<bridge::LongJigsawExportItem>& items, uint32_t mode, float border, float spacing, float shadow,
    uint32_t background, std::optional<uint32_t> target_base, uint8_t quality, bool subsample,
    ProgressSinkOf<bridge::ClusterProgress> progress);

// The JPEG of the last successful export, once. Error: "no long jigsaw export result available".
std::expected<std::vector<uint8_t>, EngineError> take_long_jigsaw_export_result();

}  // namespace engine
