// Stage A of the retouch preview on a 2000 × 1333 image with three faces, as a slider move costs it: the gray
// layers are cached, so no model runs (none is loaded). Each round moves `retouchDegree`. Figures beside one
// memcpy of the float image, on 8 threads and on one:
//   faces: flaw blend and gray-layer smoothing of the three face regions;
//   + neutral gray: the same with neutral-gray smoothing of each face;
//   + body: the same with the body's flaw blend and gray-layer smoothing under the body mask.
#include <tbb/task_arena.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <vector>

#include "portrait_retouching/orchestration/face_precompute.h"
#include "portrait_retouching/orchestration/pipeline/stage_a.h"
#include "support/bench_photos.h"
#include "support/bench_rounds.h"
#include "support/bench_verdicts.h"

namespace {

constexpr uint32_t kWidth = 2000;
constexpr uint32_t kHeight = 1333;
constexpr int kThreads = 8;
constexpr int kRounds = 7;
constexpr float kFlawDegree = 0.5f;
// Face boxes of a group portrait at preview size; their crop squares are 400 × 400.
constexpr engine::FaceBox kFaceBoxes[] = {{300, 350, 250, 250}, {880, 300, 250, 250}, {1450, 380, 250, 250}};
// The skin model's output resolution, sampled up to the image by the body mask.
constexpr int64_t kSkinRows = 384;
constexpr int64_t kSkinCols = 576;

// A layer around 0.5 that varies across the region, as the generator predicts.
engine::GrayLayer bench_gray_layer(uint32_t width, uint32_t height) {
  engine::GrayLayer layer{{1, 3, height, width}, std::vector<float>(std::size_t{3} * width * height)};
  for (std::size_t i = 0; i < layer.values.size(); ++i) layer.values[i] = 0.5f + 0.1f * std::sin(0.01f * static_cast<float>(i));
  return layer;
}

// Skin over the face square of the crop, brows (class 2) in its upper part.
engine::FaceParsingEntry bench_parsing(const engine::FaceCropRect& rect) {
  const float scale = static_cast<float>(rect.width) / 512.0f;
  engine::FaceParsingEntry entry;
  entry.affine = {scale, 0, static_cast<float>(rect.x), 0, scale, static_cast<float>(rect.y)};
  entry.masks[1] = std::vector<float>(512 * 512, 0.9f);
  entry.masks[2] = std::vector<float>(512 * 512, 0.0f);
  std::fill(entry.masks[2].begin() + 512 * 150, entry.masks[2].begin() + 512 * 180, 1.0f);
  return entry;
}

engine::Rgb8Image brightened(engine::Rgb8Image image) {
  for (uint8_t& v : image.pixels) v = static_cast<uint8_t>(v < 245 ? v + 10 : 255);
  return image;
}

// A preview context whose face and body layers are already cached for kFlawDegree.
engine::PipelineContext cached_preview() {
  const engine::Rgb8Image photo = bench::detailed_photo(kWidth, kHeight, 5);
  engine::RetouchInferenceCache cache;
  for (const engine::FaceBox& box : kFaceBoxes) {
    engine::RetouchFace face;
    face.box = box;
    face.parsing = bench_parsing(engine::face_crop_rect(box, kWidth, kHeight));
    std::optional<engine::FaceCache> faceCache = engine::session_face_precompute(photo, face);
    if (!faceCache) throw std::runtime_error("face outside the photo");
    faceCache->roi_flaw_removed = brightened(faceCache->roi_rgb);
    cache.faces.push_back(std::move(face));
    cache.face_caches.push_back(std::move(faceCache));
  }
  cache.skin_seg = engine::FloatNdArray{{kSkinRows, kSkinCols},
                                        std::vector<float>(static_cast<std::size_t>(kSkinRows * kSkinCols), 0.8f)};
  cache.body_flaw_removed = brightened(photo);
  engine::PipelineContext context = engine::make_pipeline_context(engine::working_rgb_from_rgb8(photo), std::move(cache), false);
  for (std::size_t i = 0; i < context.face_gray_layers.size(); ++i) {
    const engine::Rgb8Image& roi = context.inference_cache.face_caches[i]->roi_rgb;
    context.face_gray_layers[i] = bench_gray_layer(roi.width, roi.height);
  }
  context.face_gray_layers_flaw_degree = kFlawDegree;
  context.body_gray_layer = bench_gray_layer(kWidth, kHeight);
  context.body_gray_layer_flaw_degree = kFlawDegree;
  return context;
}

struct StageACase {
  const char* name;
  float neutralGray;
  float body;
};

// Rounds of stage A with `retouchDegree` moving between rounds; the cached layers must survive every one.
bench::BestAndMedian slider_rounds(tbb::task_arena& arena, engine::PipelineContext& context, const StageACase& c) {
  int move = 0;
  return arena.execute([&] {
    return bench::time_rounds(kRounds, [&] {
      engine::RetouchParams p;
      p.flaw_removal_degree = kFlawDegree;
      p.retouch_degree = (++move % 2 == 0) ? 0.5f : 0.6f;
      p.neutral_gray_skin_degree = c.neutralGray;
      p.flaw_removal_body_degree = c.body > 0.0f ? kFlawDegree : 0.0f;
      p.retouch_body_degree = c.body;
      const auto result = engine::run_stage_a(p, context);
      if (!result || result->data.size() != context.base_image.data.size())
        throw std::runtime_error("stage A failed");
      if (!context.face_gray_layers[0] || !context.body_gray_layer) throw std::runtime_error("a cached layer was dropped");
    });
  });
}

}  // namespace

int main() {
  engine::PipelineContext context = cached_preview();
  const engine::WorkingRgb& image = context.base_image;
  tbb::task_arena arena(kThreads);
  tbb::task_arena single(1);

  const bench::BestAndMedian copy = bench::memcpy_rounds(kRounds, image.data);
  const double floor_ms = copy.best * 1e3;
  std::printf("stage A, retouchDegree slider move, 2000x1333, three 400x400 face regions, layers cached\n");
  std::printf("best / median of %d rounds\n", kRounds);
  std::printf("  memcpy of the float image (%.0f MB):  %8.2f / %8.2f ms\n",
              static_cast<double>(image.data.size() * sizeof(float)) / 1e6, floor_ms, copy.median * 1e3);
  for (const StageACase& c : {StageACase{"faces", 0.0f, 0.0f}, StageACase{"+ neutral gray", 0.5f, 0.0f},
                              StageACase{"+ body", 0.5f, 0.5f}}) {
    const bench::BestAndMedian eight = slider_rounds(arena, context, c);
    const bench::BestAndMedian one = slider_rounds(single, context, c);
    std::printf("  %-16s %d threads: %8.2f / %8.2f ms  %6.1fx memcpy; one thread %8.2f ms (%.1fx)\n", c.name,
                kThreads, eight.best * 1e3, eight.median * 1e3, eight.best * 1e3 / floor_ms, one.best * 1e3,
                one.best / eight.best);
  }
  return bench::Verdicts{}.finish_without_goals();
}
