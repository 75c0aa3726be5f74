/*
 * Takes one decoded image through layout, reduction and a JPEG round trip, and leaves its pixels
 * in the document's image list. The geometry functions give the paper, the drawn box and the
 * embedded size, all from the original pixel size. The scale ties the embedded pixels to the box
 * and is used twice: to choose the stored resolution and to draw the image. The returned page
 * refers to the image by index, so it belongs to the document it was built with.
 */
#include "pdf_export/pdf_image_page.h"

#include <fmt/format.h>

#include <chrono>
#include <filesystem>

#include "image/jpeg/jpeg_encode.h"
#include "image/jpeg/jpeg_turbo_core.h"
#include "image/resample.h"
#include "pdf_export/context_error.h"
#include "pdf_export/pdf_jpeg_reader.h"
#include "pdf_export/pdf_page_geometry.h"

namespace engine {
namespace {

constexpr float kEmbedJpegQuality = 90.0f;
// A fraction, multiplied by 100 when the image is stored, whereas the embed quality above goes to
// the encoder as it stands.
constexpr float kStoredJpegQuality = 0.85f;
constexpr double kStoredPrintPpi = 300;

// The pixels at the embedded size, as 8-bit RGB.
Rgb8Image embedded_pixels(DecodedImage&& image, PdfPixelSize size) {
  // At an unchanged size the decoded image is handed on by move; the resize below reads it and
  // makes a new one.
  if (size.width == image.width && size.height == image.height) return to_rgb8(std::move(image));
  return to_rgb8(resize_image(image, size.width, size.height, ResampleFilter::Triangle));
}

// The pixels as the quality-90 JPEG gives them back.
std::expected<Rgb8Image, EngineError> through_jpeg(const Rgb8Image& pixels) {
  auto jpeg = encode_jpeg_turbo(pixels, kSubsamp444, kEmbedJpegQuality);
  if (!jpeg) return std::unexpected(error_in_context("JPEG 编码失败", std::move(jpeg.error())));
  auto decoded = read_pdf_jpeg(*jpeg);
  if (!decoded) return std::unexpected(EngineError{fmt::format("PDF 图像解码: {}", decoded.error()), {}});
  return std::move(*decoded);
}

}  // namespace

PdfImageSettings image_to_pdf_image_settings() {
  return {.lossy_quality = kStoredJpegQuality, .print_ppi = kStoredPrintPpi};
}

PdfDocument new_pdf_document(const std::string& output_path) {
  PdfDocument document(std::filesystem::path(output_path).stem().string(), image_to_pdf_image_settings());
  // The clock is finer than the whole seconds the dates hold, hence the floor.
  document.creation_date = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
  document.modification_date = document.creation_date;
  return document;
}

std::expected<PdfPage, EngineError> build_pdf_image_page(PdfDocument& document, DecodedImage image,
                                                         const bridge::ImageToPdfParams& params) {
  // Both sides are divisors in the placement, so zero has to be turned away first.
  if (image.width == 0 || image.height == 0) return std::unexpected(EngineError{"图片尺寸无效", {}});
  const PdfPaperMm paper = pdf_paper_mm(image.width, image.height, params);
  const PdfImagePlacementBox box = pdf_image_placement(image.width, image.height, params);
  const PdfPixelSize embedded = pdf_embedded_size(image.width, image.height);
  const double scale = pdf_pixel_scale(box, embedded);

  // The image is given away here, so everything that needs its original size is worked out above.
  auto pixels = through_jpeg(embedded_pixels(std::move(image), embedded));
  if (!pixels) return std::unexpected(std::move(pixels.error()));
  const auto index = document.add_image(std::move(*pixels), scale);
  if (!index) return std::unexpected(index.error());
  return PdfPage{paper.width, paper.height, PdfImageDrawing{*index, box.x, box.y, scale}};
}

}  // namespace engine
