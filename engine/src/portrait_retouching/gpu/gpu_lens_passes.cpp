/*
 * Records up to three lens corrections into the grading chain's open recording and submits nothing
 * itself. The same on/off tests drive the pipeline check and the recording, so
 * `missing_lens_pipeline` must have passed with the same parameters before `record_lens_passes`
 * runs. A correction reads the current image, writes the spare and swaps, so the next one works on
 * its result and the finished picture is the current image again.
 */
#include "portrait_retouching/gpu/gpu_lens_passes.h"

#include <cmath>

#include "portrait_retouching/color_grading/lens.h"

namespace engine {
namespace {

// Strengths up to this size count as off, which spares a full pass over the image for no visible
// change.
constexpr float kLensOn = 1e-5f;

void record_distortion(GradeRecorder& r, const RetouchParams& params) {
  const auto words = distortion_uniform(r.width(), r.height(), params);
  const SharedGpuBuffer uniform = r.uniform(words, "dist_u");
  r.recording().dispatch(r.pipeline("distortion"), {r.current(), r.spare(), uniform}, r.pixels());
  r.swap();
}

void record_vignette(GradeRecorder& r, const RetouchParams& params) {
  const auto words =
      grade_uniform_words(r.width(), r.height(), uniform_word(params.lens_vignette),
                          uniform_word(params.lens_vignette_midpoint));
  const SharedGpuBuffer uniform = r.uniform(words, "vig_u");
  r.recording().dispatch(r.pipeline("vignette"), {r.current(), r.spare(), uniform}, r.pixels());
  r.swap();
}

// The edge pass writes each pixel's Sobel magnitude and folds it into the maximum, which starts at 0.
void record_defringe(GradeRecorder& r, const RetouchParams& params) {
  // The edge plane and the maximum are made anew on each call, so no value from an earlier image
  // can carry over.
  const SharedGpuBuffer edges = r.plane("def_edges");
  const std::array<uint32_t, 1> zero{0};
  const SharedGpuBuffer edge_max = r.storage(zero, "def_edge_max");
  const auto size_words = grade_uniform_words(r.width(), r.height(), 0, 0);
  const SharedGpuBuffer size_uniform = r.uniform(size_words, "def_eu");
  // No swap follows this pass, because it writes only the plane and the maximum; the defringe pass
  // below still needs the same current image, and needs both results complete, so the order is
  // fixed.
  r.recording().dispatch(r.pipeline("defringe_edges"), {r.current(), edges, edge_max, size_uniform}, r.pixels());
  const auto words = grade_uniform_words(r.width(), r.height(), uniform_word(params.lens_defringe_purple),
                                         uniform_word(params.lens_defringe_green));
  const SharedGpuBuffer uniform = r.uniform(words, "def_u");
  r.recording().dispatch(r.pipeline("defringe"), {r.current(), r.spare(), uniform, edges, edge_max}, r.pixels());
  r.swap();
}

}  // namespace

// Distortion and vignette work in both directions, hence the absolute value: -0.3 turns them on
// just as 0.3 does.
bool gpu_distortion_on(const RetouchParams& p) { return std::fabs(p.lens_distortion) > kLensOn; }
bool gpu_vignette_on(const RetouchParams& p) { return std::fabs(p.lens_vignette) > kLensOn; }
bool gpu_defringe_on(const RetouchParams& p) {
  // One colour is enough to run the pass, and a negative amount counts as off. Both amounts are
  // passed on as they are, so the one that is off reaches the shader too.
  return p.lens_defringe_purple > kLensOn || p.lens_defringe_green > kLensOn;
}

std::optional<std::string> missing_lens_pipeline(const GpuPipelineSet& pipelines, const RetouchParams& params) {
  if (gpu_distortion_on(params) && !pipelines.has_slot("distortion")) return "distortion 不可用";
  if (gpu_vignette_on(params) && !pipelines.has_slot("vignette")) return "vignette 不可用";
  if (gpu_defringe_on(params) && !pipelines.has_slot("defringe")) return "defringe 不可用";
  return std::nullopt;
}

// The centre is half the size and the half diagonal is its distance from a corner: 600×800 gives a
// centre of (300, 400) and a half diagonal of 500. Zoom is derived from `k`, so `k` has to be
// computed first. The floats are stored as raw bits among the integer words.
std::array<uint32_t, 12> distortion_uniform(uint32_t width, uint32_t height, const RetouchParams& params) {
  const float cx = static_cast<float>(width) * 0.5f;
  const float cy = static_cast<float>(height) * 0.5f;
  const float k = lens_distortion_k(params.lens_distortion);
  const float zoom = lens_zoom(k, params.lens_constrain_crop);
  return {width, height, 0, 0, uniform_word(cx), uniform_word(cy), uniform_word(std::sqrt(cx * cx + cy * cy)),
          uniform_word(k), uniform_word(zoom), 0, 0, 0};
}

// Distortion comes first, so the vignette and the edge detection of defringe see the already
// corrected geometry. With all three off, nothing is recorded and the current image stays as it
// was.
void record_lens_passes(GradeRecorder& recorder, const RetouchParams& params) {
  if (gpu_distortion_on(params)) record_distortion(recorder, params);
  if (gpu_vignette_on(params)) record_vignette(recorder, params);
  if (gpu_defringe_on(params)) record_defringe(recorder, params);
}

}  // namespace engine
