// Running window means of a plane along its rows or down its columns: sums in double, each window's sum
// divided by the number of its samples inside the plane. The AVX2 kernel runs four lines a vector and adds,
// removes and divides in the same order as the plain one, so both give the same floats.
#pragma once

#include <cstddef>

namespace engine {

enum class RunningBoxKernel { plain, avx2 };

// Whether this processor runs the kernel; the plain one always.
bool running_box_kernel_available(RunningBoxKernel kernel);

// target[y][x]: the mean of source[y][x - radius .. x + radius] clipped to the row, rows in parallel. The
// fastest available kernel runs; `_by` takes one that must be available.
void running_box_rows(const float* source, float* target, std::size_t width, std::size_t height,
                      std::size_t radius);
void running_box_rows_by(RunningBoxKernel kernel, const float* source, float* target, std::size_t width,
                         std::size_t height, std::size_t radius);

// target[y][x]: the mean of source[y - radius .. y + radius][x] clipped to the column, column blocks in
// parallel.
void running_box_columns(const float* source, float* target, std::size_t width, std::size_t height,
                         std::size_t radius);
void running_box_columns_by(RunningBoxKernel kernel, const float* source, float* target, std::size_t width,
                            std::size_t height, std::size_t radius);

}  // namespace engine
