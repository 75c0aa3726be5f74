#include "pdf_export/pdf_stored_image.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "image/jpeg/jpeg_encode.h"
#include "image/jpeg/jpeg_turbo_core.h"
#include "pdf_export/lzw_encode.h"
#include "runtime/saturating_cast.h"

namespace engine {
namespace {

constexpr int kGreyTolerance = 3;

bool pixel_near_grey(const uint8_t* rgb) {
  const int r = rgb[0];
  const int g = rgb[1];
  const int b = rgb[2];
  return std::abs(r - g) <= kGreyTolerance && std::abs(g - b) <= kGreyTolerance && std::abs(r - b) <= kGreyTolerance;
}

std::vector<uint8_t> rgb_to_grey(std::span<const uint8_t> rgb) {
  std::vector<uint8_t> grey(rgb.size() / 3);
  for (size_t i = 0; i < grey.size(); ++i) {
    const uint32_t sum = uint32_t{rgb[3 * i]} + rgb[3 * i + 1] + rgb[3 * i + 2];
    grey[i] = static_cast<uint8_t>((sum + 1) / 3);
  }
  return grey;
}

uint32_t scaled_side(uint32_t side, double factor) {
  return std::max<uint32_t>(1, saturate_cast<uint32_t>(std::round(side * factor)));
}

}  // namespace

bool is_near_grey(std::span<const uint8_t> rgb) {
  for (size_t i = 0; i + 3 <= rgb.size(); i += 3) {
    if (!pixel_near_grey(&rgb[i])) return false;
  }
  return true;
}

PdfPixelSize pdf_stored_size(uint32_t width, uint32_t height, uint32_t bytes_per_pixel, uint64_t max_bytes) {
  const double raw_bytes = static_cast<double>(width) * height * bytes_per_pixel;
  if (raw_bytes <= static_cast<double>(max_bytes)) return {width, height};
  const double factor = std::sqrt(static_cast<double>(max_bytes) / raw_bytes);
  return {scaled_side(width, factor), scaled_side(height, factor)};
}

std::vector<uint8_t> reduce_nearest(std::span<const uint8_t> samples, uint32_t width, uint32_t height,
                                    uint32_t channels, PdfPixelSize target) {
  std::vector<uint8_t> out(size_t{target.width} * target.height * channels);
  std::vector<size_t> source_column(target.width);
  for (uint32_t x = 0; x < target.width; ++x) {
    source_column[x] = static_cast<size_t>(uint64_t{x} * width / target.width) * channels;
  }
  uint8_t* dst = out.data();
  for (uint32_t y = 0; y < target.height; ++y) {
    const size_t source_row = static_cast<size_t>(uint64_t{y} * height / target.height);
    const uint8_t* row = samples.data() + source_row * width * channels;
    for (uint32_t x = 0; x < target.width; ++x) dst = std::copy_n(row + source_column[x], channels, dst);
  }
  return out;
}

std::expected<PdfStoredImage, EngineError> store_pdf_image(Rgb8Image&& image, const PdfImageSettings& settings) {
  const bool grey = is_near_grey(image.pixels);
  const uint32_t channels = grey ? 1 : 3;
  std::vector<uint8_t> samples = grey ? rgb_to_grey(image.pixels) : std::move(image.pixels);
  const PdfPixelSize stored = pdf_stored_size(image.width, image.height, channels, settings.max_image_bytes);
  if (stored.width != image.width || stored.height != image.height) {
    samples = reduce_nearest(samples, image.width, image.height, channels, stored);
  }

  PdfStoredImage out{stored.width, stored.height, PdfColourSpace::Grey, PdfImageFilter::Lzw, {}};
  if (grey) {
    out.data = lzw_encode(samples);
    return out;
  }
  const Rgb8Image colour{stored.width, stored.height, std::move(samples)};
  auto jpeg = encode_jpeg_turbo(colour, kSubsamp444, settings.lossy_quality * 100.0f);
  if (!jpeg) return std::unexpected(std::move(jpeg.error()));
  out.colour = PdfColourSpace::Rgb;
  out.filter = PdfImageFilter::Dct;
  out.data = std::move(*jpeg);
  return out;
}

}  // namespace engine
