// Written PDF files read back by other programs: qpdf checks the structure and decodes the streams,
// poppler lists the stored images and page sizes and renders the pages.
#include <gtest/gtest.h>

#include <cmath>

#include "pdf_export/image_to_pdf_fixtures.h"
#include "pdf_export/images_to_pdf_export.h"
#include "pdf_export/pdf_tools.h"
#include "support/jpeg_test_images.h"

namespace engine {
namespace {

using bridge::ImageToPdfParams;
using testing::Rgb;
using testing::TempFolder;

constexpr Rgb kRed{220, 30, 30};
constexpr Rgb kBlue{30, 30, 220};
constexpr Rgb kWhite{255, 255, 255};

ImageToPdfParams merged(uint32_t paper, uint32_t orientation, uint32_t margin) {
  return {.paper = paper, .orientation = orientation, .margin = margin, .export_mode = 0};
}

class PdfFile : public ::testing::Test {
 protected:
  // Exports the images into one document and checks it with qpdf.
  std::string export_merged(const std::vector<std::string>& paths, const ImageToPdfParams& params) {
    const std::string pdf = (folder_.path() / "out.pdf").string();
    const auto result = export_images_to_pdf(paths, pdf, params, [](uint64_t, uint64_t, std::string_view) {},
                                             system_pdf_name_probe());
    EXPECT_TRUE(result) << result.error().text();
    const testing::ToolRun check = testing::qpdf_check(pdf);
    EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
    EXPECT_NE(check.out.find("No syntax or stream encoding errors"), std::string::npos) << check.out;
    return pdf;
  }

  TempFolder folder_;
};

// Columns and rows of the rendered page that are not white, as [first, last] ranges.
struct InkBox {
  int left = -1;
  int top = -1;
  int right = -1;
  int bottom = -1;
};

InkBox ink_box(const Rgb8Image& page) {
  InkBox box;
  for (uint32_t y = 0; y < page.height; ++y) {
    for (uint32_t x = 0; x < page.width; ++x) {
      if (testing::near_colour(testing::pixel_at(page, x, y), kWhite, 8)) continue;
      const int ix = static_cast<int>(x);
      const int iy = static_cast<int>(y);
      if (box.left < 0 || ix < box.left) box.left = ix;
      if (ix > box.right) box.right = ix;
      if (box.top < 0) box.top = iy;
      box.bottom = iy;
    }
  }
  return box;
}

TEST_F(PdfFile, PagesInListOrderWithTheirPaperAndTitle) {
  const std::vector<std::string> paths{
      testing::write_jpeg_photo(folder_, "wide.jpg", testing::noise_image(300, 200, 1)),
      testing::write_png_photo(folder_, "tall.png", testing::noise_image(100, 250, 2)),
      testing::write_jpeg_photo(folder_, "square.jpg", testing::noise_image(150, 150, 3)),
  };
  const std::string pdf = export_merged(paths, merged(0, 0, 0));
  EXPECT_EQ(testing::pdf_title(pdf), "vexilo_image_to_pdf");
  const auto sizes = testing::pdf_page_sizes(pdf);
  ASSERT_EQ(sizes.size(), 3u);
  for (const auto& size : sizes) {
    EXPECT_NEAR(size.width, 595.276, 0.01);
    EXPECT_NEAR(size.height, 841.89, 0.01);
  }
  const auto images = testing::list_pdf_images(pdf);
  ASSERT_EQ(images.size(), 3u);
  const uint32_t widths[] = {300, 100, 150};
  const uint32_t heights[] = {200, 250, 150};
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(images[i].page, i + 1);
    EXPECT_EQ(images[i].width, widths[i]);
    EXPECT_EQ(images[i].height, heights[i]);
    EXPECT_EQ(images[i].colour, "rgb");
    EXPECT_EQ(images[i].encoding, "jpeg");
  }
}

TEST_F(PdfFile, PageSizeForEachPaperAndOrientation) {
  struct Case {
    ImageToPdfParams params;
    double width;
    double height;
  };
  const std::string path = testing::write_jpeg_photo(folder_, "p.jpg", testing::noise_image(400, 300, 4));
  for (const Case& c : {
           Case{merged(0, 1, 0), 841.89, 595.276},
           Case{merged(1, 0, 1), 841.89, 1190.551},
           Case{merged(1, 1, 2), 1190.551, 841.89},
           Case{merged(2, 0, 0), 400, 300},
           Case{merged(2, 1, 0), 300, 400},
       }) {
    const auto sizes = testing::pdf_page_sizes(export_merged({path}, c.params));
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_NEAR(sizes[0].width, c.width, 0.01) << c.params.paper << "/" << c.params.orientation;
    EXPECT_NEAR(sizes[0].height, c.height, 0.01) << c.params.paper << "/" << c.params.orientation;
  }
}

// Renders at one pixel per point: the image lies where the geometry puts it, left half red, right half blue.
TEST_F(PdfFile, RenderedImageSitsInItsBoxUpright) {
  struct Case {
    const char* what;
    ImageToPdfParams params;
    InkBox box;  // in rendered pixels, top-left origin
  };
  const std::string path =
      testing::write_jpeg_photo(folder_, "halves.jpg", testing::halves_image(1000, 500, kRed, kBlue));
  for (const Case& c : {
           // 493.23 × 246.61 points at (51.02, 297.64) from the bottom of an 841.89-point page.
           Case{"A4 portrait, wide margins", merged(0, 0, 0), {51, 298, 544, 544}},
           Case{"image size, no margin", merged(2, 0, 2), {0, 0, 999, 499}},
           Case{"image size turned", merged(2, 1, 2), {0, 375, 499, 624}},
       }) {
    const Rgb8Image page = testing::render_pdf_page(export_merged({path}, c.params), 1);
    const InkBox ink = ink_box(page);
    EXPECT_NEAR(ink.left, c.box.left, 1) << c.what;
    EXPECT_NEAR(ink.top, c.box.top, 1) << c.what;
    EXPECT_NEAR(ink.right, c.box.right, 1) << c.what;
    EXPECT_NEAR(ink.bottom, c.box.bottom, 1) << c.what;
    const uint32_t middle_y = static_cast<uint32_t>((ink.top + ink.bottom) / 2);
    const uint32_t quarter = static_cast<uint32_t>((ink.right - ink.left) / 4);
    EXPECT_TRUE(testing::near_colour(testing::pixel_at(page, ink.left + quarter, middle_y), kRed, 40)) << c.what;
    EXPECT_TRUE(testing::near_colour(testing::pixel_at(page, ink.right - quarter, middle_y), kBlue, 40)) << c.what;
  }
}

TEST_F(PdfFile, ExifOrientationIsAppliedBeforeThePageIsMade) {
  // Stored 200 × 100, red left and blue right; orientation 6 shows it turned clockwise: 100 × 200, red on top.
  const auto jpeg = testing::with_exif_orientation(
      testing::tj_encode(testing::halves_image(200, 100, kRed, kBlue), 0, 95), 6);
  const std::string path = folder_.write("turned.jpg", jpeg);
  const std::string pdf = export_merged({path}, merged(2, 0, 2));
  const auto sizes = testing::pdf_page_sizes(pdf);
  ASSERT_EQ(sizes.size(), 1u);
  EXPECT_NEAR(sizes[0].width, 100, 0.01);
  EXPECT_NEAR(sizes[0].height, 200, 0.01);
  const Rgb8Image page = testing::render_pdf_page(pdf, 1);
  EXPECT_TRUE(testing::near_colour(testing::pixel_at(page, 50, 40), kRed, 40));
  EXPECT_TRUE(testing::near_colour(testing::pixel_at(page, 50, 160), kBlue, 40));
}

TEST_F(PdfFile, ImagesWithAlphaOrWideSamplesBecomeRgb) {
  // 16 × 8 pixels: the left half one colour, the right half another, so every JPEG block is flat.
  const uint32_t w = 16;
  const uint32_t h = 8;
  std::vector<uint8_t> rgba;   // 8-bit RGBA: opaque red | half-transparent green
  std::vector<uint16_t> wide;  // 16-bit RGB: red | blue
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      const bool left = x < w / 2;
      rgba.insert(rgba.end(), {uint8_t(left ? 255 : 0), uint8_t(left ? 0 : 255), 0, uint8_t(left ? 255 : 128)});
      wide.insert(wide.end(), {uint16_t(left ? 65535 : 0), 0, uint16_t(left ? 0 : 65535)});
    }
  }
  const std::string rgba_path =
      folder_.write("alpha.png", testing::png_file(w, h, 8, 6, testing::png_rows(rgba, 4 * w)));
  const std::string wide_path =
      folder_.write("wide.png", testing::png_file(w, h, 16, 2, testing::png_rows16(wide, 3 * w)));
  const std::string pdf = export_merged({rgba_path, wide_path}, merged(2, 0, 2));

  struct Case {
    uint32_t page;
    Rgb left;
    Rgb right;
  };
  for (const Case& c : {Case{1, {255, 0, 0}, {0, 255, 0}}, Case{2, {255, 0, 0}, {0, 0, 255}}}) {
    const Rgb8Image page = testing::render_pdf_page(pdf, c.page, 720);  // 160 × 80: 10 pixels per image pixel
    ASSERT_EQ(page.width, 160u);
    EXPECT_TRUE(testing::near_colour(testing::pixel_at(page, 40, 40), c.left, 24)) << c.page;
    EXPECT_TRUE(testing::near_colour(testing::pixel_at(page, 120, 40), c.right, 24)) << c.page;
  }
}

// Near-grey photos are stored as one LZW-compressed grey channel; qpdf decodes it to the photo's values.
TEST_F(PdfFile, GreyPhotoStoredAsLzwGrey) {
  const Rgb8Image photo = testing::grey_noise_image(1200, 900, 9);
  const std::string pdf = export_merged({testing::write_png_photo(folder_, "grey.png", photo)}, merged(0, 0, 0));
  const auto images = testing::list_pdf_images(pdf);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].colour, "gray");
  EXPECT_EQ(images[0].components, 1u);
  EXPECT_EQ(images[0].encoding, "image");
  EXPECT_EQ(images[0].width, 1200u);
  EXPECT_EQ(images[0].height, 900u);

  const std::vector<uint8_t> samples = testing::decoded_stream(pdf, images[0].object);
  ASSERT_EQ(samples.size(), size_t{1200} * 900);
  // The only loss is the quality-90 JPEG the page passes through.
  int worst = 0;
  double total = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    const int difference = std::abs(int{samples[i]} - int{photo.pixels[3 * i]});
    worst = std::max(worst, difference);
    total += difference;
  }
  EXPECT_LT(total / static_cast<double>(samples.size()), 4.0);
  EXPECT_LT(worst, 40);
}

TEST_F(PdfFile, LargeImagesStoredWithinTheRawSizeLimit) {
  struct Case {
    const char* what;
    Rgb8Image photo;
    const char* colour;
    const char* encoding;
    uint32_t width;
    uint32_t height;
  };
  for (const Case& c : {
           Case{"1800 × 1200 colour", testing::noise_image(1800, 1200, 5), "rgb", "jpeg", 1024, 683},
           Case{"1600 × 1400 grey", testing::grey_noise_image(1600, 1400, 6), "gray", "image", 1548, 1355},
       }) {
    const std::string path = testing::write_png_photo(folder_, "large.png", c.photo);
    const auto images = testing::list_pdf_images(export_merged({path}, merged(0, 0, 0)));
    ASSERT_EQ(images.size(), 1u) << c.what;
    EXPECT_EQ(images[0].colour, c.colour) << c.what;
    EXPECT_EQ(images[0].encoding, c.encoding) << c.what;
    EXPECT_EQ(images[0].width, c.width) << c.what;
    EXPECT_EQ(images[0].height, c.height) << c.what;
  }
}

TEST_F(PdfFile, SplitDocumentsEachPassTheCheck) {
  const std::vector<std::string> paths{
      testing::write_jpeg_photo(folder_, "a.jpg", testing::noise_image(120, 80, 7)),
      testing::write_png_photo(folder_, "b.png", testing::grey_noise_image(80, 120, 8)),
  };
  TempFolder output;
  const auto result = export_images_to_pdf(paths, output.path().string(),
                                           {.paper = 1, .orientation = 1, .margin = 1, .export_mode = 1},
                                           [](uint64_t, uint64_t, std::string_view) {}, system_pdf_name_probe());
  ASSERT_TRUE(result) << result.error().text();
  for (const char* name : {"a.pdf", "b.pdf"}) {
    const std::string pdf = (output.path() / name).string();
    const testing::ToolRun check = testing::qpdf_check(pdf);
    EXPECT_EQ(check.exit_code, 0) << name << check.out << check.err;
    EXPECT_EQ(testing::pdf_page_sizes(pdf).size(), 1u) << name;
    EXPECT_EQ(testing::list_pdf_images(pdf).size(), 1u) << name;
  }
}

}  // namespace
}  // namespace engine
