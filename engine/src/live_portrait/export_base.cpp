/*
 * Copies or shrinks a base photo for export and logs which way was taken and how long it took.
 * prepare_export_base looks first for a slot's scale pair, then for a long-edge limit, which it
 * hands to export_target_size, and otherwise copies at full size. The scales stay 1 unless the
 * slot supplies them or the image is resized.
 */
#include "live_portrait/export_base.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

#include "image/resample.h"
#include "runtime/logging.h"

namespace engine {
namespace {

constexpr std::string_view kExportLogModule = "vexilo_ai_native::optimal_group_photo::export";

double megapixels(uint32_t width, uint32_t height) { return static_cast<double>(width) * height / 1'000'000.0; }

}  // namespace

ExportTarget export_target_size(uint32_t width, uint32_t height, uint32_t limit) {
  const uint32_t long_side = std::max(width, height);
  if (limit >= long_side) return {width, height};
  const float ratio = static_cast<float>(limit) / static_cast<float>(long_side);
  const float w = std::round(static_cast<float>(width) * ratio);
  const float h = std::round(ratio * static_cast<float>(height));
  // At 6000 × 4000 with limit 2048 the height 1365.33 rounds to 1365. A very thin photo would
  // round to 0, so 10000 × 2 with limit 1000 becomes 1000 × 1.
  return {std::min(std::max(static_cast<uint32_t>(w), 1u), limit), std::max(static_cast<uint32_t>(h), 1u)};
}

ExportBase prepare_export_base(const Rgb8Image& base, std::optional<uint32_t> max_long_edge,
                               std::optional<std::pair<float, float>> turbo_slot_scale) {
  const auto start = std::chrono::steady_clock::now();
  ExportBase out;
  const char* action = "export_full_res_clone";
  ExportTarget target{base.width, base.height};
  // The slot's pair takes precedence: a long-edge limit given along with it is logged but not
  // applied.
  if (turbo_slot_scale) {
    action = "turbo_slot_clone";
    out.image = copy_rgb8(base);
    out.scale_x = turbo_slot_scale->first;
    out.scale_y = turbo_slot_scale->second;
  } else if (max_long_edge) {
    target = export_target_size(base.width, base.height, *max_long_edge);
    // An unchanged size skips the resampling and leaves both scales at 1.
    if (target.width == base.width && target.height == base.height) {
      action = "ops_clone_already_target";
      out.image = copy_rgb8(base);
    } else {
      action = "ops_lanczos_resize";
      out.image = resize_rgb8(base, target.width, target.height, ResampleFilter::Lanczos3);
      // Taken per axis from the rounded sides, so the two can differ slightly: 2048 / 6000 is
      // 0.34133 and 1365 / 4000 is 0.34125.
      out.scale_x = static_cast<float>(target.width) / static_cast<float>(base.width);
      out.scale_y = static_cast<float>(target.height) / static_cast<float>(base.height);
    }
  } else {
    out.image = copy_rgb8(base);
  }
  out.cost_ms = static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
  log_info(kExportLogModule,
           "[ogp] scale_stage action={} cost_ms={} in={}x{} ({:.1f}Mpx) out={}x{} ({:.1f}Mpx) target={}x{} "
           "preview_face_scale={} max_long_edge={}",
           action, out.cost_ms, base.width, base.height, megapixels(base.width, base.height), out.image.width,
           out.image.height, megapixels(out.image.width, out.image.height), target.width, target.height,
           turbo_slot_scale.has_value(), max_long_edge ? fmt::format("Some({})", *max_long_edge) : std::string("None"));
  return out;
}

}  // namespace engine
