// How the PDF writer stores an image: near-grey pictures as one grey channel, pictures above the size
// limit reduced by nearest pixels, colour compressed as JPEG (DCT) and grey as LZW.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "image/rgb8_image.h"
#include "pdf_export/pdf_page_geometry.h"
#include "runtime/engine_error.h"

namespace engine {

struct PdfImageSettings {
  // JPEG quality of colour images, 0…1.
  float lossy_quality = 0.85f;
  // Largest raw size (width × height × bytes per pixel) an image is stored at.
  uint64_t max_image_bytes = 2 * 1048576;
};

enum class PdfColourSpace : uint8_t { Grey, Rgb };
enum class PdfImageFilter : uint8_t { Dct, Lzw };

struct PdfStoredImage {
  uint32_t width = 0;
  uint32_t height = 0;
  PdfColourSpace colour = PdfColourSpace::Rgb;
  PdfImageFilter filter = PdfImageFilter::Dct;
  std::vector<uint8_t> data;  // the stream as it goes into the file
};

// Whether the three channels of every pixel differ pairwise by at most 3.
bool is_near_grey(std::span<const uint8_t> rgb);

// The size an image of raw size width × height × bytes_per_pixel is stored at: unchanged within the
// limit, else both sides scaled by √(limit / raw size), rounded half away from zero, at least 1.
PdfPixelSize pdf_stored_size(uint32_t width, uint32_t height, uint32_t bytes_per_pixel, uint64_t max_bytes);

// Each target pixel (x, y) takes the source pixel (⌊x·width / new width⌋, ⌊y·height / new height⌋).
std::vector<uint8_t> reduce_nearest(std::span<const uint8_t> samples, uint32_t width, uint32_t height,
                                    uint32_t channels, PdfPixelSize target);

// The stored form of the picture. Errors are the JPEG encoder's.
std::expected<PdfStoredImage, EngineError> store_pdf_image(Rgb8Image&& image, const PdfImageSettings& settings);

}  // namespace engine
