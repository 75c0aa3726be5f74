#include "portrait_retouching/color_grading/running_box.h"

#include <algorithm>
#include <vector>

#include "image/grid_parallel.h"
#include "image/vector_kernels.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace engine {
namespace {

// Columns per task of the column pass: one cache line of floats, so that a preview-sized plane gives the
// pool over a hundred tasks and a thread held up by other work does not hold up the pass.
constexpr std::size_t kColumnBlock = 16;
// Rows per task of the row pass where the vector kernel runs: two vectors of four.
constexpr std::size_t kRowBlock = 8;

std::size_t clipped_window_count(std::size_t t, std::size_t radius, std::size_t last) {
  return std::min(radius, t) + std::min(t + radius, last) - t + 1;
}

// The running window sums of `lanes` parallel lines of `length` samples; sample (t, lane) sits at
// t·step + lane. Every lane adds and removes in the same order as a single line would.
void running_box_lines(const float* source, float* target, std::size_t step, std::size_t lanes, std::size_t length,
                       std::size_t radius) {
  const std::size_t last = length - 1;
  std::vector<double> sums(lanes, 0.0);
  for (std::size_t t = 0; t <= std::min(radius, last); ++t) {
    for (std::size_t lane = 0; lane < lanes; ++lane) sums[lane] += source[t * step + lane];
  }
  for (std::size_t t = 0; t < length; ++t) {
    const auto count = static_cast<double>(clipped_window_count(t, radius, last));
    for (std::size_t lane = 0; lane < lanes; ++lane) target[t * step + lane] = static_cast<float>(sums[lane] / count);
    if (t + radius + 1 <= last) {
      for (std::size_t lane = 0; lane < lanes; ++lane) sums[lane] += source[(t + radius + 1) * step + lane];
    }
    if (t >= radius) {
      for (std::size_t lane = 0; lane < lanes; ++lane) sums[lane] -= source[(t - radius) * step + lane];
    }
  }
}

#if defined(__x86_64__)
// Four lines' samples: lane j at p[j · lane_step], or the four floats from p where the lines are adjacent.
template <bool kAdjacent>
__attribute__((target("avx2"))) inline __m256d load_four(const float* p, std::size_t lane_step) {
  if constexpr (kAdjacent) {
    return _mm256_cvtps_pd(_mm_loadu_ps(p));
  } else {
    return _mm256_cvtps_pd(_mm_setr_ps(p[0], p[lane_step], p[2 * lane_step], p[3 * lane_step]));
  }
}

template <bool kAdjacent>
__attribute__((target("avx2"))) inline void store_four(float* p, std::size_t lane_step, __m128 values) {
  if constexpr (kAdjacent) {
    _mm_storeu_ps(p, values);
  } else {
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, values);
    for (std::size_t j = 0; j < 4; ++j) p[j * lane_step] = lanes[j];
  }
}

// running_box_lines for kVectors × 4 lines at once: lane j of vector g at sample t sits at
// t·step + (4g + j)·lane_step.
template <bool kAdjacent, std::size_t kVectors>
__attribute__((target("avx2"))) void running_box_vectors(const float* source, float* target, std::size_t step,
                                                         std::size_t lane_step, std::size_t length,
                                                         std::size_t radius) {
  const std::size_t last = length - 1;
  const auto at = [step, lane_step](std::size_t t, std::size_t g) { return t * step + 4 * g * lane_step; };
  __m256d sums[kVectors];
  for (__m256d& sum : sums) sum = _mm256_setzero_pd();
  for (std::size_t t = 0; t <= std::min(radius, last); ++t) {
    for (std::size_t g = 0; g < kVectors; ++g) {
      sums[g] = _mm256_add_pd(sums[g], load_four<kAdjacent>(source + at(t, g), lane_step));
    }
  }
  for (std::size_t t = 0; t < length; ++t) {
    const __m256d count = _mm256_set1_pd(static_cast<double>(clipped_window_count(t, radius, last)));
    for (std::size_t g = 0; g < kVectors; ++g) {
      store_four<kAdjacent>(target + at(t, g), lane_step, _mm256_cvtpd_ps(_mm256_div_pd(sums[g], count)));
    }
    if (t + radius + 1 <= last) {
      for (std::size_t g = 0; g < kVectors; ++g) {
        sums[g] = _mm256_add_pd(sums[g], load_four<kAdjacent>(source + at(t + radius + 1, g), lane_step));
      }
    }
    if (t >= radius) {
      for (std::size_t g = 0; g < kVectors; ++g) {
        sums[g] = _mm256_sub_pd(sums[g], load_four<kAdjacent>(source + at(t - radius, g), lane_step));
      }
    }
  }
}
#endif

// Rows [first, end) of the row pass: blocks of kRowBlock rows four to a vector with `vectors`, each other
// row by the plain lines.
void running_box_row_block(bool vectors, const float* source, float* target, std::size_t width, std::size_t first,
                           std::size_t end, std::size_t radius) {
#if defined(__x86_64__)
  if (vectors && end - first == kRowBlock) {
    running_box_vectors<false, kRowBlock / 4>(source + first * width, target + first * width, 1, width, width,
                                              radius);
    return;
  }
#endif
  (void)vectors;
  for (std::size_t y = first; y < end; ++y) running_box_lines(source + y * width, target + y * width, 1, 1, width, radius);
}

// The columns [first, first + lanes) of the column pass.
void running_box_column_block(bool vectors, const float* source, float* target, std::size_t width,
                              std::size_t height, std::size_t first, std::size_t lanes, std::size_t radius) {
#if defined(__x86_64__)
  if (vectors && lanes == kColumnBlock) {
    running_box_vectors<true, kColumnBlock / 4>(source + first, target + first, width, 1, height, radius);
    return;
  }
#endif
  (void)vectors;
  running_box_lines(source + first, target + first, width, lanes, height, radius);
}

// fn(first, end) for each block of `block` consecutive lines of [0, lines), the blocks in parallel.
template <class Fn>
void for_each_line_block(std::size_t lines, std::size_t block, Fn&& fn) {
  grid_for_each_row_run((lines + block - 1) / block, 1, [&](std::size_t first_block, std::size_t end_block) {
    for (std::size_t b = first_block; b != end_block; ++b) fn(b * block, std::min((b + 1) * block, lines));
  });
}

RunningBoxKernel fastest_running_box_kernel() {
  static const RunningBoxKernel fastest = running_box_kernel_available(RunningBoxKernel::avx2)
                                              ? RunningBoxKernel::avx2
                                              : RunningBoxKernel::plain;
  return fastest;
}

}  // namespace

bool running_box_kernel_available(RunningBoxKernel kernel) {
  return kernel == RunningBoxKernel::plain || cpu_runs_avx2();
}

void running_box_rows_by(RunningBoxKernel kernel, const float* source, float* target, std::size_t width,
                         std::size_t height, std::size_t radius) {
  for_each_line_block(height, kRowBlock, [&](std::size_t first, std::size_t end) {
    running_box_row_block(kernel == RunningBoxKernel::avx2, source, target, width, first, end, radius);
  });
}

void running_box_columns_by(RunningBoxKernel kernel, const float* source, float* target, std::size_t width,
                            std::size_t height, std::size_t radius) {
  for_each_line_block(width, kColumnBlock, [&](std::size_t first, std::size_t end) {
    running_box_column_block(kernel == RunningBoxKernel::avx2, source, target, width, height, first, end - first,
                             radius);
  });
}

void running_box_rows(const float* source, float* target, std::size_t width, std::size_t height,
                      std::size_t radius) {
  running_box_rows_by(fastest_running_box_kernel(), source, target, width, height, radius);
}

void running_box_columns(const float* source, float* target, std::size_t width, std::size_t height,
                         std::size_t radius) {
  running_box_columns_by(fastest_running_box_kernel(), source, target, width, height, radius);
}

}  // namespace engine
