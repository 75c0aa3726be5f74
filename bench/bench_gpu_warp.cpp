// The GPU compute context and the flow warp on a 2000 × 1333 image: creating the context with every pipeline
// built so far beside start-up without a GPU, and the one-shot warp and the three-warp resident chain beside
// the CPU's 8-bit warps and OpenCV's remap of the same image and maps, with the device named. The software
// device counts only with VEXILO_GPU_ALLOW_SOFTWARE=1, which the program sets; its figures are informational.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "api/system.h"
#include "gpu/gpu_context.h"
#include "gpu/gpu_device.h"
#include "image/grid_parallel.h"
#include "portrait_retouching/gpu/retouch_gpu_operations.h"
#include "portrait_retouching/orchestration/flow_warp.h"
#include "support/bench_rounds.h"
#include "support/bench_verdicts.h"

namespace {

// Start-up is timed first, then the warps, with every figure the median of the same number of
// rounds. One synthetic image and one synthetic flow feed the GPU, CPU and OpenCV runs, so the
// printed ratios compare equal sizes and equal displacements. The two halves are linked by the
// process environment: the start-up half leaves software devices allowed, and the warp half needs
// that when it initialises the shared context. Without a context the warp half records its figure
// as not measured and returns before building any input.
constexpr int kRounds = 7;
constexpr uint32_t kWidth = 2000;
constexpr uint32_t kHeight = 1333;

// With seven rounds the median is the fourth fastest, so a single slow round, such as a first one,
// barely moves it.
double median_ms(const std::function<void()>& body) { return bench::time_rounds_ms(kRounds, body).median; }

engine::Rgb8Image gpu_bench_pattern() {
  engine::Rgb8Image image{kWidth, kHeight, std::vector<uint8_t>(std::size_t{kWidth} * kHeight * 3)};
  // A row is 6000 bytes, so i / 6000 is the row number and shifts the pattern from row to row: row
  // 0 starts at 0, row 1 at (42000 + 1) % 256 = 17, row 2 at 34.
  for (std::size_t i = 0; i < image.pixels.size(); ++i)
    image.pixels[i] = static_cast<uint8_t>((i * 7 + i / 6000) % 256);
  return image;
}

// A smooth swirl of up to 12 px over the whole image.
engine::DenseFlow gpu_bench_swirl() {
  engine::DenseFlow flow{std::vector<float>(std::size_t{kWidth} * kHeight * 2), kWidth, kHeight};
  for (uint32_t y = 0; y < kHeight; ++y)
    for (uint32_t x = 0; x < kWidth; ++x) {
      // The values are interleaved as horizontal then vertical displacement: the pixel x = 3, y =
      // 1 has index 2003 and uses entries 4006 and 4007. The horizontal part depends only on y and
      // the vertical part only on x; at x = 0 the vertical part is 12, at x = 1000 it is -12.
      flow.values[(std::size_t{y} * kWidth + x) * 2] = 12.0f * std::sin(static_cast<float>(y) / kHeight * 6.2831855f);
      flow.values[(std::size_t{y} * kWidth + x) * 2 + 1] =
          12.0f * std::cos(static_cast<float>(x) / kWidth * 6.2831855f);
    }
  return flow;
}

void context_creation() {
  // This also drops a value inherited from the shell, which would otherwise apply to the first
  // figure.
  unsetenv("VEXILO_GPU_ALLOW_SOFTWARE");
  const double cpuStartMs = median_ms([] { (void)engine::SystemInitialisation().run(); });
  // The setting stays in force after this function returns, and the later context initialisation
  // relies on it.
  setenv("VEXILO_GPU_ALLOW_SOFTWARE", "1", 1);
  const double contextMs = median_ms([] { (void)engine::build_gpu_context(); });
  std::printf("initSystem without a GPU %8.2f ms\n", cpuStartMs);
  std::printf("GPU context creation     %8.2f ms  (device and every pipeline built so far)\n", contextMs);
}

// The CPU's 8-bit warp of every row, `warps` times in a row.
double cpu_warps_ms(const engine::Rgb8Image& bytes, const engine::DenseFlow& flow, int warps) {
  // Both buffers are copied before timing starts. They are not reset between rounds, so a later
  // round goes on from pixels that are already warped, with the same size and flow.
  engine::Rgb8Image a = bytes;
  engine::Rgb8Image b = bytes;
  const std::size_t stride = std::size_t{kWidth} * 3;
  return median_ms([&] {
    for (int i = 0; i < warps; ++i) {
      engine::grid_for_each_row(kHeight, [&](std::size_t y) {
        // A call reads a and writes only its own row of b, so no row depends on another row's
        // result.
        engine::flow_warp_row(a, flow, static_cast<uint32_t>(y),
                              std::span<uint8_t>(b.pixels.data() + y * stride, stride));
      });
      // The output becomes the next pass's input without copying pixels. The lambdas hold a and b
      // by reference, so the next pass sees the exchanged buffers.
      std::swap(a, b);
    }
  });
}

double remap_ms(const engine::Rgb8Image& bytes, const engine::DenseFlow& flow, int warps) {
  // The Mat is a view of the caller's pixels, not a copy. Its constructor takes a non-const
  // pointer, hence the cast; the view is only cloned from, so bytes stays unchanged.
  cv::Mat image(static_cast<int>(kHeight), static_cast<int>(kWidth), CV_8UC3,
                const_cast<uint8_t*>(bytes.pixels.data()));
  cv::Mat mapX(image.rows, image.cols, CV_32FC1);
  cv::Mat mapY(image.rows, image.cols, CV_32FC1);
  for (int y = 0; y < image.rows; ++y)
    for (int x = 0; x < image.cols; ++x) {
      const std::size_t k = (static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 2;
      // cv::remap wants absolute source positions, while the flow holds offsets, so the pixel's
      // own position is added. At x = 1000, y = 0 the vertical offset -12 gives row -12, which
      // BORDER_REPLICATE reads as row 0. The maps are filled outside the timed part.
      mapX.at<float>(y, x) = static_cast<float>(x) + flow.values[k];
      mapY.at<float>(y, x) = static_cast<float>(y) + flow.values[k + 1];
    }
  return median_ms([&] {
    // Every round starts from the unwarped image, so this copy and the allocation of next count in
    // the measured time.
    cv::Mat current = image.clone();
    cv::Mat next;
    for (int i = 0; i < warps; ++i) {
      cv::remap(current, next, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
      // cv::remap cannot work in place, so two images alternate; the swap exchanges headers, not
      // pixels.
      cv::swap(current, next);
    }
  });
}

void warps_against_cpu(bench::Verdicts& verdicts) {
  if (!engine::init_gpu_context()) {
    verdicts.figure_not_measured("GPU warps", "no GPU context: nothing to compare");
    return;
  }
  // The guard is a temporary that ends with this statement, so the name is kept as a string and
  // the lock is not held during the timings.
  const std::string device = (**engine::gpu_context_lock().lock()).device->name();
  const engine::Rgb8Image bytes = gpu_bench_pattern();
  const engine::DenseFlow flow = gpu_bench_swirl();
  const engine::WorkingRgb working = engine::working_rgb_from_rgb8(bytes);
  // The merged field carries the same flow at offset 0, 0, so the chain's three warps use the
  // displacements that the three-warp CPU and OpenCV loops use.
  const engine::MergedField merged{flow.values, kWidth, kHeight, 0, 0};
  const double gpuOneMs = median_ms([&] { (void)engine::gpu_flow_warp(working, flow.values, 0, 0, kWidth, kHeight); });
  const double gpuChainMs = median_ms([&] { (void)engine::gpu_warp_chain(working, &merged, &flow, &flow); });
  const double cpuOneMs = cpu_warps_ms(bytes, flow, 1);
  const double cpuThreeMs = cpu_warps_ms(bytes, flow, 3);
  const double remapOneMs = remap_ms(bytes, flow, 1);
  const double remapThreeMs = remap_ms(bytes, flow, 3);
  engine::buffer_pool_clear();
  std::printf("device: %s (Vulkan)\n", device.c_str());
  std::printf("gpu_flow_warp            %8.2f ms  (with the working-image conversions)\n", gpuOneMs);
  // Ratios are GPU time over the other's time, so below 1 the GPU is faster: 5 ms against 10 ms
  // prints 0.50.
  std::printf("CPU 8-bit warp           %8.2f ms   GPU/CPU %5.2f\n", cpuOneMs, gpuOneMs / cpuOneMs);
  std::printf("cv::remap                %8.2f ms   GPU/remap %5.2f\n", remapOneMs, gpuOneMs / remapOneMs);
  std::printf("resident chain, 3 warps  %8.2f ms  (one upload, one read-back)\n", gpuChainMs);
  std::printf("CPU 8-bit, 3 warps       %8.2f ms   GPU/CPU %5.2f\n", cpuThreeMs, gpuChainMs / cpuThreeMs);
  std::printf("cv::remap, 3 warps       %8.2f ms   GPU/remap %5.2f\n", remapThreeMs, gpuChainMs / remapThreeMs);
}

}  // namespace

int main() {
  bench::Verdicts verdicts;
  // This has to come first, because it sets the variable that the warps' context initialisation
  // depends on.
  context_creation();
  warps_against_cpu(verdicts);
  return verdicts.finish_without_goals();
}
