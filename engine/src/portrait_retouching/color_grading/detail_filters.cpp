#include "portrait_retouching/color_grading/detail_filters.h"

#include <algorithm>

#include "portrait_retouching/color_grading/grading_parallel.h"

namespace engine {
namespace {

constexpr std::size_t kRunningBoxColumnBlock = 64;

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

void running_box_rows(const float* source, float* target, std::size_t width, std::size_t height, std::size_t radius) {
  grid_for_each_row(height, [&](std::size_t y) {
    running_box_lines(source + y * width, target + y * width, 1, 1, width, radius);
  });
}

void running_box_columns(const float* source, float* target, std::size_t width, std::size_t height, std::size_t radius) {
  const std::size_t blocks = (width + kRunningBoxColumnBlock - 1) / kRunningBoxColumnBlock;
  grid_for_each_row(blocks, [&](std::size_t block) {
    const std::size_t first = block * kRunningBoxColumnBlock;
    const std::size_t lanes = std::min(kRunningBoxColumnBlock, width - first);
    running_box_lines(source + first, target + first, width, lanes, height, radius);
  });
}

std::vector<float> elementwise_product(std::span<const float> a, std::span<const float> b) {
  std::vector<float> out(a.size());
  grading_for_each_index(a.size(), [&](std::size_t i) { out[i] = a[i] * b[i]; });
  return out;
}

}  // namespace

std::vector<float> box_mean_separable(std::span<const float> plane, std::size_t count, uint32_t width,
                                      uint32_t height, uint32_t radius) {
  if (count == 0 || count != std::size_t{width} * height) return std::vector<float>(count, 0.0f);
  std::vector<float> across(count);
  running_box_rows(plane.data(), across.data(), width, height, radius);
  std::vector<float> out(count);
  running_box_columns(across.data(), out.data(), width, height, radius);
  return out;
}

std::vector<float> box_mean_repeated(std::span<const float> plane, std::size_t count, uint32_t width,
                                     uint32_t height, uint32_t radius, uint32_t passes) {
  std::vector<float> current(plane.begin(), plane.begin() + static_cast<std::ptrdiff_t>(count));
  for (uint32_t pass = 0; pass < passes; ++pass) current = box_mean_separable(current, count, width, height, radius);
  return current;
}

GuideWindowMeans guide_window_means(std::span<const float> guide, uint32_t width, uint32_t height, uint32_t radius) {
  const std::size_t count = std::size_t{width} * height;
  return {box_mean_separable(guide, count, width, height, radius),
          box_mean_separable(elementwise_product(guide, guide), count, width, height, radius)};
}

std::vector<float> guided_filter_with_means(const GuideWindowMeans& means, std::span<const float> guide,
                                            std::span<const float> input, uint32_t width, uint32_t height, float eps,
                                            uint32_t radius) {
  const std::size_t count = std::size_t{width} * height;
  const auto box = [&](std::span<const float> plane) { return box_mean_separable(plane, count, width, height, radius); };
  const std::vector<float>& mean_i = means.mean;
  const std::vector<float>& mean_ii = means.mean_square;
  const std::vector<float> mean_p = box(input);
  const std::vector<float> mean_ip = box(elementwise_product(guide, input));
  std::vector<float> a(count);
  std::vector<float> b(count);
  grading_for_each_index(count, [&](std::size_t i) {
    a[i] = (mean_ip[i] - mean_i[i] * mean_p[i]) / (mean_ii[i] - mean_i[i] * mean_i[i] + eps);
    b[i] = mean_p[i] - a[i] * mean_i[i];
  });
  const std::vector<float> mean_a = box(a);
  const std::vector<float> mean_b = box(b);
  std::vector<float> out(count);
  grading_for_each_index(count, [&](std::size_t i) { out[i] = mean_a[i] * guide[i] + mean_b[i]; });
  return out;
}

std::vector<float> guided_filter(std::span<const float> guide, std::span<const float> input, uint32_t width,
                                 uint32_t height, float eps, uint32_t radius) {
  return guided_filter_with_means(guide_window_means(guide, width, height, radius), guide, input, width, height, eps,
                                  radius);
}

}  // namespace engine
