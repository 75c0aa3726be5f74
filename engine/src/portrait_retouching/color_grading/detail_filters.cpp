/*
 * Smooths planes with box means and builds a guided filter from the same primitive. Every box mean
 * here ends in a row pass into a scratch plane followed by a column pass into the target. The
 * guided filter first takes the guide's window means, then derives per-window coefficients a and
 * b, averages those, and applies them to the guide. The filter's steps share four scratch planes
 * whose contents change role midway, so the order of the box means is part of the algorithm.
 */
#include "portrait_retouching/color_grading/detail_filters.h"

#include <algorithm>
#include <memory>

#include "portrait_retouching/color_grading/grading_parallel.h"
#include "portrait_retouching/color_grading/running_box.h"
#include "runtime/huge_pages.h"

namespace engine {
namespace {

// Horizontal means into `across`, then vertical means into `out`; both are written in full, so either may
// be fresh scratch.
void box_mean_separable_into(const float* plane, std::size_t count, uint32_t width, uint32_t height,
                             uint32_t radius, float* across, float* out) {
  // A count that disagrees with width × height gives count zeros, for example ten zeros for a
  // count of 10 on a 3 × 3 plane, so out is defined over its whole length and the running box gets
  // only matching sizes.
  if (count == 0 || count != std::size_t{width} * height) {
    std::fill_n(out, count, 0.0f);
    return;
  }
  running_box_rows(plane, across, width, height, radius);
  running_box_columns(across, out, width, height, radius);
}

std::unique_ptr<float[]> box_scratch_plane(std::size_t count) { return advised_scratch<float>(count); }

}  // namespace

std::vector<float> box_mean_separable(std::span<const float> plane, std::size_t count, uint32_t width,
                                      uint32_t height, uint32_t radius) {
  std::vector<float> out = zeroed_vector<float>(count);
  // The scratch plane is a temporary that lives until the end of this full expression, which
  // covers the whole call.
  box_mean_separable_into(plane.data(), count, width, height, radius, box_scratch_plane(count).get(), out.data());
  return out;
}

std::vector<float> box_mean_repeated(std::span<const float> plane, std::size_t count, uint32_t width,
                                     uint32_t height, uint32_t radius, uint32_t passes) {
  // Sized only on the filtering path: with zero passes assign fills the vector by itself, and a
  // resize before it would write zeros just to overwrite them.
  std::vector<float> current = advised_empty_vector<float>(count);
  if (passes == 0) {
    current.assign(plane.begin(), plane.begin() + static_cast<std::ptrdiff_t>(count));
    return current;
  }
  current.resize(count);
  box_mean_repeated_into(plane, count, width, height, radius, passes, current.data());
  return current;
}

void box_mean_repeated_into(std::span<const float> plane, std::size_t count, uint32_t width, uint32_t height,
                            uint32_t radius, uint32_t passes, float* out) {
  if (passes == 0) {
    std::copy_n(plane.data(), count, out);
    return;
  }
  // A pass has read all of its source into `across` before it writes, so the later passes run in place.
  const auto across = box_scratch_plane(count);
  // Only the first pass reads plane; with three passes the data goes plane to out, then out to out
  // twice, so the caller's plane stays unchanged unless it is out itself.
  box_mean_separable_into(plane.data(), count, width, height, radius, across.get(), out);
  for (uint32_t pass = 1; pass < passes; ++pass) {
    box_mean_separable_into(out, count, width, height, radius, across.get(), out);
  }
}

GuideWindowMeans guide_window_means(std::span<const float> guide, uint32_t width, uint32_t height, uint32_t radius) {
  const std::size_t count = std::size_t{width} * height;
  GuideWindowMeans means{box_scratch_plane(count), box_scratch_plane(count)};
  // One row-pass plane serves both box means, because each mean rewrites it completely before
  // reading it.
  const auto across = box_scratch_plane(count);
  const auto squares = box_scratch_plane(count);
  box_mean_separable_into(guide.data(), count, width, height, radius, across.get(), means.mean.get());
  grading_for_each_index(count, [&](std::size_t i) { squares[i] = guide[i] * guide[i]; });
  box_mean_separable_into(squares.get(), count, width, height, radius, across.get(), means.mean_square.get());
  return means;
}

GuidedFilterScratch::GuidedFilterScratch(std::size_t size) {
  for (auto& plane : planes) plane = box_scratch_plane(size);
}

// Four box means on three scratch planes and one for the row pass, every element written before it is
// read.
GuidedCoefficientMeans guided_coefficient_means(const GuideWindowMeans& means, std::span<const float> guide,
                                                std::span<const float> input, uint32_t width, uint32_t height,
                                                float eps, uint32_t radius, const GuidedFilterScratch& scratch) {
  // Roles of the scratch planes in order: 0 holds the row pass throughout; 1 holds mean_p, then b;
  // 2 holds the product, then a, then mean_b; 3 holds mean_ip, then mean_a. The means must come
  // from the same guide, size and radius as this call, or the covariance and variance below mix
  // different windows.
  const std::size_t count = std::size_t{width} * height;
  const float* mean_i = means.mean.get();
  const float* mean_ii = means.mean_square.get();
  float* across = scratch.plane(0);
  const auto box = [&](const float* plane, float* target) {
    box_mean_separable_into(plane, count, width, height, radius, across, target);
  };
  float* mean_p = scratch.plane(1);
  box(input.data(), mean_p);
  float* product = scratch.plane(2);
  grading_for_each_index(count, [&](std::size_t i) { product[i] = guide[i] * input[i]; });
  float* mean_ip = scratch.plane(3);
  box(product, mean_ip);
  // a over the product's plane, b over mean_p's: each index reads its own means before writing.
  float* a = scratch.plane(2);
  float* b = scratch.plane(1);
  grading_for_each_index(count, [&](std::size_t i) {
    // Covariance over variance plus eps: with covariance 0.03, variance 0.03 and eps 0.01, a is
    // 0.75, and means of 0.4 for the guide and 0.5 for the input make b 0.2. Where the guide is
    // flat both differences vanish, so a positive eps keeps the quotient at 0 and b falls back to
    // the input's mean.
    const float ai = (mean_ip[i] - mean_i[i] * mean_p[i]) / (mean_ii[i] - mean_i[i] * mean_i[i] + eps);
    b[i] = mean_p[i] - ai * mean_i[i];
    a[i] = ai;
  });
  float* mean_a = scratch.plane(3);
  // This box mean has to precede the one for b: mean_b is written over the plane that holds a. Its
  // own target, the plane of mean_ip, is free since the loop above has finished with it.
  box(a, mean_a);
  float* mean_b = scratch.plane(2);
  box(b, mean_b);
  return {mean_a, mean_b};
}

void guided_filter_with_means_into(const GuideWindowMeans& means, std::span<const float> guide,
                                   std::span<const float> input, uint32_t width, uint32_t height, float eps,
                                   uint32_t radius, const GuidedFilterScratch& scratch, float* out) {
  // The coefficients point into scratch and are used up before this function returns. The input
  // has been read in full by then and each index reads just its own guide value, so out may share
  // storage with either.
  const GuidedCoefficientMeans coefficients =
      guided_coefficient_means(means, guide, input, width, height, eps, radius, scratch);
  grading_for_each_index(std::size_t{width} * height, [&](std::size_t i) {
    out[i] = guided_output_at(coefficients, guide, i);
  });
}

std::vector<float> guided_filter_with_means(const GuideWindowMeans& means, std::span<const float> guide,
                                            std::span<const float> input, uint32_t width, uint32_t height, float eps,
                                            uint32_t radius) {
  const std::size_t count = std::size_t{width} * height;
  std::vector<float> out = zeroed_vector<float>(count);
  guided_filter_with_means_into(means, guide, input, width, height, eps, radius, GuidedFilterScratch(count),
                                out.data());
  return out;
}

std::vector<float> guided_filter(std::span<const float> guide, std::span<const float> input, uint32_t width,
                                 uint32_t height, float eps, uint32_t radius) {
  // Taking the guide's means costs two box means and the filter itself four, so a caller with
  // several inputs for one guide and radius saves two per further input by keeping the means.
  return guided_filter_with_means(guide_window_means(guide, width, height, radius), guide, input, width, height, eps,
                                  radius);
}

}  // namespace engine
