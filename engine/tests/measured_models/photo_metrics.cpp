/*
 * Scores a repaired photo against its original and makes the damaged, flat-filled and side by side
 * pictures that go with it. The masked scores share one averaging loop and differ only in the term
 * they average, and the two border functions share one walk over neighbouring pixels. A box score
 * either turns its box into a mask or slides windows over it. Pixels are three bytes each, row by
 * row, and a mask holds one byte per pixel in the same order. Image, truth and mask must therefore
 * agree in size, since one pixel number indexes them all.
 */
#include "measured_models/photo_metrics.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include "image/png_encode.h"

namespace engine::testing {
namespace {

// `pixel` counts pixels and not bytes: pixel 2, channel 1 is byte 7. The result is a double so
// that differences keep their sign.
double at(const Rgb8Image& image, size_t pixel, int channel) { return image.pixels[pixel * 3 + channel]; }

// Averages term(image − truth) over the channels of the masked pixels, so `count` grows by 3 per
// pixel. Differences of 3, −3 and 6 in one pixel give 2 with the plain term, 4 with the absolute
// one and 18 with the square. An empty mask gives 0.
template <typename F>
double masked_mean(const Rgb8Image& image, const Rgb8Image& truth, const std::vector<uint8_t>& mask, F term) {
  double sum = 0;
  size_t count = 0;
  for (size_t p = 0; p < mask.size(); ++p) {
    if (mask[p] == 0) continue;
    for (int c = 0; c < 3; ++c) sum += term(at(image, p, c) - at(truth, p, c));
    count += 3;
  }
  return count ? sum / static_cast<double>(count) : 0;
}

// Calls visit(inside, outside) for each masked pixel and each of its four unmasked neighbours.
template <typename F>
void for_border_pairs(uint32_t width, uint32_t height, const std::vector<uint8_t>& mask, F visit) {
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      // Widened before the multiplication, so the index of a large picture does not wrap at 32
      // bits.
      const size_t p = size_t{y} * width + x;
      if (mask[p] == 0) continue;
      // The position is tested before the mask is read. Without it, p − 1 in column 0 would be the
      // last pixel of the row above and pass for a neighbour.
      if (x > 0 && mask[p - 1] == 0) visit(p, p - 1);
      if (x + 1 < width && mask[p + 1] == 0) visit(p, p + 1);
      if (y > 0 && mask[p - width] == 0) visit(p, p - width);
      if (y + 1 < height && mask[p + width] == 0) visit(p, p + width);
    }
  }
}

// The BT.601 weights; they add up to 1, so the result stays within 0 to 255.
double luma(const Rgb8Image& image, uint32_t x, uint32_t y) {
  const size_t p = size_t{y} * image.width + x;
  return 0.299 * at(image, p, 0) + 0.587 * at(image, p, 1) + 0.114 * at(image, p, 2);
}

}  // namespace

// Works on the mean squared difference: 65.025 gives 65025 / 65.025 = 1000 and so 30 dB. The floor
// of 1e-12 keeps the division finite for equal pixels, which score about 168 dB, as does an empty
// mask.
double masked_psnr(const Rgb8Image& image, const Rgb8Image& truth, const std::vector<uint8_t>& mask) {
  const double squared = masked_mean(image, truth, mask, [](double d) { return d * d; });
  return 10 * std::log10(255.0 * 255.0 / std::max(squared, 1e-12));
}

double masked_mean_difference(const Rgb8Image& image, const Rgb8Image& truth, const std::vector<uint8_t>& mask) {
  return masked_mean(image, truth, mask, [](double d) { return std::abs(d); });
}

// Errors in opposite directions cancel here, so a value near 0 means no overall shift in
// brightness, not a close match.
double masked_mean_signed(const Rgb8Image& image, const Rgb8Image& truth, const std::vector<uint8_t>& mask) {
  return masked_mean(image, truth, mask, [](double d) { return d; });
}

Rgb8Image flat_fill_of_border_mean(const Rgb8Image& image, const std::vector<uint8_t>& mask) {
  std::vector<uint8_t> outside_ring(mask.size(), 0);
  // Marks the ring first instead of summing during the walk, because a pixel that touches the mask
  // on two sides is visited twice but must count once.
  for_border_pairs(image.width, image.height, mask, [&](size_t, size_t outside) { outside_ring[outside] = 1; });
  std::array<double, 3> sum{};
  size_t count = 0;
  for (size_t p = 0; p < mask.size(); ++p) {
    if (outside_ring[p] == 0) continue;
    for (int c = 0; c < 3; ++c) sum[c] += at(image, p, c);
    ++count;
  }
  // The fill goes into a copy; pixels outside the mask keep their values.
  Rgb8Image out = copy_rgb8(image);
  for (size_t p = 0; p < mask.size(); ++p) {
    if (mask[p] == 0) continue;
    for (int c = 0; c < 3; ++c) out.pixels[p * 3 + c] = static_cast<uint8_t>(std::lround(sum[c] / static_cast<double>(count)));
  }
  return out;
}

// Counts pairs and not pixels, so a masked corner with two unmasked neighbours weighs twice. A
// mask without a border gives 0.
double border_step(const Rgb8Image& image, const std::vector<uint8_t>& mask) {
  double sum = 0;
  size_t count = 0;
  for_border_pairs(image.width, image.height, mask, [&](size_t inside, size_t outside) {
    for (int c = 0; c < 3; ++c) sum += std::abs(at(image, inside, c) - at(image, outside, c));
    count += 3;
  });
  return count ? sum / static_cast<double>(count) : 0;
}

Rgb8Image with_line_drawn(const Rgb8Image& image, FacePoint from, FacePoint to, float half_width,
                          std::array<uint8_t, 3> colour) {
  Rgb8Image out = copy_rgb8(image);
  const float dx = to.x - from.x, dy = to.y - from.y, length_squared = dx * dx + dy * dy;
  for (uint32_t y = 0; y < image.height; ++y) {
    for (uint32_t x = 0; x < image.width; ++x) {
      const float px = static_cast<float>(x) - from.x, py = static_cast<float>(y) - from.y;
      // How far along the line the nearest point lies, from 0 at `from` to 1 at `to`. The clamp
      // gives the line round ends: for a line from (0, 0) to (10, 0), pixel (12, 1) has t = 1.2,
      // cut to 1, and is measured from the end point, 2.24 away.
      const float t = std::clamp((px * dx + py * dy) / length_squared, 0.0f, 1.0f);
      if (std::hypot(px - t * dx, py - t * dy) > half_width) continue;
      for (int c = 0; c < 3; ++c) out.pixels[(size_t{y} * image.width + x) * 3 + c] = colour[c];
    }
  }
  return out;
}

// Marks the box in an otherwise empty mask, the far edges excluded: x = 10 with width 4 sets
// columns 10 to 13. The box must lie inside the image.
double box_psnr(const Rgb8Image& image, const Rgb8Image& truth, const FaceBox& box) {
  std::vector<uint8_t> mask(size_t{image.width} * image.height, 0);
  for (auto y = static_cast<uint32_t>(box.y); y < static_cast<uint32_t>(box.y + box.height); ++y)
    for (auto x = static_cast<uint32_t>(box.x); x < static_cast<uint32_t>(box.x + box.width); ++x) mask[size_t{y} * image.width + x] = 1;
  return masked_psnr(image, truth, mask);
}

// Averages over windows that overlap by half and lie wholly inside the box: a box 16 wide has
// windows at 0, 4 and 8. A box under 8 px on a side has none and scores 0.
double box_ssim(const Rgb8Image& image, const Rgb8Image& truth, const FaceBox& box) {
  constexpr uint32_t kWindow = 8, kStep = 4;
  // Added above and below the fraction line, they keep the quotient defined for flat windows,
  // whose variances are 0.
  constexpr double kC1 = (0.01 * 255) * (0.01 * 255), kC2 = (0.03 * 255) * (0.03 * 255);
  double total = 0;
  size_t windows = 0;
  const auto x0 = static_cast<uint32_t>(box.x), y0 = static_cast<uint32_t>(box.y);
  for (uint32_t wy = y0; wy + kWindow <= static_cast<uint32_t>(box.y + box.height); wy += kStep) {
    for (uint32_t wx = x0; wx + kWindow <= static_cast<uint32_t>(box.x + box.width); wx += kStep) {
      double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
      for (uint32_t y = wy; y < wy + kWindow; ++y) {
        for (uint32_t x = wx; x < wx + kWindow; ++x) {
          const double a = luma(image, x, y), b = luma(truth, x, y);
          sa += a, sb += b, saa += a * a, sbb += b * b, sab += a * b;
        }
      }
      const double n = kWindow * kWindow, ma = sa / n, mb = sb / n;
      // Variance as the mean of the squares less the square of the mean, so one pass over the
      // window is enough. For equal windows va, vb and cov are the same and the score is 1.
      const double va = saa / n - ma * ma, vb = sbb / n - mb * mb, cov = sab / n - ma * mb;
      total += ((2 * ma * mb + kC1) * (2 * cov + kC2)) / ((ma * ma + mb * mb + kC1) * (va + vb + kC2));
      ++windows;
    }
  }
  return windows ? total / static_cast<double>(windows) : 0;
}

void save_shot(const Rgb8Image& before, const Rgb8Image& after) {
  // Lives as long as the process, so a new run starts at shot_0 again and writes over the earlier
  // files. It is raised only once a picture has been encoded, so a skipped call leaves no gap in
  // the numbers.
  static std::atomic<int> number = 0;
  const char* folder = std::getenv("VEXILO_SHOTS");
  if (!folder || before.height != after.height) return;
  Rgb8Image pair{before.width + after.width, before.height, std::vector<uint8_t>(size_t{before.width + after.width} * before.height * 3)};
  for (uint32_t y = 0; y < before.height; ++y) {
    // The two rows have different lengths in source and target: each picture is stepped by its own
    // width, the joint one by the sum, and the right half starts before.width pixels into the row.
    std::copy_n(before.pixels.begin() + size_t{y} * before.width * 3, size_t{before.width} * 3, pair.pixels.begin() + size_t{y} * pair.width * 3);
    std::copy_n(after.pixels.begin() + size_t{y} * after.width * 3, size_t{after.width} * 3,
                pair.pixels.begin() + (size_t{y} * pair.width + before.width) * 3);
  }
  const auto png = encode_png(to_decoded_image(std::move(pair)));
  if (!png) return;
  std::ofstream(std::string(folder) + "/shot_" + std::to_string(number++) + ".png", std::ios::binary)
      .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
}

}  // namespace engine::testing
