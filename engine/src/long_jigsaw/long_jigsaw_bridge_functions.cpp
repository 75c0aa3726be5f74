/*
 * Connects the export to the bridge: merge counts become progress records, and the finished JPEG
 * waits in a process-wide slot. The take call therefore has something to return only after an
 * export has succeeded.
 */
#include "long_jigsaw/long_jigsaw_bridge_functions.h"

#include <fmt/format.h>

#include <algorithm>

#include "long_jigsaw/long_jigsaw_export.h"
#include "runtime/available_memory.h"
#include "runtime/held_result.h"
#include "runtime/no_destructor.h"

namespace engine {
namespace {

constexpr uint32_t kVerticalMode = 1;

// Built on first use and never destroyed, so the slot has no destructor to run at process exit.
HeldResult<std::vector<uint8_t>>& last_long_jigsaw_jpeg() {
  static NoDestructor<HeldResult<std::vector<uint8_t>>> slot(kNoLongJigsawResult);
  return slot.get();
}

}  // namespace

bridge::ClusterProgress jigsaw_export_progress_item(uint64_t merged, uint64_t total) {
  // A total of 0 becomes 1, which keeps the division defined: 0 of 0 is shown as 0/1 with fraction
  // 0, and 3 of 12 gives 0.25.
  const uint64_t shown_total = std::max<uint64_t>(total, 1);
  const double fraction = std::min(static_cast<double>(merged) / static_cast<double>(shown_total), 1.0);
  return bridge::ClusterProgress{"jigsaw_export", merged, shown_total, fraction,
                                 fmt::format("正在合并图片 {}/{}", merged, shown_total)};
}

std::expected<void, EngineError> export_long_jigsaw_jpeg_with_progress(
    const std::vector<bridge::LongJigsawExportItem>& items, uint32_t mode, float border, float spacing, float shadow,
    uint32_t background, std::optional<uint32_t> target_base, uint8_t quality, bool subsample,
    ProgressSinkOf<bridge::ClusterProgress> progress) {
  const LongJigsawRequest request{items,      mode == kVerticalMode, border,  spacing,  shadow,
                                  background, target_base,           quality, subsample};
  // Capturing `progress` by reference works because the renderer calls `post` only while it runs
  // and does not keep it.
  const JigsawMergeProgressFn post = [&progress](uint64_t merged, uint64_t total) {
    progress.add(jigsaw_export_progress_item(merged, total));
  };
  auto jpeg = render_long_jigsaw_jpeg(request, post, available_memory_bytes());
  if (!jpeg) return std::unexpected(std::move(jpeg.error()));
  last_long_jigsaw_jpeg().store(std::move(*jpeg));
  return {};
}

std::expected<std::vector<uint8_t>, EngineError> take_long_jigsaw_export_result() {
  return last_long_jigsaw_jpeg().take();
}

}  // namespace engine
