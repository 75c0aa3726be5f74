// The PDF writer's document: a title, the images it holds in their stored form, and its pages, each
// showing one image.
//
// Images are brought into their stored form (PdfImageSettings) as they are added, so a document never
// holds more than what goes into the file, however many pages wait for the save.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "image/rgb8_image.h"
#include "pdf_export/pdf_stored_image.h"
#include "runtime/engine_error.h"

namespace engine {

struct PdfImageResource {
  // The pixel size as added: one point per pixel before the page's scale.
  uint32_t width = 0;
  uint32_t height = 0;
  PdfStoredImage stored;
};

// An image drawn with its lower-left corner at (x, y) points from the page's lower-left corner, scaled by
// `scale` on both axes, never rotated.
struct PdfImageDrawing {
  size_t image = 0;  // index into the document's images
  double x = 0;
  double y = 0;
  double scale = 1;
};

struct PdfPage {
  float width_mm = 0;
  float height_mm = 0;
  PdfImageDrawing drawing;
};

class PdfDocument {
 public:
  PdfDocument(std::string title, PdfImageSettings image_settings);

  const std::string& title() const { return title_; }
  // A new document's dates are the start of 1970 (UTC) until someone sets them.
  std::chrono::sys_seconds creation_date{};
  std::chrono::sys_seconds modification_date{};

  // Stores the picture, to be drawn at `points_per_pixel` points for each of its pixels, for the image
  // settings and returns its index. Errors are the JPEG encoder's.
  std::expected<size_t, EngineError> add_image(Rgb8Image&& pixels, double points_per_pixel);
  void append_page(const PdfPage& page) { pages_.push_back(page); }

  const std::vector<PdfImageResource>& images() const { return images_; }
  const std::vector<PdfPage>& pages() const { return pages_; }

 private:
  std::string title_;
  PdfImageSettings image_settings_;
  std::vector<PdfImageResource> images_;
  std::vector<PdfPage> pages_;
};

}  // namespace engine
