/*
 * Turns retouch values into shader constants and records the compute passes of clarity,
 * sharpening, luminance noise reduction and colour noise reduction. Each adjustment reads the
 * recorder's current image, works in named planes, writes its result into the spare image and ends
 * with a swap, so the next one continues from it. The separable box blur serves all four. Passes
 * are only recorded here, not submitted, and they rely on running in recorded order because later
 * ones read planes that earlier ones fill.
 */
#include "portrait_retouching/gpu/gpu_detail_passes.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "portrait_retouching/color_grading/clarity.h"
#include "portrait_retouching/color_grading/detail.h"
#include "portrait_retouching/color_grading/grading_math.h"

namespace engine {
namespace {

SharedGpuBuffer size_uniform(GradeRecorder& r, const std::string& label) {
  const auto words = grade_uniform_words(r.width(), r.height(), 0, 0);
  return r.uniform(words, label);
}

SharedGpuBuffer radius_uniform(GradeRecorder& r, uint32_t radius, const std::string& label) {
  const auto words = grade_uniform_words(r.width(), r.height(), radius, 0);
  return r.uniform(words, label);
}

// Shares the word layout of the radius uniform: the two floats go through uniform_word into the
// places that otherwise hold the radius and a zero.
SharedGpuBuffer float_uniform(GradeRecorder& r, float first, float second, const std::string& label) {
  const auto words = grade_uniform_words(r.width(), r.height(), uniform_word(first), uniform_word(second));
  return r.uniform(words, label);
}

// Luminance, its blur and a pass that changes the image by the two: clarity and sharpening.
void record_luminance_detail(GradeRecorder& r, std::string_view apply, const std::string& prefix, uint32_t radius,
                             float first, float second) {
  const SharedGpuBuffer lum = r.plane(prefix + "_l");
  const SharedGpuBuffer scratch = r.plane(prefix + "_t");
  const SharedGpuBuffer blurred = r.plane(prefix + "_lb");
  r.recording().dispatch(r.pipeline("extract_lum"), {r.current(), lum, size_uniform(r, prefix + "_eu")}, r.pixels());
  record_box_blur_hv(r, lum, blurred, scratch, radius_uniform(r, radius, prefix + "_bu"));
  const SharedGpuBuffer uniform = float_uniform(r, first, second, prefix + "_au");
  // Needs the unblurred luminance beside the blurred one, which is why the blur above has a target
  // of its own instead of overwriting lum.
  r.recording().dispatch(r.pipeline(apply), {r.current(), lum, blurred, r.spare(), uniform}, r.pixels());
  r.swap();
}

}  // namespace

// The radius follows the image size alone and the amount is scaled down, so a clarity of 0.5 gives
// 0.4.
GpuClarityValues gpu_clarity_values(uint32_t width, uint32_t height, const RetouchParams& p) {
  return {clarity_radius(width, height), p.clarity * 0.8f, 0.35f};
}

// eps falls linearly as the detail value rises: 0 gives 2000, 0.5 gives 1100 and 1 gives 200. An
// active contrast of 0.5 gives a mix of 0.75; an inactive one gives 0, not the 0.5 that the
// formula would yield at zero.
GpuNoiseReductionValues gpu_noise_reduction_values(const RetouchParams& p) {
  const NoiseReductionSettings cpu = noise_reduction_settings(p);
  return {std::clamp<uint32_t>(cpu.radius, 2, 8), (1.0f - p.nr_detail) * 1800.0f + 200.0f, p.noise_reduction,
          grading_active(p.nr_contrast) ? (1.0f + p.nr_contrast) * 0.5f : 0.0f};
}

// At least one blur pass remains after the clamp. Keeping more detail lowers the blend: a
// cnr_detail of 0.25 gives 0.75.
GpuColourNoiseValues gpu_colour_noise_values(const RetouchParams& p) {
  const ColourNoiseSettings cpu = colour_noise_settings(p);
  return {std::clamp<uint32_t>(cpu.radius, 2, 12), std::clamp<uint32_t>(cpu.passes, 1, 3), 1.0f - p.cnr_detail};
}

GpuSharpenValues gpu_sharpen_values(const RetouchParams& p) {
  return {sharpen_settings(p).radius, p.sharpen_amount * 1.5f, (1.0f - p.sharpen_detail) * 16.0f};
}

// The first pass has read all of source before the second writes target, so the two may be the
// same buffer, as in repeated colour smoothing. Scratch must differ from both.
void record_box_blur_hv(GradeRecorder& r, const SharedGpuBuffer& source, const SharedGpuBuffer& target,
                        const SharedGpuBuffer& scratch, const SharedGpuBuffer& uniform) {
  r.recording().dispatch(r.pipeline("box_blur_h"), {source, scratch, uniform}, r.pixels());
  r.recording().dispatch(r.pipeline("box_blur_v"), {scratch, target, uniform}, r.pixels());
}

void record_clarity(GradeRecorder& r, const GpuClarityValues& v) {
  record_luminance_detail(r, "clarity_apply", "p_cl", v.radius, v.amount, v.midtone_k);
}

void record_sharpen(GradeRecorder& r, const GpuSharpenValues& v) {
  record_luminance_detail(r, "sharpen_apply", "sh", v.radius, v.strength, v.threshold);
}

void record_noise_reduction(GradeRecorder& r, const GpuNoiseReductionValues& v) {
  GpuRecording& rec = r.recording();
  const SharedGpuBuffer sizes = size_uniform(r, "nr_eu");
  const SharedGpuBuffer blur = radius_uniform(r, v.radius, "nr_bu");
  const SharedGpuBuffer scratch = r.plane("nr_scratch");
  const auto box = [&](const SharedGpuBuffer& from, const SharedGpuBuffer& to) {
    record_box_blur_hv(r, from, to, scratch, blur);
  };
  // The unfiltered channels must stay intact, since the blend at the end of each turn reads them
  // again.
  const SharedGpuBuffer channels[3] = {r.plane("nr_r"), r.plane("nr_g"), r.plane("nr_b")};
  const SharedGpuBuffer guide = r.plane("nr_i");
  rec.dispatch(r.pipeline("nr_extract_rgb"), {r.current(), channels[0], channels[1], channels[2], guide, sizes},
               r.pixels());
  // The mean of the guide and of its square do not depend on the channel, so they are computed
  // once ahead of the loop.
  const SharedGpuBuffer mean_i = r.plane("nr_mean_i");
  const SharedGpuBuffer ii = r.plane("nr_ii");
  const SharedGpuBuffer mean_ii = r.plane("nr_mean_ii");
  box(guide, mean_i);
  rec.dispatch(r.pipeline("nr_multiply"), {guide, guide, ii, sizes}, r.pixels());
  box(ii, mean_ii);

  // These planes are reused by all three channels; each turn refills them before reading them.
  const SharedGpuBuffer mean_p = r.plane("nr_mean_p");
  const SharedGpuBuffer ip = r.plane("nr_ip");
  const SharedGpuBuffer mean_ip = r.plane("nr_mean_ip");
  const SharedGpuBuffer a = r.plane("nr_a");
  const SharedGpuBuffer b = r.plane("nr_b_coef");
  const SharedGpuBuffer mean_a = r.plane("nr_mean_a");
  const SharedGpuBuffer mean_b = r.plane("nr_mean_b");
  const SharedGpuBuffer q = r.plane("nr_q");
  const SharedGpuBuffer eps = float_uniform(r, v.eps, 0.0f, "nr_gabu");
  const SharedGpuBuffer blend = float_uniform(r, v.strength, v.contrast_mix, "nr_u");
  const SharedGpuBuffer out_sizes = size_uniform(r, "nr_gou");
  SharedGpuBuffer filtered[3];
  for (int c = 0; c < 3; ++c) {
    // Each channel keeps its own result plane because the packing pass reads all three after the
    // loop.
    filtered[c] = r.plane("nr_out_" + std::to_string(c));
    box(channels[c], mean_p);
    rec.dispatch(r.pipeline("nr_multiply"), {guide, channels[c], ip, sizes}, r.pixels());
    box(ip, mean_ip);
    // A guided filter models the channel locally as a × guide + b; the four means supply the fit,
    // and eps damps a where the guide varies little.
    rec.dispatch(r.pipeline("nr_guided_ab"), {mean_i, mean_p, mean_ip, mean_ii, a, b, eps}, r.pixels());
    // Both coefficients are averaged before use, since every pixel lies in the windows of many
    // fits.
    box(a, mean_a);
    box(b, mean_b);
    rec.dispatch(r.pipeline("nr_guided_out"), {mean_a, mean_b, guide, q, out_sizes}, r.pixels());
    rec.dispatch(r.pipeline("nr_blend"), {channels[c], q, filtered[c], blend}, r.pixels());
  }
  rec.dispatch(r.pipeline("nr_pack_rgb"), {filtered[0], filtered[1], filtered[2], r.spare(), size_uniform(r, "nr_pu")},
               r.pixels());
  r.swap();
}

void record_colour_noise(GradeRecorder& r, const GpuColourNoiseValues& v) {
  GpuRecording& rec = r.recording();
  const SharedGpuBuffer y = r.plane("cnr_y");
  const SharedGpuBuffer cb = r.plane("cnr_cb");
  const SharedGpuBuffer cr = r.plane("cnr_cr");
  // Only cb and cr are smoothed; y goes untouched to the final pass.
  rec.dispatch(r.pipeline("cnr_rgb_to_ycbcr"), {r.current(), y, cb, cr, size_uniform(r, "cnr_eu")}, r.pixels());
  const SharedGpuBuffer blur = radius_uniform(r, v.radius, "cnr_bu");
  const auto smooth = [&](const SharedGpuBuffer& plane, const std::string& label) {
    const SharedGpuBuffer out = r.plane(label);
    const SharedGpuBuffer scratch = r.plane(label + "_t");
    record_box_blur_hv(r, plane, out, scratch, blur);
    // The first blur is done above, so three passes mean two more turns here, each in place on
    // out.
    for (uint32_t pass = 1; pass < v.passes; ++pass) record_box_blur_hv(r, out, out, scratch, blur);
    return out;
  };
  const SharedGpuBuffer cb_smooth = smooth(cb, "cnr_cb_s");
  const SharedGpuBuffer cr_smooth = smooth(cr, "cnr_cr_s");
  const SharedGpuBuffer uniform = float_uniform(r, v.blend, 0.0f, "cnr_u");
  // Receives the chroma both raw and smoothed, together with the blend value, so neither may be
  // overwritten earlier.
  rec.dispatch(r.pipeline("cnr_ycbcr_to_rgb"), {y, cb, cr, cb_smooth, cr_smooth, r.spare(), uniform}, r.pixels());
  r.swap();
}

}  // namespace engine
