/*
 * Builds progress items from a fraction or a count and adds them to the sink the caller passes.
 * The count and percent builders clamp the fraction first, so their items carry a value from 0 to
 * 1 and a current that never exceeds the total.
 */
#include "runtime/progress_items.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "runtime/saturating_cast.h"

namespace engine {

double clamp_fraction(double fraction) {
  // Comparisons with NaN are false, so max and min below would pass it through.
  if (std::isnan(fraction)) return 0.0;
  return std::min(std::max(fraction, 0.0), 1.0);
}

bridge::ClusterProgress count_progress_item(std::string stage, uint64_t total, double fraction, std::string message) {
  const double x = clamp_fraction(fraction);
  // Rounding up counts a started unit: a total of 10 at 0.01 gives 1. Totals above 2^53 can grow
  // when converted to double, so min caps the result.
  const uint64_t current = std::min(saturate_cast<uint64_t>(std::ceil(static_cast<double>(total) * x)), total);
  return {std::move(stage), current, total, x, std::move(message)};
}

bridge::ClusterProgress percent_progress_item(std::string stage, double fraction, std::string message) {
  const double x = clamp_fraction(fraction);
  // Rounds to the nearest percent, so 0.996 already shows 100 while the item's fraction stays
  // 0.996.
  const uint64_t percent = std::min<uint64_t>(saturate_cast<uint64_t>(std::round(x * 100.0)), 100);
  return {std::move(stage), percent, 100, x, std::move(message)};
}

bridge::ClusterProgress pdf_export_progress_item(uint64_t current, uint64_t total, std::string_view name) {
  // An empty export counts as complete, which also avoids dividing by zero; 3 of 4 gives 0.75.
  const double progress = total == 0 ? 1.0 : std::min(1.0, static_cast<double>(current) / static_cast<double>(total));
  return {"image_to_pdf", current, total, progress, fmt::format("正在导出 {}/{} {}", current, total, name)};
}

void emit_pdf_export_progress(const ProgressSink& sink, uint64_t current, uint64_t total, std::string_view name) {
  sink.add(pdf_export_progress_item(current, total, name));
}

void emit_super_resolution_progress(const ProgressSink& sink, std::string_view message, double fraction) {
  sink.add(percent_progress_item("super_resolution", fraction, std::string(message)));
}

void emit_ogp_preview_progress(const ProgressSink& sink, uint64_t total, std::string_view message, double fraction) {
  // Each update adds two items, the count and then the percentage, told apart by their stage
  // names.
  sink.add(count_progress_item("ogp_preview_batch", total, fraction, std::string(message)));
  sink.add(percent_progress_item("ogp_preview_batch_percent", fraction, std::string(message)));
}

void emit_ogp_preview_progress_2(uint64_t total, const ProgressSink& shared_sink, std::string_view message,
                                 double fraction) {
  emit_ogp_preview_progress(shared_sink, total, message, fraction);
}

void emit_ogp_export_batch_progress(uint64_t total, const ProgressSink& shared_sink, double fraction) {
  shared_sink.add(count_progress_item("ogp_export_batch", total, fraction, {}));
  shared_sink.add(percent_progress_item("ogp_export_batch_percent", fraction, {}));
}

}  // namespace engine
