/*
 * Computes a page's layout from the image's pixel size and the chosen settings, without touching
 * pixels or keeping state. Paper is worked out in millimetres in double precision and feeds both
 * the page size and the placement. The placement converts it to points, takes off the margins and
 * fits the image. The embedded size is independent of the paper, and the pixel scale brings the
 * two together.
 */
#include "pdf_export/pdf_page_geometry.h"

#include <algorithm>
#include <cmath>

#include "runtime/saturating_cast.h"

namespace engine {
namespace {

constexpr double kMmPerPoint = 25.4 / 72.0;

// Values other than the ones named here fall through to A4, portrait and no margin.
constexpr uint32_t kPaperA3 = 1;
constexpr uint32_t kPaperImageSize = 2;
constexpr uint32_t kLandscape = 1;
constexpr uint32_t kMarginWide = 0;
constexpr uint32_t kMarginNarrow = 1;

// min(a, b), except that a factor that is not a number gives way to the other one.
double fit_factor(double a, double b) { return std::isnan(a) ? b : std::min(a, b); }

uint32_t at_least_one(uint32_t side) { return std::max<uint32_t>(1, side); }

struct PaperMm {
  double width;
  double height;
};

PaperMm paper_mm(uint32_t image_width, uint32_t image_height, const bridge::ImageToPdfParams& params) {
  PaperMm paper{210, 297};
  if (params.paper == kPaperA3) {
    paper = {297, 420};
  } else if (params.paper == kPaperImageSize) {
    // One pixel is one point here, so a 720-pixel side becomes 254 mm.
    paper = {image_width * kMmPerPoint, image_height * kMmPerPoint};
  }
  // Landscape turns the page; the image itself is never turned.
  if (params.orientation == kLandscape) std::swap(paper.width, paper.height);
  return paper;
}

}  // namespace

PdfPaperMm pdf_paper_mm(uint32_t image_width, uint32_t image_height, const bridge::ImageToPdfParams& params) {
  const PaperMm paper = paper_mm(image_width, image_height, params);
  return {static_cast<float>(paper.width), static_cast<float>(paper.height)};
}

double pdf_margin_points(uint32_t margin_choice) {
  if (margin_choice == kMarginWide) return 18 * kPdfPointsPerMm;
  if (margin_choice == kMarginNarrow) return 8 * kPdfPointsPerMm;
  return 0;
}

PdfImagePlacementBox pdf_image_placement(uint32_t image_width, uint32_t image_height,
                                         const bridge::ImageToPdfParams& params) {
  // The printable area comes from the paper before its rounding to single precision.
  const PaperMm paper = paper_mm(image_width, image_height, params);
  const double margin = pdf_margin_points(params.margin);
  // Margins can exceed a small image-sized paper: 50 points less two wide margins of about 51 is
  // negative. The floor of one point keeps the scale positive.
  const double area_width = std::max(paper.width * kPdfPointsPerMm - 2 * margin, 1.0);
  const double area_height = std::max(paper.height * kPdfPointsPerMm - 2 * margin, 1.0);
  const double w = image_width;
  const double h = image_height;
  // The smaller factor makes one axis fill the area and leaves the slack on the other.
  const double scale = fit_factor(area_width / w, area_height / h);
  const double drawn_width = w * scale;
  const double drawn_height = h * scale;
  // Half the slack goes to each side. A square image on A4 without margins is drawn 595.28 points
  // wide and high, so x is 0 and y is (841.89 - 595.28) / 2, about 123.31.
  return {(area_width - drawn_width) * 0.5 + margin, (area_height - drawn_height) * 0.5 + margin, drawn_width,
          drawn_height};
}

PdfPixelSize pdf_embedded_size(uint32_t width, uint32_t height) {
  const uint32_t longer = std::max(width, height);
  if (longer <= kPdfMaxEmbeddedSide) return {width, height};
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  const float ratio = static_cast<float>(kPdfMaxEmbeddedSide) / static_cast<float>(longer);
  // An extreme shape such as 10000 × 1 would otherwise round its short side to 0.
  const uint32_t target_width = at_least_one(round_u32(w * ratio));
  const uint32_t target_height = at_least_one(round_u32(h * ratio));
  // Rounding the sides separately shifts the aspect, so both are scaled again by one common
  // factor. 5000 × 3333 first targets 4096 × 2730; 2730 / 3333 is the smaller factor, about
  // 0.81908, and the result is 4095 × 2730.
  const float fit = std::min(static_cast<float>(target_width) / w, static_cast<float>(target_height) / h);
  return {at_least_one(round_u32(w * fit)), at_least_one(round_u32(h * fit))};
}

double pdf_pixel_scale(const PdfImagePlacementBox& box, PdfPixelSize embedded) {
  // The embedded sides are rounded, so the two factors can differ slightly; the smaller keeps the
  // drawing inside the box.
  return fit_factor(box.width / embedded.width, box.height / embedded.height);
}

}  // namespace engine
