// A whitening-slider move of the retouch preview's Skin stage on the CPU: a 2000 × 1333 image with three faces
// and a typical set of skin values. Every step of the stage alone, and the whole stage, as multiples of one
// memcpy of the float image in the same run (8 threads); the row-kernel steps again on one thread (limit: 8
// threads at least 4× faster).
#include <tbb/task_arena.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "portrait_retouching/eye_enhancement/eye_brightening.h"
#include "portrait_retouching/orchestration/pipeline_context.h"
#include "portrait_retouching/orchestration/skin_color_pass.h"
#include "portrait_retouching/orchestration/skin_masks.h"
#include "portrait_retouching/orchestration/skin_stage.h"
#include "portrait_retouching/shared/luma_unsharp.h"
#include "portrait_retouching/skin_adjustment/skin_brightness.h"
#include "portrait_retouching/skin_adjustment/skin_color_maps.h"
#include "portrait_retouching/skin_adjustment/skin_tone_unify_body.h"
#include "portrait_retouching/skin_adjustment/skin_whitening.h"
#include "portrait_retouching/teeth_adjustment/teeth_whitening.h"
#include "support/bench_photos.h"
#include "support/bench_rounds.h"
#include "support/bench_verdicts.h"

namespace {

// The photo, the full-size eye masks, the cache's image size and the check on the results all use
// these two values. The face positions set further down are fixed pixels, so a smaller image has
// to keep them inside it.
constexpr uint32_t kWidth = 2000;
constexpr uint32_t kHeight = 1333;
constexpr int kThreads = 8;
constexpr int kRounds = 5;
// Compared with the one-thread best divided by the eight-thread best, and only for steps marked as
// row kernels.
constexpr double kScalingLimit = 4.0;
constexpr float kFaceSide = 300.0f;

engine::WorkingRgb skin_bench_photo() {
  const engine::Rgb8Image photo = bench::detailed_photo(kWidth, kHeight, 5);
  return engine::working_rgb_from_rgb8(photo);
}

// Face skin over the face square, nose, an open mouth between the lips, in the 512 face space.
engine::FaceParsingEntry skin_bench_parsing(float x0, float y0) {
  engine::FaceParsingEntry entry;
  // Face space is 512 wide and the face 300 pixels, so one mask cell covers about 0.59 of a pixel.
  // Column 256 lands at x0 + 150, the middle of the face.
  const float s = kFaceSide / 512.0f;
  entry.affine = {s, 0.0f, x0, 0.0f, s, y0};
  // Rows come first, then columns, both half-open and at most 512, since nothing checks the
  // bounds.
  auto block = [](uint32_t v0, uint32_t v1, uint32_t u0, uint32_t u1) {
    std::vector<float> mask(512 * 512, 0.0f);
    for (uint32_t v = v0; v < v1; ++v)
      for (uint32_t u = u0; u < u1; ++u) mask[v * 512 + u] = 1.0f;
    return mask;
  };
  entry.masks[1] = block(40, 480, 60, 452);
  entry.masks[10] = block(200, 320, 220, 292);
  // The mouth and the lips share rows: 360 to 364 with class 12 and 415 to 419 with class 13. Each
  // class has its own mask, so a later block does not overwrite an earlier one.
  entry.masks[11] = block(360, 420, 180, 332);
  entry.masks[12] = block(350, 365, 180, 332);
  entry.masks[13] = block(415, 430, 180, 332);
  return entry;
}

// Marks 20 rows by 40 columns in a mask of the whole image. The caller must keep row + 20 and col
// + 40 within the image, because the writes are unchecked.
engine::EyeRegionMasks skin_bench_eye(uint32_t row, uint32_t col) {
  bridge::Array2F32 mask{kHeight, kWidth, std::vector<float>(std::size_t{kWidth} * kHeight, 0.0f)};
  for (uint32_t r = row; r < row + 20; ++r)
    for (uint32_t c = col; c < col + 40; ++c) mask.values[std::size_t{r} * kWidth + c] = 0.8f;
  return {mask, mask, mask, 0.3f, 1.0f, true};
}

engine::PipelineContext skin_bench_context(const engine::WorkingRgb& image) {
  engine::RetouchInferenceCache cache;
  cache.image_width = kWidth;
  cache.image_height = kHeight;
  cache.skin_seg = engine::FloatNdArray{{512, 512}, std::vector<float>(512 * 512, 0.0f)};
  // Diagonal stripes: row plus column, modulo 97, is skin below 80. Row 0 has skin in columns 0 to
  // 79, a gap from 80 to 96, and skin again from 97.
  for (std::size_t i = 0; i < 512 * 512; ++i) cache.skin_seg->values[i] = (i / 512 + i % 512) % 97 < 80 ? 0.9f : 0.0f;
  // The faces start at x = 200, 750 and 1300, so the last one ends at 1600, inside the image.
  // Faces and their caches are pushed in the same pass, so one index means the same face in both
  // lists.
  for (int k = 0; k < 3; ++k) {
    const float x0 = 200.0f + 550.0f * static_cast<float>(k);
    const float y0 = 300.0f;
    engine::RetouchFace face;
    face.box = {x0, y0, kFaceSide, kFaceSide};
    face.parsing = skin_bench_parsing(x0, y0);
    cache.faces.push_back(face);
    engine::FaceCache face_cache;
    face_cache.first_eye = skin_bench_eye(static_cast<uint32_t>(y0 + 100), static_cast<uint32_t>(x0 + 60));
    face_cache.second_eye = skin_bench_eye(static_cast<uint32_t>(y0 + 100), static_cast<uint32_t>(x0 + 200));
    cache.face_caches.push_back(std::move(face_cache));
  }
  return engine::make_pipeline_context(image, std::move(cache), false);
}

// The single steps and the whole stage take their degrees from this one set, which keeps their
// figures comparable.
engine::RetouchParams skin_bench_values() {
  engine::RetouchParams p;
  p.skin_clarity_degree = 0.4f;
  p.skin_brightness_degree = 0.5f;
  p.skin_whitening_degree = 0.6f;
  p.skin_tone_unify_body_degree = 0.5f;
  p.skin_temperature = 0.2f;
  p.skin_tint = -0.1f;
  p.teeth_whitening_degree = 0.8f;
  p.eye_brightening_degree = 0.7f;
  return p;
}

// Checks the dimensions only, not the pixels. It runs inside the timed round, where two
// comparisons cost next to nothing.
void check_size(const engine::WorkingRgb& out) {
  if (out.width != kWidth || out.height != kHeight) throw std::runtime_error("result of another size");
}

struct StepCase {
  const char* name;
  bool row_kernel;
  std::function<void()> run;
};

}  // namespace

int main() {
  const engine::WorkingRgb image = skin_bench_photo();
  engine::PipelineContext context = skin_bench_context(image);
  const engine::RetouchParams values = skin_bench_values();
  tbb::task_arena arena(kThreads);
  tbb::task_arena single(1);

  // Masks and unification parameters are computed once, before any timing, so the steps that take
  // them are charged only for their own work.
  const engine::FloatGrid skin = *engine::skin_mask_for_size(context, kWidth, kHeight);
  const engine::FloatGrid body = engine::body_mask_for_skin(context, skin);
  const auto unify = engine::unify_body_skin_tone(context, image, body, values.skin_tone_unify_body_degree,
                                                  engine::UnifyMeasure::full_size);
  // The "unification pixels" step dereferences this result, so an empty one has to stop the run
  // here.
  if (!unify) throw std::runtime_error("no unification parameters");

  // The lambdas capture by reference, so the locals above must outlive this list. Each step starts
  // from the original image, not from the output of the step before it.
  const std::vector<StepCase> steps = {
      {"skin mask (warp-free copy)", false, [&] { (void)*engine::skin_mask_for_size(context, kWidth, kHeight); }},
      {"clarity", false, [&] { check_size(*engine::luma_unsharp_mask(image, skin, values.skin_clarity_degree)); }},
      {"brightness", true, [&] { check_size(engine::brighten_skin(image, skin, values.skin_brightness_degree)); }},
      {"whitening", true, [&] { check_size(engine::whiten_skin(image, skin, values.skin_whitening_degree)); }},
      {"unification statistics", false,
       [&] {
         (void)engine::unify_body_skin_tone(context, image, body, values.skin_tone_unify_body_degree,
                                            engine::UnifyMeasure::full_size);
       }},
      {"unification pixels", true, [&] { check_size(engine::apply_body_skin_tone(image, body, *unify)); }},
      {"temperature and tint", true,
       [&] { check_size(engine::par_map_working_rgb(image, skin, values.skin_temperature, values.skin_tint)); }},
      {"teeth", false,
       [&] { check_size(*engine::whiten_teeth(context.inference_cache.faces, image, values.teeth_whitening_degree)); }},
      {"eyes", false,
       [&] {
         check_size(engine::run_eye_brightening(context.inference_cache.faces, context.inference_cache.face_caches,
                                                image, values.eye_brightening_degree));
       }},
      {"whole stage", false, [&] { check_size(*engine::run_skin_stage(context, image, values)); }},
  };

  // The vector is zero-filled here, so its memory is already touched before the first timed copy.
  std::vector<float> target(image.data.size());
  // The copy runs on the calling thread, outside both arenas. The multiples therefore set
  // eight-thread steps against a single-threaded memcpy.
  const bench::BestAndMedian copy = bench::time_rounds(kRounds, [&] {
    std::memcpy(target.data(), image.data.data(), image.data.size() * sizeof(float));
  });
  const double floor_ms = copy.best * 1e3;
  std::printf("2000x1333 float image, three faces, %d threads, best / median of %d rounds\n", kThreads, kRounds);
  std::printf("  memcpy of the image (%.0f MB):   %8.2f / %8.2f ms\n",
              static_cast<double>(image.data.size() * sizeof(float)) / 1e6, floor_ms, copy.median * 1e3);
  bench::Verdicts verdicts;
  for (const StepCase& step : steps) {
    // TBB loops started inside execute use this arena's slots, which limits the thread count
    // without changing the step.
    const bench::BestAndMedian t = arena.execute([&] { return bench::time_rounds(kRounds, step.run); });
    std::printf("  %-31s %8.2f / %8.2f ms  %7.1fx memcpy", (std::string(step.name) + ":").c_str(), t.best * 1e3,
                t.median * 1e3, t.best * 1e3 / floor_ms);
    if (step.row_kernel) {
      // The same closure runs again in an arena with one slot, so the two timings differ only in
      // the threads available.
      const bench::BestAndMedian one = single.execute([&] { return bench::time_rounds(kRounds, step.run); });
      std::printf("  one thread %8.2f ms, speed-up %.2fx\n", one.best * 1e3, one.best / t.best);
      // Best is divided by best: 40 ms on one thread and 8 ms on eight give 5.0x, above the limit,
      // while 24 ms and 8 ms give 3.0x, below it.
      verdicts.at_least(std::string(step.name) + ", 8 threads' speed-up over one (best)", one.best / t.best,
                        kScalingLimit, "x");
    } else {
      // The figures above were printed without a line end, because a row-kernel step adds its
      // one-thread time to the same line.
      std::printf("\n");
    }
  }
  return verdicts.finish();
}
