#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "live_portrait/paste.h"

namespace engine {
namespace {

constexpr float kMinSharpenStrength = 0.06f;

constexpr uint32_t kWindowReach = 2;

// fmin(fmax(v, 0), top) without the library calls: NaN gives 0 as fmax gives it.
float clamped_to(float v, float top) {
  if (!(v > 0.0f)) return 0.0f;
  return v < top ? v : top;
}  // the 5 × 5 window reaches two pixels each way

// Window sums of a region's rows, exact integers, so the means do not depend on how they are added: per column
// and channel the sum of the window's rows, slid down one row at a time, and along the row its running total.
class WindowSums {
 public:
  WindowSums(const std::vector<uint8_t>& region, uint32_t width, uint32_t height)
      : region_(region), width_(width), height_(height), columns_(size_t{width} * 3), running_(size_t{width + 1} * 3) {}

  // Moves to row t; rows are visited in increasing order.
  void to_row(uint32_t t) {
    const uint32_t y0 = t >= kWindowReach ? t - kWindowReach : 0;
    const uint32_t y1 = std::min(t + kWindowReach + 1, height_);
    if (!started_ || y0 > top_ + 1 || y0 < top_) {
      std::fill(columns_.begin(), columns_.end(), 0u);
      for (uint32_t y = y0; y < y1; ++y) add_row(y, 1);
    } else {
      for (uint32_t y = top_; y < y0; ++y) add_row(y, -1);
      for (uint32_t y = bottom_; y < y1; ++y) add_row(y, 1);
    }
    started_ = true;
    top_ = y0;
    bottom_ = y1;
    for (size_t c = 0; c < 3; ++c) running_[c] = 0;
    for (size_t x = 0; x < width_; ++x) {
      for (size_t c = 0; c < 3; ++c) running_[(x + 1) * 3 + c] = running_[x * 3 + c] + columns_[x * 3 + c];
    }
  }

  uint32_t top() const { return top_; }
  uint32_t bottom() const { return bottom_; }
  // The sum over columns x0..x1 (end exclusive) of the current window rows.
  uint32_t box(size_t c, uint32_t x0, uint32_t x1) const { return running_[size_t{x1} * 3 + c] - running_[size_t{x0} * 3 + c]; }

 private:
  void add_row(uint32_t y, int sign) {
    const uint8_t* row = region_.data() + size_t{y} * width_ * 3;
    if (sign > 0) {
      for (size_t k = 0; k < size_t{width_} * 3; ++k) columns_[k] += row[k];
    } else {
      for (size_t k = 0; k < size_t{width_} * 3; ++k) columns_[k] -= row[k];
    }
  }

  const std::vector<uint8_t>& region_;
  uint32_t width_, height_;
  std::vector<uint32_t> columns_;
  std::vector<uint32_t> running_;
  bool started_ = false;
  uint32_t top_ = 0, bottom_ = 0;
};

}  // namespace

void sharpen_face_roi(Rgb8Image& image, uint32_t w, uint32_t h, const RoiMask& mask, float amount) {
  if (w == 0 || h == 0 || !(amount > 0.0f) || image.pixels.empty()) return;
  const uint32_t rw = std::min(w, image.width);
  const uint32_t rh = std::min(h, image.height);
  if (rw == 0 || rh == 0 || !mask.covers(rw, rh)) return;
  std::vector<uint8_t> original(size_t{rw} * rh * 3);
  for (uint32_t t = 0; t < rh; ++t) {
    const auto from = image.pixels.begin() + static_cast<ptrdiff_t>(size_t{t} * image.width * 3);
    std::copy_n(from, size_t{rw} * 3, original.begin() + static_cast<ptrdiff_t>(size_t{t} * rw * 3));
  }
  tbb::parallel_for(tbb::blocked_range<uint32_t>(0, rh), [&](const tbb::blocked_range<uint32_t>& rows) {
    WindowSums sums(original, rw, rh);
    for (uint32_t t = rows.begin(); t != rows.end(); ++t) {
      sums.to_row(t);
      const auto window_rows = uint64_t{sums.bottom() - sums.top()};
      // Row pointers in locals, so that the byte stores do not reload them on every pixel.
      const uint8_t* before = original.data() + size_t{t} * rw * 3;
      const float* weights = mask.values.data() + size_t{t} * mask.width * 3;
      uint8_t* row = image.pixels.data() + size_t{t} * image.width * 3;
      for (uint32_t j = 0; j < rw; ++j) {
        const float m = clamped_to(weights[size_t{j} * 3], 1.0f);
        const float k = m * m;
        if (k < kMinSharpenStrength) continue;
        const uint32_t x0 = j >= kWindowReach ? j - kWindowReach : 0;
        const uint32_t x1 = std::min(j + kWindowReach + 1, rw);
        const auto count = static_cast<double>(uint64_t{x1 - x0} * window_rows);
        for (size_t c = 0; c < 3; ++c) {
          const auto mean = static_cast<float>(static_cast<double>(sums.box(c, x0, x1)) / count);
          const auto orig = static_cast<float>(before[size_t{j} * 3 + c]);
          const float sharpened = orig + k * amount * (orig - mean);
          row[size_t{j} * 3 + c] = static_cast<uint8_t>(clamped_to(sharpened, 255.0f));
        }
      }
    }
  });
}

}  // namespace engine
