// The preview's grading of a 2000 × 1333 photo with a typical full look, through the grading stage a
// grading-slider move runs: the GPU chain beside the CPU pipeline in the same run (timed in alternation),
// the ratio with the device named. The software device counts only with VEXILO_GPU_ALLOW_SOFTWARE=1,
// which the program sets; its figures are informational.
#include <cmath>
#include <cstdio>
#include <vector>

#include "portrait_retouching/color_grading/grading_stage.h"
#include "support/bench_gpu.h"
#include "support/bench_grading_looks.h"
#include "support/bench_photos.h"
#include "support/bench_rounds.h"

namespace {

constexpr int kRounds = 5;
constexpr uint32_t kWidth = 2000;
constexpr uint32_t kHeight = 1333;

}  // namespace

int main() {
  if (!bench::start_gpu_bench(kWidth, kHeight)) return 0;
  const engine::WorkingRgb image = bench::linear_detailed_photo(kWidth, kHeight, 3);
  const engine::RetouchParams look = bench::full_grading_look();
  const auto [gpu, cpu] = bench::time_alternating_ms(
      kRounds, [&] { (void)engine::grade_preview_gpu_first(image, look); },
      [&] {
        const bench::CpuOnly cpu_only;
        (void)engine::grade_preview_gpu_first(image, look);
      });
  std::printf("grading stage, full look: GPU %8.2f ms (best %8.2f)  CPU %8.2f ms (best %8.2f)  CPU/GPU %5.2f\n",
              gpu.median, gpu.best, cpu.median, cpu.best, cpu.median / gpu.median);
  return 0;
}
