// The progress items that long engine jobs stream to the app (images to PDF, super resolution, the
// group-photo preview and export batches): built from a job's position and posted to its stream.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "bridge/records/cluster.h"
#include "runtime/progress_sink.h"

namespace engine {

// The fraction within 0..1 (a value that is not a number counts as 0).
double clamp_fraction(double fraction);

// current = ⌈total × fraction⌉ (at most total), total as given, progress the clamped fraction.
bridge::ClusterProgress count_progress_item(std::string stage, uint64_t total, double fraction, std::string message);
// current = fraction × 100 rounded half away from zero, total 100, progress the clamped fraction.
bridge::ClusterProgress percent_progress_item(std::string stage, double fraction, std::string message);
// Stage "image_to_pdf", "正在导出 {current}/{total} {name}", progress current / total at most 1 (1 for a
// total of 0).
bridge::ClusterProgress pdf_export_progress_item(uint64_t current, uint64_t total, std::string_view name);

// Each posts its items in order; an item the app no longer takes is dropped.
void emit_pdf_export_progress(const ProgressSink& sink, uint64_t current, uint64_t total, std::string_view name);
// One percent item, stage "super_resolution".
void emit_super_resolution_progress(const ProgressSink& sink, std::string_view message, double fraction);
// A count item "ogp_preview_batch", then a percent item "ogp_preview_batch_percent", both with the message.
void emit_ogp_preview_progress(const ProgressSink& sink, uint64_t total, std::string_view message, double fraction);
// The same items, for callers that hold the stream shared with other steps.
void emit_ogp_preview_progress_2(uint64_t total, const ProgressSink& shared_sink, std::string_view message,
                                 double fraction);
// A count item "ogp_export_batch", then a percent item "ogp_export_batch_percent", both without message.
void emit_ogp_export_batch_progress(uint64_t total, const ProgressSink& shared_sink, double fraction);

}  // namespace engine
