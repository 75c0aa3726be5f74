// Written PDF files read back by other programs: qpdf checks the structure and decodes the streams,
// poppler lists the stored images and page sizes and renders the pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "image/image_crop.h"
#include "image/open_image.h"
#include "image/resample.h"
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
  EXPECT_EQ(testing::pdf_info_field(pdf, "Title"), "out");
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

// A reader shows the title in its title bar: the name the photographer gave the file, in either mode.
TEST_F(PdfFile, EachDocumentIsTitledAfterTheFileItIsSavedAs) {
  const std::string photo = testing::write_jpeg_photo(folder_, "婚礼 第一组.jpg", testing::noise_image(60, 40, 5));
  const auto progress = [](uint64_t, uint64_t, std::string_view) {};
  const std::string chosen = (folder_.path() / "王府 婚礼相册.pdf").string();
  ASSERT_TRUE(export_images_to_pdf({photo}, chosen, merged(0, 0, 0), progress, system_pdf_name_probe()));
  const TempFolder split;
  ASSERT_TRUE(export_images_to_pdf({photo}, split.path().string(), {.export_mode = 1}, progress,
                                   system_pdf_name_probe()));
  struct Case {
    std::string pdf;
    std::string title;
  };
  for (const Case& c : {Case{chosen, "王府 婚礼相册"}, Case{(split.path() / "婚礼 第一组.pdf").string(), "婚礼 第一组"}}) {
    EXPECT_EQ(testing::pdf_info_field(c.pdf, "Title"), c.title) << c.pdf;
    const testing::ToolRun check = testing::qpdf_check(c.pdf);
    EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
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

// A photo shipped with python3-skimage; empty (and the test failed) when it cannot be read.
Rgb8Image debian_photo(const char* name) {
  const std::string path = std::string("/usr/lib/python3/dist-packages/skimage/data/") + name;
  auto decoded = open_image(path);
  EXPECT_TRUE(decoded) << path << " (python3-skimage)";
  if (!decoded) return {};
  return to_rgb8(std::move(*decoded));
}

// A Debian photo at `width` pixels wide, scaled with its aspect kept, as a camera-sized copy.
Rgb8Image scaled_real_photo(const char* name, uint32_t width) {
  const Rgb8Image photo = debian_photo(name);
  if (photo.width == 0) return {};
  const auto height = static_cast<uint32_t>(std::lround(static_cast<double>(photo.height) * width / photo.width));
  return resize_rgb8(photo, width, height, ResampleFilter::Lanczos3);
}

// Photos are kept up to 300 pixels per inch of the page (never enlarged) and reduced to that beyond it.
TEST_F(PdfFile, ImagesStoredAtPrintResolutionOfTheirDrawnSize) {
  struct Case {
    const char* what;
    Rgb8Image photo;
    ImageToPdfParams params;
    const char* colour;
    const char* encoding;
    uint32_t width;
    uint32_t height;
  };
  for (const Case& c : {
           // 493.23 points wide inside the margins: 257 ppi, every pixel kept.
           Case{"coffee 1920 × 1280 on A4", scaled_real_photo("coffee.png", 1920), merged(0, 0, 0), "rgb", "jpeg", 1920,
                1280},
           Case{"coffee 4000 × 2667 on A4", scaled_real_photo("coffee.png", 4000), merged(0, 0, 0), "rgb", "jpeg", 2055,
                1370},
           Case{"astronaut 3000 × 3000 on A4 landscape, narrow margins", scaled_real_photo("astronaut.png", 3000),
                merged(0, 1, 1), "rgb", "jpeg", 2291, 2291},
           Case{"astronaut at its own size", scaled_real_photo("astronaut.png", 512), merged(2, 0, 2), "rgb", "jpeg",
                512, 512},
           Case{"grey 1600 × 1400 on A4", testing::grey_noise_image(1600, 1400, 6), merged(0, 0, 0), "gray", "image",
                1600, 1400},
       }) {
    ASSERT_GT(c.photo.width, 0u) << c.what;
    const std::string path = testing::write_png_photo(folder_, "large.png", c.photo);
    const auto images = testing::list_pdf_images(export_merged({path}, c.params));
    ASSERT_EQ(images.size(), 1u) << c.what;
    EXPECT_EQ(images[0].colour, c.colour) << c.what;
    EXPECT_EQ(images[0].encoding, c.encoding) << c.what;
    EXPECT_EQ(images[0].width, c.width) << c.what;
    EXPECT_EQ(images[0].height, c.height) << c.what;
  }
}

// Debian photos side by side at their own resolution, 300 × 300 pixels of each, `columns` × `rows` of them:
// a picture as detailed as a camera's, unlike a scaled-up copy.
Rgb8Image real_photo_mosaic(uint32_t columns, uint32_t rows) {
  constexpr uint32_t kTile = 300;
  std::vector<Rgb8Image> tiles;
  for (const char* name : {"astronaut.png", "coffee.png", "chelsea.png", "rocket.jpg", "motorcycle_left.png",
                           "retina.jpg", "hubble_deep_field.jpg", "ihc.png"}) {
    const Rgb8Image photo = debian_photo(name);
    if (photo.width == 0) return {};
    tiles.push_back(crop_rgb8(photo, (photo.width - kTile) / 2, (photo.height - kTile) / 2, kTile, kTile));
  }
  Rgb8Image mosaic{columns * kTile, rows * kTile, std::vector<uint8_t>(size_t{columns} * kTile * rows * kTile * 3)};
  for (uint32_t y = 0; y < mosaic.height; ++y) {
    for (uint32_t x = 0; x < mosaic.width; ++x) {
      const Rgb8Image& tile = tiles[(y / kTile * columns + x / kTile) % tiles.size()];
      const size_t from = (size_t{y % kTile} * kTile + x % kTile) * 3;
      std::copy_n(tile.pixels.begin() + static_cast<std::ptrdiff_t>(from), 3,
                  mosaic.pixels.begin() + static_cast<std::ptrdiff_t>((size_t{y} * mosaic.width + x) * 3));
    }
  }
  return mosaic;
}

// The page printed at 300 dpi shows a detailed photo as smoothly as the photo itself reduced to the printed
// size with a proper filter (34 dB here): a reduction by single pixels breaks its fine detail into jagged,
// aliased steps (26 dB).
TEST_F(PdfFile, PrintedPhotoAsSmoothAsItsFilteredReduction) {
  const Rgb8Image photo = real_photo_mosaic(10, 7);
  ASSERT_GT(photo.width, 0u);
  const std::string pdf = export_merged({testing::write_png_photo(folder_, "mosaic.png", photo)}, merged(0, 0, 0));
  const Rgb8Image page = testing::render_pdf_page(pdf, 1, 300);
  const InkBox ink = ink_box(page);
  ASSERT_GE(ink.left, 0);
  const auto width = static_cast<uint32_t>(ink.right - ink.left + 1);
  const auto height = static_cast<uint32_t>(ink.bottom - ink.top + 1);
  const Rgb8Image reference = resize_rgb8(photo, width, height, ResampleFilter::Lanczos3);
  // An inner part of the drawn picture, clear of the edge pixels the renderer blends with the paper.
  constexpr uint32_t kInset = 8;
  const Rgb8Image printed = crop_rgb8(page, static_cast<uint32_t>(ink.left) + kInset,
                                      static_cast<uint32_t>(ink.top) + kInset, width - 2 * kInset, height - 2 * kInset);
  EXPECT_GT(testing::psnr(printed, crop_rgb8(reference, kInset, kInset, width - 2 * kInset, height - 2 * kInset)),
            31.0);
}

// The document says when it was made: the time of the export, in UTC.
TEST_F(PdfFile, CreatedAndModifiedAtTheTimeOfTheExport) {
  const auto to_seconds = [](std::chrono::system_clock::time_point time) {
    return std::chrono::floor<std::chrono::seconds>(time);
  };
  const auto before = to_seconds(std::chrono::system_clock::now());
  const std::string pdf =
      export_merged({testing::write_png_photo(folder_, "a.png", testing::noise_image(64, 48, 1))}, merged(0, 0, 0));
  const auto after = to_seconds(std::chrono::system_clock::now());
  for (const char* field : {"CreationDate", "ModDate"}) {
    const std::string text = testing::pdf_info_field(pdf, field);
    int year = 0;
    unsigned month = 0;
    unsigned day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    ASSERT_EQ(std::sscanf(text.c_str(), "%d-%u-%uT%d:%d:%dZ", &year, &month, &day, &hour, &minute, &second), 6)
        << field << ": \"" << text << "\"";
    const std::chrono::sys_seconds date =
        std::chrono::sys_days{std::chrono::year{year} / std::chrono::month{month} / std::chrono::day{day}} +
        std::chrono::hours{hour} + std::chrono::minutes{minute} + std::chrono::seconds{second};
    EXPECT_GE(date, before) << field << ": " << text;
    EXPECT_LE(date, after) << field << ": " << text;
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
