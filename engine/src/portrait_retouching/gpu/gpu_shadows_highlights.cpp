/*
 * Applies shadows and highlights in two GPU halves around a CPU step. The first half extracts a
 * luminance plane and reads it back, which submits everything recorded so far and restarts the
 * recorder. The plane is smoothed on the CPU, uploaded into the new recording and turned into a
 * gain plane, which is then multiplied into or otherwise applied to the current image on its way
 * to the spare one. The recorder carries the state between the halves, and its swap at the end
 * makes the result current.
 */
#include "portrait_retouching/gpu/gpu_shadows_highlights.h"

#include <bit>
#include <chrono>
#include <cmath>
#include <numbers>
#include <string_view>

#include "portrait_retouching/color_grading/grading_stage.h"
#include "portrait_retouching/gpu/gpu_grade_timing.h"
#include "runtime/logging.h"

namespace engine {
namespace {

// The luminance plane read back; the map outcome's texts are those of this stage.
std::expected<std::vector<float>, std::string> read_luminance(GradeRecorder& r, const SharedGpuBuffer& lum) {
  const SharedGpuBuffer staging =
      r.recording().stage_for_reading(lum, uint64_t{r.pixels()} * sizeof(float), "read_f32_staging");
  auto values = r.recording().submit_and_read(staging);
  // Restarted before the result is looked at, because the old recording has been submitted whether
  // or not the read succeeded.
  r.restart();
  if (values) return values;
  constexpr std::string_view kMapError = "GPU readback 映射失败: ";
  // A mapping failure keeps its detail under this stage's prefix; every other error is replaced by
  // the one fixed text below.
  if (values.error().starts_with(kMapError))
    return std::unexpected("read_f32 映射失败: " + values.error().substr(kMapError.size()));
  return std::unexpected(std::string("read_f32 同步失败"));
}

}  // namespace

std::array<uint32_t, 16> tone_delta_uniform(uint32_t width, uint32_t height, const ToneEqualizerCurve& curve) {
  std::array<uint32_t, 16> words{width, height};
  // The weights start at word 4, byte 16, leaving words 2 and 3 zero after the size; weight 7
  // lands in word 11. An unsolved curve sends zeros along with a zero flag in word 13, so its
  // unfitted weights never reach the shader.
  for (std::size_t i = 0; i < kToneEqualizerBands; ++i)
    words[4 + i] = curve.solved ? std::bit_cast<uint32_t>(curve.weights[i]) : 0u;
  words[12] = std::bit_cast<uint32_t>(std::numbers::sqrt2_v<float>);
  words[13] = curve.solved ? 1u : 0u;
  return words;
}

std::expected<void, std::string> record_shadows_highlights(GradeRecorder& r, const RetouchParams& params) {
  const SharedGpuBuffer lum = r.plane("sh_lum");
  const auto size_words = grade_uniform_words(r.width(), r.height(), 0, 0);
  r.recording().dispatch(r.pipeline("extract_sh_lum"), {r.current(), lum, r.uniform(size_words, "sh_ext")},
                         r.pixels());
  auto start = std::chrono::steady_clock::now();
  auto luminance = read_luminance(r, lum);
  if (!luminance) return std::unexpected(std::move(luminance.error()));
  const int64_t read_ms = grade_ms_since(start);
  start = std::chrono::steady_clock::now();
  const std::vector<float> smoothed = sample_luminance_levels(*luminance, r.pixels(), r.width(), r.height());
  log_info(kColorGradingLogModule, "[GPU pipe] SH: part1+lum GPU回读={} ms, 引导滤波(CPU)={} ms", read_ms,
           grade_ms_since(start));
  // Returns success before anything is recorded or swapped, so the next stage reads the same
  // current image as this one did.
  if (smoothed.size() != r.pixels()) return {};
  const SharedGpuBuffer smooth_plane =
      r.recording().upload_new(std::as_bytes(std::span(smoothed)), GpuBufferKind::input_storage, "sh_lum_sm");
  const auto tone_words =
      tone_delta_uniform(r.width(), r.height(), tone_equalizer_curve(params.shadows, params.highlights));
  const SharedGpuBuffer ratio = r.plane("sh_ratio");
  r.recording().dispatch(r.pipeline("sh_tone_delta"), {smooth_plane, ratio, r.uniform(tone_words, "sh_tone")},
                         r.pixels());
  r.recording().dispatch(r.pipeline("sh_apply"), {r.current(), ratio, r.spare(), r.uniform(size_words, "sh_apply_p")},
                         r.pixels());
  // sh_apply wrote its result to the spare image; without the swap the next stage would read the
  // pixels from before the gain.
  r.swap();
  return {};
}

}  // namespace engine
