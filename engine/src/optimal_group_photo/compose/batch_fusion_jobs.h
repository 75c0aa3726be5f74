// One photo's flat list of face replacements fused in one runner call and delivered: as a JPEG file, as packed
// RGBA in the reply, or left in a result slot. Export jobs work at full resolution without the layer cache;
// preview jobs start from the cached preview base (or the caller's packed image) and offer the cache.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/records/cluster.h"
#include "optimal_group_photo/compose/replace_layer.h"
#include "runtime/progress_sink.h"

namespace engine {

// A report of a batch job: its fraction and, for previews, the runner's message.
using BatchReportFn = std::function<void(double fraction, std::string_view message)>;

struct BatchFusionJob {
  const std::string& base_path;
  std::span<const OgpReplaceOp> ops;
  BatchReportFn report;  // may be empty
  const ReplaceOpFusion& fusion;
};

// The JPEG export: "ok" once written (long side 0 keeps the full size).
std::expected<std::string, EngineError> export_batch_to_jpeg(const BatchFusionJob& job, const std::string& output_path,
                                                             uint32_t max_long_side, uint32_t quality);
// The caller's packed image of the photo, when it gives one.
using OptionalPackedBase = std::optional<std::span<const uint8_t>>;

// The full-size composite packed, from the decoded photo or the caller's packed image of it.
std::expected<std::vector<uint8_t>, EngineError> export_batch_packed(const BatchFusionJob& job,
                                                                     OptionalPackedBase packed_base = std::nullopt);
// The preview composite packed, on the photo's preview base.
std::expected<std::vector<uint8_t>, EngineError> preview_batch_packed(const BatchFusionJob& job);
// The preview composite packed, on the caller's packed image kept at its own size.
std::expected<std::vector<uint8_t>, EngineError> preview_batch_from_packed(const BatchFusionJob& job,
                                                                           std::span<const uint8_t> packed_base);

// The bridge functions.
std::expected<std::string, EngineError> export_apply_ops_to_jpeg(const std::string& base_path,
                                                                 const std::vector<OgpReplaceOp>& ops,
                                                                 const std::string& output_path,
                                                                 uint32_t max_long_side, uint32_t quality);
std::expected<void, EngineError> export_batch_from_packed_with_progress(
    const std::vector<uint8_t>& packed_base, const std::string& base_path, const std::vector<OgpReplaceOp>& ops,
    ProgressSinkOf<bridge::ClusterProgress> progress);
std::expected<void, EngineError> export_batch_packed_with_progress(const std::string& base_path,
                                                                   const std::vector<OgpReplaceOp>& ops,
                                                                   ProgressSinkOf<bridge::ClusterProgress> progress);
std::expected<void, EngineError> export_batch_with_progress(const std::string& base_path,
                                                            const std::vector<OgpReplaceOp>& ops,
                                                            const std::string& output_path, uint32_t max_long_side,
                                                            uint32_t quality,
                                                            ProgressSinkOf<bridge::ClusterProgress> progress);
std::expected<std::vector<uint8_t>, EngineError> preview_apply_ops_to_packed(const std::string& base_path,
                                                                             const std::vector<OgpReplaceOp>& ops);
std::expected<void, EngineError> preview_batch_from_packed_with_progress(
    const std::vector<uint8_t>& packed_base, const std::string& base_path, const std::vector<OgpReplaceOp>& ops,
    ProgressSinkOf<bridge::ClusterProgress> progress);
std::expected<void, EngineError> preview_batch_with_progress(const std::string& base_path,
                                                             const std::vector<OgpReplaceOp>& ops,
                                                             ProgressSinkOf<bridge::ClusterProgress> progress);

}  // namespace engine
