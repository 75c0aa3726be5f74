/*
 * Enlarges a photo band by band into one output buffer, each band being put together from
 * feathered tiles. For each band the rows are copied out, enlarged with one tile size after
 * another until memory suffices, and cross-faded over the end of the band before. Rows that no
 * later band touches can go to a background sink meanwhile. Bands must run from top to bottom,
 * because both the fade and the handoff build on what is already in the output. The accumulation
 * planes are shared by all bands and attempts.
 */
#include "super_resolution/sr_band_pipeline.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "runtime/huge_pages.h"
#include "runtime/logging.h"
#include "super_resolution/sr_log.h"
#include "super_resolution/sr_memory_plan.h"
#include "super_resolution/sr_tiling.h"

namespace engine {
namespace {


// Reports from here stop at 0.95, so they never show the whole job as finished.
double clamp_band_fraction(double fraction) { return std::min(std::max(fraction, 0.0), 0.95); }

EngineError stopped_error() { return EngineError{std::string(kSrStoppedText), {}}; }

// One band's position in the job, for its progress fractions.
struct BandPosition {
  size_t index;
  size_t count;
  uint32_t y;
};

// Holds references to the photo, context and planes, which must outlive it. attempt() is const,
// yet it rewrites the shared planes, so two attempts must not run at once.
class BandRun {
 public:
  BandRun(const Rgb8Image& photo, uint32_t scale, const SrPipelineContext& context, BandPosition position,
          AccumulationPlanes& planes)
      : photo_(photo), scale_(scale), context_(context), position_(position), planes_(planes) {}

  // Makes the whole band with a single tile size. On failure nothing of the band is returned, and
  // the caller may start again with another size.
  std::expected<Rgb8Image, EngineError> attempt(const Rgb8Image& band, uint32_t tile) const {
    const uint32_t out_width = scale_ * band.width;
    const uint32_t out_height = scale_ * band.height;
    auto fits = check_buffer_fits("条带缓冲", accumulation_plane_bytes(out_width, out_height),
                                  context_.available_memory());
    if (!fits) return std::unexpected(std::move(fits.error()));
    AccumulationPlanes& planes = planes_;
    // A band before this one or a failed attempt may have left partial sums in the planes.
    planes.reset(out_width, out_height);
    const auto xs = tile_starts(band.width, tile, kSrTileOverlap);
    const auto ys = tile_starts(band.height, tile, kSrTileOverlap);
    const size_t tiles = std::max<size_t>(xs.size() * ys.size(), 1);
    size_t done = 0;
    for (uint32_t ty : ys) {
      for (uint32_t tx : xs) {
        if (sr_stop_requested(context_)) return std::unexpected(stopped_error());
        // A band narrower than the tile gives a smaller tile: at tx 0, a width of 300 with tile
        // 512 gives 300.
        const uint32_t tw = std::min(std::max(band.width - tx, 1u), tile);
        const uint32_t th = std::min(std::max(band.height - ty, 1u), tile);
        auto enlarged = context_.upscale(copy_rgb_region(band, tx, ty, tw, th));
        if (!enlarged) return std::unexpected(std::move(enlarged.error()));
        ++done;
        // Tiles fill the first 0.88 of the band's share and compositing is reported at 0.92, so
        // progress does not step back. Tile 5 of 10 gives 0.44.
        const double share = std::min(std::max(static_cast<double>(done) / tiles * 0.88, 0.0), 1.0);
        report(fmt::format("超分中 {}/{}", done, tiles), share);
        // Neighbours are tested in photo rows, so only the photo's own top and bottom stay unramped.
        const TilePlacement placement{tx, position_.y + ty, tw, th, photo_.width, photo_.height};
        // The target offset counts from the top of the band, since the planes cover this band
        // alone; the placement counts from the top of the photo.
        accumulate_feathered_tile(planes, *enlarged, scale_ * tx, scale_ * ty, kSrTileOverlap * scale_, placement);
      }
    }
    report("正在合成图像", 0.92);
    Rgb8Image result = finalize_acc_to_rgb(planes);
    log_debug(kSrResolutionLog, "条带超分 tile_lr={} y_base={}", tile, position_.y);
    return result;
  }

 private:
  // `share` of this band done, as a fraction of the whole job.
  void report(const std::string& message, double share) const {
    if (!context_.progress) return;
    const double n = static_cast<double>(position_.count);
    const double k = static_cast<double>(position_.index);
    // The bands split the range 0.05 to 0.95 evenly. For the second of 4 bands at share 0.44 this
    // is (0.11 + 0.25) × 0.9 + 0.05 = 0.374.
    context_.progress(message, clamp_band_fraction((share / n + k / n) * 0.9 + 0.05));
  }

  const Rgb8Image& photo_;
  uint32_t scale_;
  const SrPipelineContext& context_;
  BandPosition position_;
  AccumulationPlanes& planes_;
};

// Walks through the tile sizes until one attempt succeeds. The memory is read anew for each band,
// so the order of sizes can differ between bands.
std::expected<Rgb8Image, EngineError> upscale_band(const Rgb8Image& photo, const Rgb8Image& band, uint32_t scale,
                                                   const SrPipelineContext& context, BandPosition position,
                                                   AccumulationPlanes& planes) {
  const BandRun run(photo, scale, context, position, planes);
  std::optional<EngineError> last_failure;
  for (uint32_t tile : sr_tile_sizes_for_memory(scale, context.available_memory())) {
    auto result = run.attempt(band, tile);
    if (result) return result;
    const std::string text = result.error().text();
    // Only memory failures of the upscaler lead to another size. A stop request ends the band
    // here, and so does the refusal of the band planes: their size does not depend on the tile, so
    // another one would not help.
    if (!is_out_of_memory_error(text)) return std::unexpected(std::move(result.error()));
    log_warn(kSrResolutionLog, "条带 tile_lr={} OOM，尝试更小分块: {}", tile, text);
    last_failure = std::move(result.error());
  }
  // Set by now, because the size list has ten entries and each failed attempt that continues the
  // loop stores its error.
  return std::unexpected(std::move(*last_failure));
}

// Mixes by the weight v of the new value: fresh 200 over old 100 at v = 0.25 gives 125.
uint8_t faded(uint8_t fresh, uint8_t old, float v) {
  const float value = std::round(static_cast<float>(fresh) * v + static_cast<float>(old) * (1.0f - v));
  return static_cast<uint8_t>(std::min(std::max(value, 0.0f), 255.0f));
}

}  // namespace

bool sr_stop_requested(const SrPipelineContext& context) { return context.stop_requested && context.stop_requested(); }

void blend_band_into_output(Rgb8Image& output, const Rgb8Image& band, uint32_t y, uint32_t scale,
                            uint32_t fade_rows, bool first_band) {
  // Rows of band and output are taken to be equally long, so the band must span the full output
  // width.
  const size_t row_bytes = size_t{output.width} * 3;
  const size_t out_y = size_t{y} * scale;
  // Rows are independent: a band's hundreds of megabytes are copied by several threads.
  for_each_row_by_size(band.height, size_t{band.width} * band.height, [&](size_t i) {
    const uint8_t* fresh = band.pixels.data() + i * row_bytes;
    uint8_t* target = output.pixels.data() + (out_y + i) * row_bytes;
    // The first band has nothing beneath it to mix with. With fade_rows at 0 each row is copied
    // too, which keeps the division below from seeing 0.
    if (first_band || i >= fade_rows) {
      std::memcpy(target, fresh, row_bytes);
      return;
    }
    // Counting from i + 1 gives 0.25, 0.5, 0.75 and 1.0 for 4 fade rows, so the last one is
    // already all new and meets the copied rows without a step.
    const float v = std::min(static_cast<float>(i + 1) / static_cast<float>(fade_rows), 1.0f);
    for (size_t b = 0; b < row_bytes; ++b) target[b] = faded(fresh[b], target[b], v);
  });
}

std::expected<Rgb8Image, EngineError> upscale_in_bands(const Rgb8Image& photo, uint32_t scale,
                                                       const SrPipelineContext& context) {
  const uint32_t width = photo.width;
  const uint32_t height = photo.height;
  const uint32_t band_rows = sr_band_height(context.available_memory(), width, scale);
  const auto starts = tile_starts(height, band_rows, kSrBandOverlap);
  const size_t bands = std::max<size_t>(starts.size(), 1);
  log_info(kSrResolutionLog, "超分条带流式 {}x{} scale={} band_lr={} bands={} avail_mem_mb={}", width, height, scale, band_rows,
           bands, context.available_memory() >> 20);
  const uint64_t available = context.available_memory();
  // A size that overflows comes back as 0 and is refused here, so the 32-bit products for the
  // output's sides below cannot wrap.
  if (auto fits = check_buffer_fits("输出图像", sr_output_bytes(width, height, scale), available); !fits) {
    return std::unexpected(std::move(fits.error()));
  }
  Rgb8Image output{scale * width, scale * height, zeroed_vector<uint8_t>(sr_output_bytes(width, height, scale))};
  AccumulationPlanes band_planes(0, 0);  // one band's planes at a time, their memory kept from band to band
  std::optional<FinishedRowsHandoff> handoff;  // after the output: gone, and so waited for, before it
  if (context.finished_rows) handoff.emplace(output, context.finished_rows);
  for (size_t k = 0; k < starts.size(); ++k) {
    if (sr_stop_requested(context)) return std::unexpected(stopped_error());
    const uint32_t y = starts[k];
    const uint32_t rows = std::min(std::max(height - y, 1u), band_rows);
    const Rgb8Image band = copy_rgb_region(photo, 0, y, width, rows);
    if (context.progress) {
      const std::string message = bands < 2 ? std::string("正在超分") : fmt::format("处理第 {}/{} 部分", k + 1, bands);
      context.progress(message, clamp_band_fraction(static_cast<double>(k) / bands * 0.9 + 0.05));
    }
    auto enlarged = upscale_band(photo, band, scale, context, {k, bands, y}, band_planes);
    if (!enlarged) return std::unexpected(std::move(enlarged.error()));
    // The overlap is in input rows and the fade in output rows, hence the factor scale.
    blend_band_into_output(output, *enlarged, y, scale, kSrBandOverlap * scale, k == 0);
    // The next band fades in from its own first row, so the rows above it are finished.
    const uint32_t finished = k + 1 < starts.size() ? scale * starts[k + 1] : output.height;
    // With the next band starting at input row 900 and scale 2, output rows up to 1800 are final.
    // Handing over first waits for the run in flight, so a slow sink holds up the bands, and its
    // failure ends the job.
    if (handoff) {
      if (auto handed = handoff->hand_over(finished); !handed) return std::unexpected(std::move(handed.error()));
    }
  }
  // The last run still reads from the output, and its failure would be lost if only the destructor
  // waited for it.
  if (handoff) {
    if (auto ended = handoff->wait(); !ended) return std::unexpected(std::move(ended.error()));
  }
  log_info(kSrResolutionLog, "超分完成 overlap_lr={} 图 {}x{} → {}x{}", kSrBandOverlap, width, height, scale * width,
           scale * height);
  return output;
}

}  // namespace engine
