/*
 * Chooses colour space, size and compression for one picture and produces its finished stream. The
 * grey test comes first, then the reduction to print resolution, then one of two encoders:
 * averaged grey through LZW or RGB through JPEG. The recorded size, colour space and filter
 * describe that stream and have to change together with it.
 */
#include "pdf_export/pdf_stored_image.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "image/jpeg/jpeg_encode.h"
#include "image/jpeg/jpeg_turbo_core.h"
#include "image/resample.h"
#include "pdf_export/lzw_encode.h"
#include "runtime/saturating_cast.h"

namespace engine {
namespace {

constexpr int kGreyTolerance = 3;

bool pixel_near_grey(const uint8_t* rgb) {
  const int r = rgb[0];
  const int g = rgb[1];
  const int b = rgb[2];
  // All three pairs are needed: 100, 103, 106 passes the first two but its outer channels differ
  // by 6.
  return std::abs(r - g) <= kGreyTolerance && std::abs(g - b) <= kGreyTolerance && std::abs(r - b) <= kGreyTolerance;
}

std::vector<uint8_t> rgb_to_grey(std::span<const uint8_t> rgb) {
  std::vector<uint8_t> grey(rgb.size() / 3);
  for (size_t i = 0; i < grey.size(); ++i) {
    const uint32_t sum = uint32_t{rgb[3 * i]} + rgb[3 * i + 1] + rgb[3 * i + 2];
    // Adding 1 rounds the average to the nearest value: 10, 11, 11 sums to 32 and gives 33 / 3 =
    // 11.
    grey[i] = static_cast<uint8_t>((sum + 1) / 3);
  }
  return grey;
}

uint32_t scaled_side(uint32_t side, double factor) {
  return std::max<uint32_t>(1, saturate_cast<uint32_t>(std::round(side * factor)));
}

}  // namespace

bool is_near_grey(std::span<const uint8_t> rgb) {
  // Empty input counts as grey, and bytes short of a full pixel at the end are ignored.
  for (size_t i = 0; i + 3 <= rgb.size(); i += 3) {
    if (!pixel_near_grey(&rgb[i])) return false;
  }
  return true;
}

PdfPixelSize pdf_stored_size(uint32_t width, uint32_t height, double points_per_pixel, double print_ppi) {
  // Stored pixels per given pixel. At 0.14533 points per pixel and 300 per inch it is about
  // 0.6055, so 4096 pixels become 2480.
  const double factor = points_per_pixel * print_ppi / kPdfPointsPerInch;
  // Written as a negation so that a factor that is not a number also keeps the size.
  if (!(factor < 1)) return {width, height};
  return {scaled_side(width, factor), scaled_side(height, factor)};
}

std::expected<PdfStoredImage, EngineError> store_pdf_image(Rgb8Image&& image, double points_per_pixel,
                                                           const PdfImageSettings& settings) {
  // Decided on the pixels as given: the filter's rounding can move a near-grey pixel's channels apart.
  const bool grey = is_near_grey(image.pixels);
  const PdfPixelSize stored = pdf_stored_size(image.width, image.height, points_per_pixel, settings.print_ppi);
  if (stored.width != image.width || stored.height != image.height) {
    image = resize_rgb8(image, stored.width, stored.height, ResampleFilter::Lanczos3);
  }

  // Starts out as grey with LZW; the colour path overwrites both marks after its encoder succeeds.
  PdfStoredImage out{stored.width, stored.height, PdfColourSpace::Grey, PdfImageFilter::Lzw, {}};
  if (grey) {
    out.data = lzw_encode(rgb_to_grey(image.pixels));
    return out;
  }
  auto jpeg = encode_jpeg_turbo(image, kSubsamp444, settings.lossy_quality * 100.0f);
  if (!jpeg) return std::unexpected(std::move(jpeg.error()));
  out.colour = PdfColourSpace::Rgb;
  out.filter = PdfImageFilter::Dct;
  out.data = std::move(*jpeg);
  return out;
}

}  // namespace engine
