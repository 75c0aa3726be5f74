// copy_exif_into_jpeg: a photo's EXIF carried into a JPEG file written from its pixels, and a target that
// survives every failure intact.
#include "image/exif/exif_file_copy.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "image/jpeg/jpeg_turbo_core.h"
#include "support/exif_fixtures.h"
#include "support/file_size_limit.h"
#include "support/image_fixtures.h"
#include "support/log_capture.h"
#include "support/raw_fixtures.h"

namespace engine {
namespace {

using testing::Bytes;

// A camera's EXIF: rotated, Adobe RGB colour space, GPS position and a thumbnail with its own orientation.
Bytes camera_exif() {
  // Built little-endian while the engine writes big-endian, so a block that was merely copied over
  // can be told from one written anew.
  testing::TiffDirectories d;
  d.ifd0 = {testing::le_ascii(271, "Cam"), testing::le_short(274, 6), testing::le_rationals(282, {{72, 1}})};
  // The 4000x3000 stated here is far from the 16x12 pixels of the test pictures, so a dimension
  // found in a target shows where it came from.
  d.exif = {testing::le_rationals(33434, {{1, 250}}), testing::le_short(40961, 65535), testing::le_long(40962, 4000),
            testing::le_long(40963, 3000)};
  d.gps = {testing::le_ascii(1, "N"), testing::le_rationals(2, {{35, 1}, {40, 1}, {0, 1}})};
  d.ifd1 = {testing::le_short(259, 6), testing::le_short(274, 6)};
  d.thumbnail = testing::encode_jpeg(testing::solid_rgb8(8, 8, 200, 10, 10), kSubsamp420, 80);
  return testing::little_endian_exif(d);
}

// GoogleTest makes a new fixture object for each test, so every test has its own folder and may
// reuse file names or count the files in it.
class ExifFileCopyTest : public ::testing::Test {
 protected:
  std::string write(const std::string& name, const Bytes& bytes) const { return dir_.write(name, bytes); }

  // A JPEG as the engine's encoder writes them: start marker, JFIF, tables.
  std::string export_jpeg(const std::string& name) const {
    return write(name, testing::encode_jpeg(testing::numbered_rgb8(16, 12), kSubsamp444, 90));
  }

  // Writes camera.jpg and returns its path; another call in the same test writes the same file
  // again.
  std::string camera_photo() const {
    const Bytes photo = testing::encode_jpeg(testing::numbered_rgb8(16, 12), kSubsamp420, 90);
    return write("camera.jpg", testing::jpeg_with_exif(photo, camera_exif()));
  }

  testing::TempFolder dir_;
};

TEST_F(ExifFileCopyTest, CarriesTheFieldsOverUprightAndSrgbWithoutTheThumbnail) {
  const std::string target = export_jpeg("export.jpg");
  const Bytes before = testing::file_bytes(target);
  // With no dimensions given, those of the source are kept, hence the 4000 expected below.
  ASSERT_TRUE(copy_exif_into_jpeg(camera_photo(), target, std::nullopt, std::nullopt));

  const Bytes after = testing::file_bytes(target);
  const auto segments = testing::jpeg_segments(after);
  ASSERT_GE(segments.size(), 2u);
  EXPECT_EQ(segments[0].marker, 0xE1);  // between the start marker and JFIF
  EXPECT_EQ(segments[1].marker, 0xE0);
  const auto block = testing::exif_block_of(after);
  ASSERT_TRUE(block);
  // The source began with the little-endian mark, so "MM" proves that the fields were written
  // again and not copied as a block.
  EXPECT_EQ((*block)[0], 'M');
  EXPECT_EQ((*block)[1], 'M');

  const auto values = testing::exif_values(*block);
  EXPECT_EQ(values.at("Exif.Image.Orientation"), "1");
  EXPECT_EQ(values.at("Exif.Photo.ColorSpace"), "1");
  EXPECT_EQ(values.at("Exif.Image.Make"), "Cam");
  EXPECT_EQ(values.at("Exif.Image.XResolution"), "72/1");
  EXPECT_EQ(values.at("Exif.Photo.ExposureTime"), "1/250");
  EXPECT_EQ(values.at("Exif.Photo.PixelXDimension"), "4000");
  EXPECT_EQ(values.at("Exif.GPSInfo.GPSLatitudeRef"), "N");
  EXPECT_EQ(values.at("Exif.GPSInfo.GPSLatitude"), "35/1 40/1 0/1");
  // The GPS pointer is made by the writer for its own layout; the offset in the source would be
  // wrong here.
  EXPECT_TRUE(values.contains("Exif.Image.GPSTag"));
  // The thumbnail directory survives without its picture: Compression stays, but the offset and
  // length of the JPEG data are gone, as nothing in the new block could match them.
  EXPECT_EQ(values.at("Exif.Thumbnail.Compression"), "6");
  EXPECT_FALSE(values.contains("Exif.Thumbnail.Orientation"));
  EXPECT_FALSE(values.contains("Exif.Thumbnail.JPEGInterchangeFormat"));
  EXPECT_FALSE(values.contains("Exif.Thumbnail.JPEGInterchangeFormatLength"));

  // Only metadata changed: the picture decodes to the same pixels.
  EXPECT_EQ(testing::reference_jpeg_decode(after).pixels, testing::reference_jpeg_decode(before).pixels);
}

TEST_F(ExifFileCopyTest, ReplacesTheSegmentItWroteAndAnXmpPacketInsteadOfAddingOne) {
  const std::string photo = camera_photo();
  const std::string again = export_jpeg("again.jpg");
  ASSERT_TRUE(copy_exif_into_jpeg(photo, again, std::nullopt, std::nullopt));
  // The second copy meets the segment of the first. Its dimensions differ, so the values read at
  // the end show which copy won.
  ASSERT_TRUE(copy_exif_into_jpeg(photo, again, 8u, 6u));

  const Bytes jfif = testing::encode_jpeg(testing::numbered_rgb8(16, 12), kSubsamp444, 90);
  const std::string packet = "http://ns.adobe.com/xap/1.0/";
  Bytes xmp_payload(packet.begin(), packet.end());
  xmp_payload.push_back(0);
  // The end of the JFIF segment: 2 bytes of start marker, 4 for the segment's marker and length,
  // then its payload. The packet is inserted at this point, where the walk over APP0 finds it.
  const size_t after_jfif = 2 + 4 + testing::jpeg_segments(jfif).at(0).payload.size();
  const Bytes xmp = testing::jpeg_segment(0xE1, xmp_payload);
  Bytes with_xmp(jfif.begin(), jfif.begin() + static_cast<ptrdiff_t>(after_jfif));
  with_xmp.insert(with_xmp.end(), xmp.begin(), xmp.end());
  with_xmp.insert(with_xmp.end(), jfif.begin() + static_cast<ptrdiff_t>(after_jfif), jfif.end());
  const std::string xmp_target = write("xmp.jpg", with_xmp);
  ASSERT_TRUE(copy_exif_into_jpeg(photo, xmp_target, std::nullopt, std::nullopt));

  for (const std::string& target : {again, xmp_target}) {
    const Bytes bytes = testing::file_bytes(target);
    size_t app1 = 0;
    // Counts every APP1 in the file, so a second segment left anywhere among the headers would
    // show.
    for (const auto& segment : testing::jpeg_segments(bytes)) app1 += segment.marker == 0xE1 ? 1 : 0;
    EXPECT_EQ(app1, 1u) << target;
    const std::string all(bytes.begin(), bytes.end());
    // The packet's name must be gone from the whole file, which means the XMP segment was removed
    // and not just moved behind the new one.
    EXPECT_EQ(all.find(packet), std::string::npos) << target;
  }
  const auto values = testing::exif_values(*testing::exif_block_of(testing::file_bytes(again)));
  EXPECT_EQ(values.at("Exif.Photo.PixelXDimension"), "8");
  EXPECT_EQ(values.at("Exif.Image.ImageLength"), "6");
}

TEST_F(ExifFileCopyTest, OneDimensionAloneLeavesTheSourceDimensions) {
  const std::string target = export_jpeg("export.jpg");
  // The width alone has no effect: 640 turns up in none of the values.
  ASSERT_TRUE(copy_exif_into_jpeg(camera_photo(), target, 640u, std::nullopt));
  const auto values = testing::exif_values(*testing::exif_block_of(testing::file_bytes(target)));
  EXPECT_EQ(values.at("Exif.Photo.PixelXDimension"), "4000");
  EXPECT_EQ(values.at("Exif.Photo.PixelYDimension"), "3000");
  // The camera's EXIF has no ImageWidth, and one is added only when both dimensions are given.
  EXPECT_FALSE(values.contains("Exif.Image.ImageWidth"));
}

TEST_F(ExifFileCopyTest, ReadsTheBlockOfEveryContainerKind) {
  const Rgb8Image pixels = testing::numbered_rgb8(6, 4);
  // An EXIF block is itself a TIFF structure, so the same bytes serve as the .tif file, as the PNG
  // chunk and as the payload in the JPEG.
  const Bytes exif = camera_exif();
  const std::vector<testing::PngChunk> exif_chunk = {{"eXIf", exif}};
  struct Case {
    const char* name;
    Bytes file;
    const char* make;  // nullptr where the format's own writer made the block
  };
  // The PNG is 6x4 with 8 bits per channel and colour type 2 (RGB), so a row takes 6 * 3 = 18
  // bytes.
  const std::vector<Case> cases = {
      {"camera.tif", exif, "Cam"},
      {"camera.png", testing::png_file(6, 4, 8, 2, testing::png_rows(pixels.pixels, 18), exif_chunk), "Cam"},
      {"camera.webp", testing::webp_lossless(pixels, testing::ExifFields{6, 2}), nullptr},
      {"camera.jpeg", testing::jpeg_with_exif(testing::encode_jpeg(pixels, kSubsamp444), exif), "Cam"},
  };
  for (const Case& c : cases) {
    // The container's name is part of the target's name, so no case can pass on a segment that an
    // earlier one wrote.
    const std::string target = export_jpeg(std::string(c.name) + ".out.jpg");
    ASSERT_TRUE(copy_exif_into_jpeg(write(c.name, c.file), target, std::nullopt, std::nullopt)) << c.name;
    const auto block = testing::exif_block_of(testing::file_bytes(target));
    ASSERT_TRUE(block) << c.name;
    const auto values = testing::exif_values(*block);
    EXPECT_EQ(values.at("Exif.Image.Orientation"), "1") << c.name;
    EXPECT_EQ(values.at("Exif.Photo.ColorSpace"), "1") << c.name;
    if (c.make != nullptr) {
      EXPECT_EQ(values.at("Exif.Image.Make"), c.make) << c.name;
    }
  }
}

TEST_F(ExifFileCopyTest, SourcesWithoutExifLeaveTheTargetAlone) {
  const std::filesystem::path folder = dir_.path() / "folder";
  std::filesystem::create_directory(folder);
  // Two valid pictures without EXIF, then an empty file, noise, a missing file and a folder. A
  // source that cannot be read is treated like one without metadata, because the export is still
  // good without it.
  const std::vector<std::string> sources = {
      write("plain.png", testing::png_file(2, 1, 8, 2, testing::png_rows(Bytes(6, 9), 6))),
      write("plain.jpg", testing::encode_jpeg(testing::numbered_rgb8(4, 4), kSubsamp444)),
      write("empty.jpg", {}),
      write("noise.bin", Bytes(300, 0x5A)),
      (dir_.path() / "missing.jpg").string(),
      folder.string(),
  };
  const std::string target = export_jpeg("export.jpg");
  const Bytes before = testing::file_bytes(target);
  for (const std::string& source : sources) {
    // Both dimensions are passed on purpose: they alone must not lead to a block when the source
    // has no fields.
    const auto copied = copy_exif_into_jpeg(source, target, 4u, 4u);
    EXPECT_TRUE(copied) << source << ": " << copied.error().text();
    EXPECT_EQ(testing::file_bytes(target), before) << source;
  }
}

TEST_F(ExifFileCopyTest, FailuresLeaveTheTargetAsItWas) {
  const std::string photo = camera_photo();
  const std::string missing = (dir_.path() / "missing.jpg").string();
  const auto not_there = copy_exif_into_jpeg(photo, missing, std::nullopt, std::nullopt);
  ASSERT_FALSE(not_there);
  EXPECT_EQ(not_there.error().text(), "无法打开文件 " + missing + ": No such file or directory");
  // The failed call must not leave an empty file behind under the target's name.
  EXPECT_FALSE(std::filesystem::exists(missing));

  struct Case {
    const char* name;
    Bytes target;
    const char* error;
  };
  // The second target declares an APP1 of 0x0100 = 256 bytes but ends four bytes after the marker.
  // The source has EXIF to write, so the splice does run and meets the bad length.
  const std::vector<Case> cases = {
      {"one.jpg", {0xFF}, "JPEG 数据过短，无法写入 EXIF"},
      {"cut.jpg", {0xFF, 0xD8, 0xFF, 0xE1, 0x01, 0x00, 0x45, 0x78}, "JPEG 中 APP1 段长度无效: 256"},
  };
  for (const Case& c : cases) {
    const std::string target = write(c.name, c.target);
    const auto copied = copy_exif_into_jpeg(photo, target, std::nullopt, std::nullopt);
    ASSERT_FALSE(copied) << c.name;
    EXPECT_EQ(copied.error().text(), c.error);
    EXPECT_EQ(testing::file_bytes(target), c.target) << c.name;
  }
}

TEST_F(ExifFileCopyTest, ABlockTooLargeForApp1IsLeftOutAndLogged) {
  testing::TiffDirectories d;
  d.ifd0 = {testing::le_ascii(271, "Cam")};
  // The value alone is larger than the 65527 bytes that APP1 can hold, whatever else the block
  // contains.
  d.exif = {testing::le_undefined(37500, Bytes(70000, 7))};
  const std::string source = write("huge.tif", testing::little_endian_exif(d));
  const std::string target = export_jpeg("export.jpg");
  const Bytes before = testing::file_bytes(target);
  const testing::LogCapture log;
  // The call reports success although nothing was written; the log line is the only sign of the
  // loss.
  EXPECT_TRUE(copy_exif_into_jpeg(source, target, std::nullopt, std::nullopt));
  EXPECT_EQ(testing::file_bytes(target), before);
  EXPECT_EQ(log.lines_containing("超出 APP1 上限，未写入").size(), 1u);
}

TEST_F(ExifFileCopyTest, CutShortSourcesNeverHarmTheTarget) {
  const Bytes whole = testing::file_bytes(camera_photo());
  const std::string target = export_jpeg("export.jpg");
  const Bytes before = testing::file_bytes(target);
  // Steps of 23 bytes place the cuts in headers, directories, values and picture data without
  // trying every length. The first round uses an empty file.
  for (size_t length = 0; length < whole.size(); length += 23) {
    const std::string source = write("cut.jpg", Bytes(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(length)));
    const auto copied = copy_exif_into_jpeg(source, target, std::nullopt, std::nullopt);
    // The target is not reset between rounds, so a later copy may have to replace the segment of
    // an earlier one.
    ASSERT_TRUE(copied) << length << ": " << copied.error().text();
    const Bytes after = testing::file_bytes(target);
    // A cut behind the EXIF segment still lets the fields through, so the file's bytes may change.
    // The decoded pixels are what must stay equal.
    EXPECT_EQ(testing::reference_jpeg_decode(after).pixels, testing::reference_jpeg_decode(before).pixels) << length;
  }
}

TEST_F(ExifFileCopyTest, AWriteThatFailsHalfwayLeavesTheTargetWholeAndNoLeftovers) {
  const std::string photo = camera_photo();
  const std::string target = export_jpeg("export.jpg");
  const Bytes before = testing::file_bytes(target);
  // Makes sure the limit below takes effect: the new file would be the old one plus a segment, so
  // it is larger than 200 bytes too.
  ASSERT_GT(before.size(), 200u);

  // Declared outside the inner block so that the result outlives the limit, which ends before the
  // files are read and counted.
  std::expected<void, EngineError> copied;
  {
    const testing::FileSizeLimit limit(200);
    copied = copy_exif_into_jpeg(photo, target, std::nullopt, std::nullopt);
  }
  ASSERT_FALSE(copied);
  // This is the system's own text for a write beyond the file size limit, so the failure came from
  // writing and not from an earlier step.
  EXPECT_EQ(copied.error().text(), "File too large");
  EXPECT_EQ(testing::file_bytes(target), before);
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir_.path())) ++files;
  // A partly written file left next to the target would be a third entry.
  EXPECT_EQ(files, 2u);  // the photo and the target
}

}  // namespace
}  // namespace engine
