// How the PDF writer stores an image: near-grey pictures as one grey channel, pictures finer than the print
// resolution at their drawn size reduced with a Lanczos filter, colour compressed as JPEG (DCT) and grey as
// LZW.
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
  // Pixels per inch of the drawn image kept at most; finer images are reduced, coarser ones kept as they are.
  double print_ppi = 300;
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

// The size an image of width × height pixels drawn at `points_per_pixel` is stored at: unchanged up to
// `print_ppi` on the page, else both sides scaled to that resolution, rounded half away from zero, at
// least 1. Never larger than the image.
PdfPixelSize pdf_stored_size(uint32_t width, uint32_t height, double points_per_pixel, double print_ppi);

// The stored form of the picture drawn at `points_per_pixel` points for each of its pixels. Errors are the
// JPEG encoder's.
std::expected<PdfStoredImage, EngineError> store_pdf_image(Rgb8Image&& image, double points_per_pixel,
                                                           const PdfImageSettings& settings);

}  // namespace engine
