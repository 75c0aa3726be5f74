// Where one image goes on its page: the paper for the chosen settings, the printable area inside the
// margins, the fit and centring of the image, and the pixel size it is embedded at.
#pragma once

#include <cstdint>

#include "bridge/records/image_tools.h"

namespace engine {

// PDF user space has 72 points to the inch.
inline constexpr double kPdfPointsPerInch = 72.0;
inline constexpr double kPdfPointsPerMm = kPdfPointsPerInch / 25.4;

// The longest side an image is embedded at; longer images are reduced first.
inline constexpr uint32_t kPdfMaxEmbeddedSide = 4096;

// Paper in millimetres as the writer takes it (single precision), width first.
struct PdfPaperMm {
  float width = 0;
  float height = 0;
};

// The drawn rectangle of the image, in points from the page's lower-left corner.
struct PdfImagePlacementBox {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

struct PdfPixelSize {
  uint32_t width = 0;
  uint32_t height = 0;
  bool operator==(const PdfPixelSize&) const = default;
};

// A4 (210 × 297), A3 (297 × 420) or the image's size at one pixel per point; landscape exchanges the sides.
PdfPaperMm pdf_paper_mm(uint32_t image_width, uint32_t image_height, const bridge::ImageToPdfParams& params);

// 18 mm for wide margins, 8 mm for narrow ones, else none; in points.
double pdf_margin_points(uint32_t margin_choice);

// The image of width × height pixels (both above 0) scaled to fit the printable area, small images
// enlarged too, and centred in it.
PdfImagePlacementBox pdf_image_placement(uint32_t image_width, uint32_t image_height,
                                         const bridge::ImageToPdfParams& params);

// The size embedded in the page: unchanged up to kPdfMaxEmbeddedSide on the longer side, else fitted into
// the longer side's target with the aspect kept (single precision, so it can fall a pixel short).
PdfPixelSize pdf_embedded_size(uint32_t width, uint32_t height);

// The scale from embedded pixels (one point each) to the drawn box: the smaller of the two axes' factors.
double pdf_pixel_scale(const PdfImagePlacementBox& box, PdfPixelSize embedded);

}  // namespace engine
