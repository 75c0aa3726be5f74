/*
 * Stores images for a PDF document and hands out their positions in its list, starting at 0, as
 * handles.
 */
#include "pdf_export/pdf_document.h"

#include <utility>

namespace engine {

PdfDocument::PdfDocument(std::string title, PdfImageSettings image_settings)
    : title_(std::move(title)), image_settings_(image_settings) {}

std::expected<size_t, EngineError> PdfDocument::add_image(Rgb8Image&& pixels, double points_per_pixel) {
  // The size is read first because the pixels are moved away in the next call.
  const uint32_t width = pixels.width;
  const uint32_t height = pixels.height;
  auto stored = store_pdf_image(std::move(pixels), points_per_pixel, image_settings_);
  if (!stored) return std::unexpected(std::move(stored.error()));
  images_.push_back({width, height, std::move(*stored)});
  return images_.size() - 1;
}

}  // namespace engine
