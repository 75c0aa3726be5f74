// Page geometry of the images-to-PDF export: paper, margins, fit and centring, the embedded pixel size.
#include "pdf_export/pdf_page_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

using bridge::ImageToPdfParams;

// An inch is 72 points and 25.4 mm, so 210 mm becomes 595.28 points. The expected boxes below are
// computed in double and in points, while paper sizes are checked in millimetres as float.
constexpr double kPointsPerMm = 72.0 / 25.4;

ImageToPdfParams params(uint32_t paper, uint32_t orientation, uint32_t margin) {
  return {.paper = paper, .orientation = orientation, .margin = margin, .export_mode = 0};
}

// Sizes are compared with EXPECT_EQ, so they must match to the last bit of a float. For the
// image-sized paper this holds only if the millimetres are worked out in double and narrowed once,
// as the two constants below do.
TEST(PdfPageGeometry, PaperForEachChoiceAndOrientation) {
  struct Case {
    uint32_t paper;
    uint32_t orientation;
    float width_mm;
    float height_mm;
  };
  // A 1000 × 500 image: 352.78 × 176.39 mm at one pixel per point.
  const float image_w = static_cast<float>(1000 * 25.4 / 72);
  const float image_h = static_cast<float>(500 * 25.4 / 72);
  for (const Case& c : {
           Case{0, 0, 210, 297},
           Case{0, 1, 297, 210},
           Case{1, 0, 297, 420},
           Case{1, 1, 420, 297},
           Case{2, 0, image_w, image_h},
           Case{2, 1, image_h, image_w},  // the page turns, the image does not
           Case{7, 0, 210, 297},          // unknown paper: A4
           Case{0, 5, 210, 297},          // unknown orientation: portrait
       }) {
    const PdfPaperMm paper = pdf_paper_mm(1000, 500, params(c.paper, c.orientation, 0));
    EXPECT_EQ(paper.width, c.width_mm) << c.paper << "/" << c.orientation;
    EXPECT_EQ(paper.height, c.height_mm) << c.paper << "/" << c.orientation;
  }
}

// Through kPointsPerMm the two margins come to 18 mm and 8 mm: 18 * 72 / 25.4 = 51.0236. An
// unknown choice such as 9 gives no margin, the same result as choice 2.
TEST(PdfPageGeometry, MarginsInPoints) {
  EXPECT_NEAR(pdf_margin_points(0), 51.023622047244096, 1e-12);
  EXPECT_NEAR(pdf_margin_points(1), 22.67716535433071, 1e-12);
  EXPECT_EQ(pdf_margin_points(2), 0.0);
  EXPECT_EQ(pdf_margin_points(9), 0.0);
}

TEST(PdfPageGeometry, ImageFittedAndCentredInThePrintableArea) {
  struct Case {
    const char* what;
    uint32_t w;
    uint32_t h;
    ImageToPdfParams settings;
    PdfImagePlacementBox box;
  };
  // The margin is taken off both sides. A 2:1 image on this area is limited by the width, so it is
  // drawn 493.23 by 246.61, and the spare height (739.84 - 246.61) is split evenly above and
  // below.
  const double a4_area_w = 210 * kPointsPerMm - 2 * 51.023622047244096;  // 493.23
  const double a4_area_h = 297 * kPointsPerMm - 2 * 51.023622047244096;  // 739.84
  // In the turned case the page is 500 by 1000 points, the image shrinks by half to 500 by 250,
  // and y is (1000 - 250) / 2 = 375. In the last case 10 - 2 * 51.02 is negative, so the area is
  // raised to 1 by 1 point while the box keeps its origin at the margin.
  for (const Case& c : {
           Case{"wide image, A4 portrait, wide margins", 1000, 500, params(0, 0, 0),
                {51.0236, 51.0236 + (a4_area_h - a4_area_w / 2) / 2, a4_area_w, a4_area_w / 2}},
           Case{"image size, no margin: fills the page", 1000, 500, params(2, 0, 2), {0, 0, 1000, 500}},
           Case{"image size turned: centred vertically", 1000, 500, params(2, 1, 2), {0, 375, 500, 250}},
           Case{"tall image, A4 landscape, narrow margins", 300, 600, params(0, 1, 1),
                {(297 * kPointsPerMm - (210 * kPointsPerMm - 2 * 22.67716535433071) / 2) / 2,
                 22.67716535433071, (210 * kPointsPerMm - 2 * 22.67716535433071) / 2,
                 210 * kPointsPerMm - 2 * 22.67716535433071}},
           Case{"small image enlarged on A3", 100, 100, params(1, 0, 2),
                {0, (420 - 297) * kPointsPerMm / 2, 297 * kPointsPerMm, 297 * kPointsPerMm}},
           // Wide margins on a 10 × 10 point page leave the one-point minimum area.
           Case{"margins larger than the page", 10, 10, params(2, 0, 0), {51.0236, 51.0236, 1, 1}},
       }) {
    const PdfImagePlacementBox box = pdf_image_placement(c.w, c.h, c.settings);
    // The 1e-3 tolerance covers the expected margins, which are written to four decimals only.
    EXPECT_NEAR(box.x, c.box.x, 1e-3) << c.what;
    EXPECT_NEAR(box.y, c.box.y, 1e-3) << c.what;
    EXPECT_NEAR(box.width, c.box.width, 1e-3) << c.what;
    EXPECT_NEAR(box.height, c.box.height, 1e-3) << c.what;
  }
}

// The scale is 493.23 / 1000 points per pixel, and y is the margin plus half the spare height:
// 51.02 + (739.84 - 246.61) / 2 = 297.64.
TEST(PdfPageGeometry, TheWorkedA4Example) {
  const PdfImagePlacementBox box = pdf_image_placement(1000, 500, params(0, 0, 0));
  EXPECT_NEAR(box.width / 1000, 0.49323, 1e-5);
  EXPECT_NEAR(box.width, 493.23, 0.01);
  EXPECT_NEAR(box.height, 246.61, 0.01);
  EXPECT_NEAR(box.x, 51.02, 0.01);
  EXPECT_NEAR(box.y, 297.64, 0.01);
}

TEST(PdfPageGeometry, EmbeddedSizeCutsTheLongerSideTo4096) {
  struct Case {
    uint32_t w;
    uint32_t h;
    PdfPixelSize embedded;
  };
  // For 5000 by 3333 the exact scale is 0.8192, which would give 4096 by 2730.39. In float the
  // longer side lands just under 4096 and is cut to 4095. For 100000 by 3 the shorter side would
  // be 0.12 and is raised to 1.
  for (const Case& c : {
           Case{4096, 4096, {4096, 4096}},
           Case{1000, 500, {1000, 500}},
           Case{5000, 3333, {4095, 2730}},  // single-precision fit falls a pixel short
           Case{3333, 5000, {2730, 4095}},
           Case{8192, 4096, {4096, 2048}},
           Case{4097, 1, {4096, 1}},
           Case{100000, 3, {4096, 1}},  // never below one pixel
       }) {
    EXPECT_EQ(pdf_embedded_size(c.w, c.h), c.embedded) << c.w << "x" << c.h;
  }
}

TEST(PdfPageGeometry, PixelScaleMapsEmbeddedPixelsOntoTheDrawnBox) {
  const PdfImagePlacementBox box = pdf_image_placement(5000, 3333, params(0, 0, 0));
  const PdfPixelSize embedded = pdf_embedded_size(5000, 3333);
  // Rounding the embedded size to 4095 by 2730 shifts its aspect slightly, so the two sides ask
  // for different scales: 0.120447 by width and 0.120434 by height. The smaller one has to win, or
  // the picture would stick out of the box; the width then ends about 0.05 points short.
  const double k = pdf_pixel_scale(box, embedded);
  EXPECT_NEAR(embedded.width * k, box.width, 0.2);
  EXPECT_NEAR(embedded.height * k, box.height, 0.2);
  EXPECT_LE(embedded.width * k, box.width + 1e-9);
  EXPECT_LE(embedded.height * k, box.height + 1e-9);
  EXPECT_EQ(pdf_pixel_scale({0, 0, 1000, 500}, {1000, 500}), 1.0);
  // A NaN side is left out of the choice, so the height alone decides: 250 / 500 = 0.5.
  EXPECT_EQ(pdf_pixel_scale({0, 0, NAN, 250}, {1000, 500}), 0.5);
}

}  // namespace
}  // namespace engine
