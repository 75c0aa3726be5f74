// Plane filters of noise reduction and sharpening: a separable box mean with clipped windows on running
// sums, the same repeated (near a Gaussian after a few passes), and He's guided filter with its own guide.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace engine {

// Horizontal then vertical means over ± radius, clipped to the row or column and divided by the
// positions inside. A radius beyond the plane averages the whole row or column.
std::vector<float> box_mean_separable(std::span<const float> plane, std::size_t count, uint32_t width,
                                      uint32_t height, uint32_t radius);

// passes separable box means in a row; zero passes give a copy.
std::vector<float> box_mean_repeated(std::span<const float> plane, std::size_t count, uint32_t width,
                                     uint32_t height, uint32_t radius, uint32_t passes);
// The same written to `out` (count floats, each written; it may be fresh scratch).
void box_mean_repeated_into(std::span<const float> plane, std::size_t count, uint32_t width, uint32_t height,
                            uint32_t radius, uint32_t passes, float* out);

// Guide I, input p: a = cov(I, p) / (var(I) + eps), b = mean(p) − a·mean(I), out = box(a)·I + box(b).
std::vector<float> guided_filter(std::span<const float> guide, std::span<const float> input, uint32_t width,
                                 uint32_t height, float eps, uint32_t radius);

// The guide's window means of I and I·I, shared by every input filtered with the same guide and radius:
// two planes of the guide's size, each written in full when made rather than zero-filled first.
struct GuideWindowMeans {
  std::unique_ptr<float[]> mean;
  std::unique_ptr<float[]> mean_square;
};
GuideWindowMeans guide_window_means(std::span<const float> guide, uint32_t width, uint32_t height, uint32_t radius);
// The guided filter on means taken once; the same values as guided_filter.
std::vector<float> guided_filter_with_means(const GuideWindowMeans& means, std::span<const float> guide,
                                            std::span<const float> input, uint32_t width, uint32_t height, float eps,
                                            uint32_t radius);

// The four planes the guided filter works in, not zero-filled. Kept across the filters of one image (the
// channels of a noise reduction), their memory is faulted in once rather than per filter. Each plane is
// its own block: a block of a preview plane's size can come back from the heap already mapped, where one
// block of all four would be mapped afresh on every call.
struct GuidedFilterScratch {
  explicit GuidedFilterScratch(std::size_t plane_size);
  float* plane(std::size_t k) const { return planes[k].get(); }

  std::array<std::unique_ptr<float[]>, 4> planes;
};
// The window means of the guided filter's coefficients a and b, so that its output is mean_a·I + mean_b: two
// planes of the scratch set, valid until it is next used.
struct GuidedCoefficientMeans {
  const float* mean_a = nullptr;
  const float* mean_b = nullptr;
};
// The filter's output at element i.
inline float guided_output_at(const GuidedCoefficientMeans& means, std::span<const float> guide, std::size_t i) {
  return means.mean_a[i] * guide[i] + means.mean_b[i];
}
GuidedCoefficientMeans guided_coefficient_means(const GuideWindowMeans& means, std::span<const float> guide,
                                                std::span<const float> input, uint32_t width, uint32_t height,
                                                float eps, uint32_t radius, const GuidedFilterScratch& scratch);
// guided_filter_with_means written to `out` (width × height floats) on kept scratch planes.
void guided_filter_with_means_into(const GuideWindowMeans& means, std::span<const float> guide,
                                   std::span<const float> input, uint32_t width, uint32_t height, float eps,
                                   uint32_t radius, const GuidedFilterScratch& scratch, float* out);

}  // namespace engine
