// The retouch Warp stage on a 2000 × 1333 preview, on the CPU: the full-image flow warp beside OpenCV's
// bilinear remap of the same 8-bit image and maps, and a body-slider and a hair-slider move of the stage
// with their split.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <tbb/global_control.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

#include "face_layout_fixture.h"
#include "image/grid_parallel.h"
#include "portrait_retouching/body_reshaping/body_flow.h"
#include "portrait_retouching/face_reshaping/hair_reshaping.h"
#include "portrait_retouching/orchestration/flow_warp.h"
#include "portrait_retouching/orchestration/flow_warp_row.h"
#include "portrait_retouching/orchestration/warp_stage.h"
#include "runtime/engine_log.h"
#include "support/bench_rounds.h"
#include "support/bench_verdicts.h"

namespace {

constexpr int kRounds = 7;
// Every round times all three warps, so one call of paired_rounds runs each of them 22 times,
// counting the untimed first run.
constexpr int kPairedRounds = 21;
constexpr uint32_t kWidth = 2000;
constexpr uint32_t kHeight = 1333;

// The rounds are timed in seconds and the median is scaled to milliseconds here.
double median_ms(const std::function<void()>& body) { return bench::time_rounds(kRounds, body).median * 1000.0; }

// The three channels change at different rates, so a swapped channel or a neighbour off by one
// shows up in the byte comparison. The wrap at 256 adds hard edges: on row 0 the first channel is
// 252 at x = 36 and 3 at x = 37, where a small error in the interpolation weight moves the result
// a long way.
engine::Rgb8Image bench_pattern() {
  engine::Rgb8Image image{kWidth, kHeight, std::vector<uint8_t>(std::size_t{kWidth} * kHeight * 3)};
  for (uint32_t y = 0; y < kHeight; ++y)
    for (uint32_t x = 0; x < kWidth; ++x) {
      uint8_t* p = image.pixels.data() + (std::size_t{y} * kWidth + x) * 3;
      p[0] = static_cast<uint8_t>((x * 7 + y * 3) % 256);
      p[1] = static_cast<uint8_t>((x + y) % 256);
      p[2] = static_cast<uint8_t>((y * 5) % 256);
    }
  return image;
}

// A smooth swirl of up to 12 px over the whole image.
engine::DenseFlow dense_swirl() {
  engine::DenseFlow flow{std::vector<float>(std::size_t{kWidth} * kHeight * 2), kWidth, kHeight};
  for (uint32_t y = 0; y < kHeight; ++y)
    for (uint32_t x = 0; x < kWidth; ++x) {
      // Values are stored as x, y pairs, one pair per pixel. The x displacement depends on the row
      // alone and the y displacement on the column alone: pixel (0, 0) gets (0, 12), and a quarter
      // of the way down, where v is about π/2, the x part reaches 12.
      const float u = static_cast<float>(x) / kWidth * 6.2831855f;
      const float v = static_cast<float>(y) / kHeight * 6.2831855f;
      flow.values[(std::size_t{y} * kWidth + x) * 2] = 12.0f * std::sin(v);
      flow.values[(std::size_t{y} * kWidth + x) * 2 + 1] = 12.0f * std::cos(u);
    }
  return flow;
}

// Displacements of up to 1.5 image sizes either way, so that a third of the positions fall outside the image,
// with whole pixels mixed in.
engine::DenseFlow wide_random_flow() {
  engine::DenseFlow flow{std::vector<float>(std::size_t{kWidth} * kHeight * 2), kWidth, kHeight};
  // The fixed seed gives the same flow on each run of one build, so a mismatch can be reproduced.
  std::mt19937 rng(45);
  std::uniform_real_distribution<float> along_x(-1.5f * kWidth, 1.5f * kWidth);
  std::uniform_real_distribution<float> along_y(-1.5f * kHeight, 1.5f * kHeight);
  for (std::size_t k = 0; k < flow.values.size(); k += 2) {
    flow.values[k] = along_x(rng);
    flow.values[k + 1] = along_y(rng);
    // k advances by two floats per pixel, so k % 14 == 0 picks every seventh pixel: 0, 7, 14 and
    // so on. Only the x part is rounded, which gives a horizontal fraction of exactly zero beside
    // the usual fractional ones.
    if (k % 14 == 0) flow.values[k] = std::round(flow.values[k]);
  }
  return flow;
}

using RowWarp = std::function<void(const engine::Rgb8Image&, const engine::DenseFlow&, uint32_t, std::span<uint8_t>)>;

// Runs one row kernel over the whole image. Each call gets its own slice of `out`, so rows don't
// overlap and may be computed in any order or at once. `out` must already hold height × stride
// bytes, since nothing is resized here.
void warp_all_rows(const RowWarp& row_warp, const engine::Rgb8Image& bytes, const engine::DenseFlow& flow,
                   engine::Rgb8Image& out) {
  const std::size_t stride = std::size_t{bytes.width} * 3;
  engine::grid_for_each_row(bytes.height, [&](std::size_t y) {
    row_warp(bytes, flow, static_cast<uint32_t>(y), std::span<uint8_t>(out.pixels.data() + y * stride, stride));
  });
}

// The plain row loop, the reference every vector kernel must match byte for byte.
void plain_flow_warp_row(const engine::Rgb8Image& source, const engine::DenseFlow& flow, uint32_t y,
                         std::span<uint8_t> out) {
  engine::flow_warp_row_by(engine::FlowWarpKernel::plain, source, flow, y, out);
}

// Whether the row warp this processor runs gives the plain loop's bytes for every pixel under `flow`.
bool same_bytes_as_before(const engine::Rgb8Image& bytes, const engine::DenseFlow& flow) {
  engine::Rgb8Image now{bytes.width, bytes.height, std::vector<uint8_t>(bytes.pixels.size())};
  // Copying `now` while it is still all zeros gives both outputs the same start, so a difference
  // afterwards can come only from the row warps.
  engine::Rgb8Image before = now;
  warp_all_rows(engine::flow_warp_row, bytes, flow, now);
  warp_all_rows(plain_flow_warp_row, bytes, flow, before);
  return now.pixels == before.pixels;
}

struct RemapMaps {
  cv::Mat x;
  cv::Mat y;
};

// OpenCV's absolute sampling positions for the same backward flow.
RemapMaps remap_maps(const engine::DenseFlow& flow) {
  RemapMaps maps{cv::Mat(static_cast<int>(flow.height), static_cast<int>(flow.width), CV_32FC1),
                 cv::Mat(static_cast<int>(flow.height), static_cast<int>(flow.width), CV_32FC1)};
  for (int y = 0; y < maps.x.rows; ++y)
    for (int x = 0; x < maps.x.cols; ++x) {
      const std::size_t k = (static_cast<std::size_t>(y) * flow.width + static_cast<std::size_t>(x)) * 2;
      // The flow holds offsets from the pixel, while cv::remap wants positions in the source, so
      // the pixel's own coordinate is added. With x = 10 and an offset of -2.5, the map holds 7.5.
      maps.x.at<float>(y, x) = static_cast<float>(x) + flow.values[k];
      maps.y.at<float>(y, x) = static_cast<float>(y) + flow.values[k + 1];
    }
  return maps;
}

// Both helpers dereference the iterator they find, so the list must not be empty.
double max_of(const std::vector<double>& values) { return *std::ranges::max_element(values); }
double min_of(const std::vector<double>& values) { return *std::ranges::min_element(values); }

// The plain rows, the rows this processor runs and the remap run back to back in every round, so that a burst of load
// on the machine falls on all three alike; the ratio is taken round by round.
void paired_rounds(bench::Verdicts& verdicts, const char* threads, const std::function<void()>& plain, const std::function<void()>& current,
                   const std::function<void()>& remap) {
  // One untimed run of each comes first, so that one-off costs, such as cv::remap allocating its
  // result, stay out of the rounds.
  plain();
  current();
  remap();
  std::vector<double> plainMs, rowsMs, remapMs, ratios;
  for (int round = 0; round < kPairedRounds; ++round) {
    plainMs.push_back(bench::run_seconds(1, plain).front() * 1000.0);
    rowsMs.push_back(bench::run_seconds(1, current).front() * 1000.0);
    remapMs.push_back(bench::run_seconds(1, remap).front() * 1000.0);
    // Dividing within the round cancels load that slows both: 30 ms against 20 ms gives 1.5, and
    // so does a round at half speed with 60 against 40.
    ratios.push_back(rowsMs.back() / remapMs.back());
  }
  std::printf("%s, medians of %d rounds\n", threads, kPairedRounds);
  std::printf("  plain rows (8-bit)     %8.2f ms\n", bench::median(plainMs));
  std::printf("  flow_warp rows (8-bit) %8.2f ms\n", bench::median(rowsMs));
  std::printf("  cv::remap              %8.2f ms  (INTER_LINEAR, BORDER_REPLICATE)\n", bench::median(remapMs));
  std::printf("  ratio                  %8.2f  (rounds %.2f … %.2f)\n", bench::median(ratios), min_of(ratios),
              max_of(ratios));
  // Only the median ratio is judged; the times and the spread printed above are for the reader.
  verdicts.at_most(std::string(threads) + ", flow_warp rows / cv::remap (median of the rounds)", bench::median(ratios),
                   1.5, "x");
}

bool flow_warp_against_remap(bench::Verdicts& verdicts) {
  const engine::Rgb8Image bytes = bench_pattern();
  const engine::DenseFlow flow = dense_swirl();
  // The wide flow is tried only if the swirl already matched. The answer is kept until the end, so
  // the timings are printed even when the bytes differ.
  const bool identical = same_bytes_as_before(bytes, flow) && same_bytes_as_before(bytes, wide_random_flow());
  std::printf("flow_warp rows: bytes %s the plain loop's, swirl and wide random flow\n",
              identical ? "identical to" : "DIFFER from");
  engine::Rgb8Image out{kWidth, kHeight, std::vector<uint8_t>(bytes.pixels.size())};
  // This Mat is a view of `bytes`, not a copy, so `bytes` must outlive it. The constructor takes a
  // non-const pointer, hence the cast; cv::remap only reads its source.
  cv::Mat image(static_cast<int>(kHeight), static_cast<int>(kWidth), CV_8UC3, const_cast<uint8_t*>(bytes.pixels.data()));
  const RemapMaps maps = remap_maps(flow);
  cv::Mat remapped;
  const auto plain = [&] { warp_all_rows(plain_flow_warp_row, bytes, flow, out); };
  const auto current = [&] { warp_all_rows(engine::flow_warp_row, bytes, flow, out); };
  const auto remap = [&] { cv::remap(image, remapped, maps.x, maps.y, cv::INTER_LINEAR, cv::BORDER_REPLICATE); };
  paired_rounds(verdicts, "all threads", plain, current, remap);
  {
    // One thread each, where the load of the machine disturbs the figures least.
    const tbb::global_control one_thread(tbb::global_control::max_allowed_parallelism, 1);
    // The TBB limit ends with the block, but OpenCV's thread count is a setting of the whole
    // process, so it is saved here and put back after the rounds.
    const int opencv_threads = cv::getNumThreads();
    cv::setNumThreads(1);
    paired_rounds(verdicts, "one thread", plain, current, remap);
    cv::setNumThreads(opencv_threads);
  }
  // The input is converted once, before the timer, so the median covers only the flow_warp call.
  const engine::WorkingRgb working = engine::working_rgb_from_rgb8(bytes);
  const double wholeMs = median_ms([&] { (void)engine::flow_warp(working, flow, kWidth, kHeight); });
  std::printf("flow_warp whole          %8.2f ms  (with the working-image conversions)\n", wholeMs);
  return identical;
}

// Keypoints are in pixels of the 2000 × 1333 image. The first lies on x = 1000 and the others come
// in pairs mirrored about it, such as 880 and 1120; the lowest, at y = 1300, are still inside the
// picture. All have the same score, 0.9.
engine::BodyPose bench_pose() {
  engine::BodyPose pose;
  const engine::FacePoint points[engine::kBodyKeypointCount] = {
      {1000, 330}, {980, 300}, {1020, 300}, {960, 310}, {1040, 310}, {880, 480}, {1120, 480}, {840, 700}, {1160, 700},
      {820, 900},  {1180, 900}, {920, 900}, {1080, 900}, {920, 1100}, {1080, 1100}, {920, 1300}, {1080, 1300}};
  for (std::size_t i = 0; i < engine::kBodyKeypointCount; ++i) {
    pose.keypoints[i] = points[i];
    pose.scores[i] = 0.9f;
  }
  return pose;
}

engine::PipelineContext bench_context() {
  engine::RetouchFace face = engine::testing::frontal_retouch_face({kWidth, kHeight, 0.8f, 795.0f, 10.0f, 5});
  auto& hair = face.parsing->masks[17];
  hair.assign(512 * 512, 0.0f);
  // The mask is a 512 × 512 grid stored row by row. The filled block covers rows 0 to 149 and
  // columns 66 to 445, which is 380 columns centred across the grid.
  for (std::size_t v = 0; v < 150; ++v)
    for (std::size_t u = 66; u < 446; ++u) hair[v * 512 + u] = 1.0f;
  engine::RetouchInferenceCache cache;
  cache.faces.push_back(std::move(face));
  cache.body_pose = bench_pose();
  cache.image_width = kWidth;
  cache.image_height = kHeight;
  return engine::make_pipeline_context(engine::working_rgb_from_rgb8(bench_pattern()), std::move(cache), false);
}

// Alternates the slider between two values so that every round recomputes its field.
void slider_move(const char* name, const std::function<void(engine::RetouchParams&, float)>& set,
                 const std::function<void(engine::PipelineContext&, const engine::RetouchParams&)>& field) {
  engine::PipelineContext context = bench_context();
  engine::RetouchParams params;
  int round = 0;
  // Calls with an even count set 0.5 and those with an odd count 0.6. Storing the parameters in
  // prev_params after each run leaves the next run a changed slider to compare with.
  const double stageMs = median_ms([&] {
    set(params, round++ % 2 == 0 ? 0.5f : 0.6f);
    (void)engine::run_warp_stage(context, context.base_image, params);
    context.prev_params = params;
  });
  // Uses the slider value left by the last stage round, and the same context, so it sees whatever
  // the stage stored there.
  const double fieldMs = median_ms([&] { field(context, params); });
  std::printf("%-12s stage %8.2f ms, of which the field %8.2f ms; the stage's own split:\n", name, stageMs, fieldMs);
  // Sends the summary line out before the engine log starts, so that the split appears below it.
  // The run that follows uses 0.7, which differs from both timed values and is therefore again a
  // change.
  std::fflush(stdout);
  set(params, 0.7f);
  engine::install_engine_log();  // after the timed rounds, which stay quiet
  (void)engine::run_warp_stage(context, context.base_image, params);
  std::fflush(stdout);
}

}  // namespace

int main() {
  bench::Verdicts verdicts;
  // A mismatch is recorded in the verdicts, and the slider measurements still run.
  if (!flow_warp_against_remap(verdicts)) {
    verdicts.not_measured("flow_warp rows against cv::remap", "the rows' bytes differ from the plain loop's");
  }
  // Only the waist slider moves; the other three keep their default values. The field call passes
  // a null mask when the context has none.
  slider_move(
      "body move", [](engine::RetouchParams& p, float v) { p.waist_slimming = v; },
      [](engine::PipelineContext& c, const engine::RetouchParams& p) {
        (void)engine::extra_body_flow(*c.inference_cache.body_pose, kWidth, kHeight,
                                      {p.neck_slimming, p.arm_slimming, p.waist_slimming, p.leg_slimming},
                                      c.protect_mask ? &*c.protect_mask : nullptr);
      });
  slider_move(
      "hair move", [](engine::RetouchParams& p, float v) { p.hair_volume_left = v; },
      [](engine::PipelineContext& c, const engine::RetouchParams& p) {
        (void)engine::hair_field_for_face(c.inference_cache.faces[0], kWidth, kHeight,
                                          {p.hair_crown_adjust, p.hair_volume_left, p.hair_volume_right, p.hairline_adjust});
      });
  return verdicts.finish();
}
