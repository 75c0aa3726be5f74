/*
 * Pins how image bytes are loaded and how a format is chosen from content and name. A payload read
 * loads the file, looks for the JPEG start marker FF D8 and drops what precedes it; the variant
 * for RAW files looks at the name before it reads. The tables put values on both sides of each
 * limit, so a change to a search range or a name rule fails a named row. Failures come back in the
 * result, and their text is part of what is checked.
 */
#include "image/file_bytes.h"

#include <gtest/gtest.h>

#include "image/raw/raw_extensions.h"
#include "image/sniff_format.h"
#include "support/image_fixtures.h"

namespace engine {
namespace {

using testing::Bytes;
using testing::TempFolder;

TEST(ReadFileBytes, ReadsWholeFileAndNamesPathWhenItCannotOpen) {
  TempFolder dir;
  Bytes content(200000);
  // Since 7 is odd, the pattern runs through all 256 byte values before it repeats, so misplaced
  // bytes show unless they moved by a multiple of 256.
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<uint8_t>(i * 7);
  const std::string path = dir.write("data.bin", content);
  EXPECT_EQ(read_file_bytes(path).value(), content);

  const std::string missing = (dir.path() / "missing.jpg").string();
  auto error = read_file_bytes(missing);
  ASSERT_FALSE(error);
  EXPECT_EQ(error.error().message, "无法打开文件 " + missing + ": No such file or directory");
}

TEST(ReadFileBytes, FolderOpensButItsReadFailsWithSystemTextAlone) {
  TempFolder dir;
  // On Linux a folder can be opened for reading and only the read itself fails, so this message
  // comes from the later step and carries no path.
  auto error = read_file_bytes(dir.path().string());
  ASSERT_FALSE(error);
  EXPECT_EQ(error.error().message, "Is a directory");
}

// Fills with 0x11 so that the only FF D8 pair is the one asked for. A marker needs marker + 1 <
// size, because both bytes are written without a check.
Bytes filler_with_marker_at(size_t size, std::optional<size_t> marker) {
  Bytes bytes(size, 0x11);
  if (marker) {
    bytes[*marker] = 0xFF;
    bytes[*marker + 1] = 0xD8;
  }
  return bytes;
}

TEST(FindJpegStart, TableOfMarkerPositions) {
  struct Case {
    const char* name;
    Bytes bytes;
    std::optional<size_t> expected;
  };
  // Past the start, a marker at p counts only if p + 2 is still inside the searched bytes, which
  // end at 65536 or at the end of the file. So 65533 is found, as 65535 is inside, and 65534 is
  // not. At position 0 the two bytes are enough. A full eight-byte PNG signature rules out a
  // match, while a partial one does not.
  const Case cases[] = {
      {"empty", {}, std::nullopt},
      {"one byte", {0xFF}, std::nullopt},
      {"at start", {0xFF, 0xD8}, 0},
      {"after a header", {0x00, 0x01, 0xFF, 0xD8, 0xFF}, 2},
      {"D8 in the last byte", {0x00, 0x01, 0xFF, 0xD8}, std::nullopt},
      {"first of two", {0x00, 0xFF, 0xD8, 0x00, 0xFF, 0xD8, 0x00}, 1},
      {"FF without D8", {0x00, 0xFF, 0xD9, 0x00}, std::nullopt},
      {"at 65533 in a long file", filler_with_marker_at(70000, 65533), 65533},
      {"at 65534 in a long file", filler_with_marker_at(70000, 65534), std::nullopt},
      {"at 65532 in a long file", filler_with_marker_at(70000, 65532), 65532},
      {"none in a long file", filler_with_marker_at(70000, std::nullopt), std::nullopt},
      {"inside a png", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0xFF, 0xD8, 0xFF}, std::nullopt},
      {"after a short png-like header", {0x89, 'P', 'N', 'G', 0x00, 0xFF, 0xD8, 0xFF}, 5},
  };
  for (const Case& c : cases) EXPECT_EQ(find_jpeg_start(c.bytes), c.expected) << c.name;
}

TEST(ReadJpegPayload, CutsFromTheMarkerOrNamesThePath) {
  TempFolder dir;
  const Bytes bytes{0x00, 0x01, 0x02, 0xFF, 0xD8, 0xFF, 0xE0, 0x42};
  const std::string path = dir.write("photo.jpg", bytes);
  // The marker sits at index 3, so the three leading bytes go and five remain, beginning with FF
  // D8.
  EXPECT_EQ(read_jpeg_payload(path).value(), Bytes(bytes.begin() + 3, bytes.end()));

  // This marker lies one position beyond the search limit, so the file counts as having none.
  const std::string late = dir.write("late.jpg", filler_with_marker_at(70000, 65534));
  auto error = read_jpeg_payload(late);
  ASSERT_FALSE(error);
  EXPECT_EQ(error.error().message, "非 JPEG 魔数 " + late);
}

TEST(ReadJpegPayload, UnlessRawSkipsRawNamesAndFilesWithoutMarker) {
  TempFolder dir;
  const Bytes jpeg{0xFF, 0xD8, 0xFF, 0xD9};
  // Three outcomes must stay distinct: the bytes, an empty optional for a file that is not to be
  // read as JPEG, and an error. The CR2 file holds the very same JPEG bytes, so its name alone
  // decides.
  EXPECT_EQ(read_jpeg_payload_unless_raw(dir.write("a.jpg", jpeg)).value(), std::optional<Bytes>(jpeg));
  EXPECT_EQ(read_jpeg_payload_unless_raw(dir.write("a.CR2", jpeg)).value(), std::nullopt);
  EXPECT_EQ(read_jpeg_payload_unless_raw(dir.write("b.png", Bytes{1, 2, 3})).value(), std::nullopt);
  // A RAW name is answered without touching the file, so a missing one is no error.
  EXPECT_EQ(read_jpeg_payload_unless_raw((dir.path() / "gone.nef").string()).value(), std::nullopt);
  auto error = read_jpeg_payload_unless_raw((dir.path() / "gone.jpg").string());
  ASSERT_FALSE(error);
  EXPECT_TRUE(error.error().message.starts_with("无法打开文件 "));
}

TEST(PathExtension, TableOfNames) {
  struct Case {
    std::string_view path;
    std::optional<std::string_view> extension;
  };
  // The extension follows the last dot of the last path component, and trailing slashes are
  // ignored. A leading dot starts a name, not an extension, so ".jpg" has none, while "a." has an
  // empty one, which is a different answer. Bytes that are not valid UTF-8 also give none.
  const Case cases[] = {
      {"a.jpg", "jpg"},        {"/x/y/B.JPEG", "JPEG"}, {".jpg", std::nullopt},     {"a.", ""},
      {"a", std::nullopt},     {"..", std::nullopt},    {"/x/..", std::nullopt},    {"/", std::nullopt},
      {"", std::nullopt},      {"dir.d/file", std::nullopt}, {"photo.jpg/", "jpg"}, {"a.tar.gz", "gz"},
      {"a.\xff\xfe", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(path_extension(c.path), c.extension) << c.path;
}

TEST(ExtensionTests, JpegAndRawNames) {
  EXPECT_TRUE(has_jpeg_extension("A.JPG"));
  EXPECT_TRUE(has_jpeg_extension("/p/b.Jpeg"));
  EXPECT_FALSE(has_jpeg_extension(".jpg"));
  EXPECT_FALSE(has_jpeg_extension("c.jpe"));
  EXPECT_TRUE(is_raw_extension("IMG_1.CR3"));
  EXPECT_TRUE(is_raw_extension("x.raw"));
  EXPECT_FALSE(is_raw_extension("x.tif"));
  EXPECT_FALSE(is_raw_extension(".dng"));
  // The exact count makes adding or dropping a RAW extension a deliberate change here too.
  ASSERT_EQ(camera_raw_extensions().size(), 40u);
  for (std::string_view extension : camera_raw_extensions()) {
    // The "p" is needed because a name that begins with its only dot has no extension, as ".dng"
    // shows above.
    std::string upper = "p." + std::string(extension);
    // The cast to unsigned char matters because std::toupper is undefined for negative values
    // other than EOF.
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_TRUE(is_raw_extension(upper)) << upper;
  }
}

TEST(SniffImageFormat, SignaturesFirstThenExtension) {
  struct Case {
    const char* name;
    std::string path;
    Bytes bytes;
    std::optional<ImageFormat> expected;
  };
  // The marker at 200 shows that sniffing searches beyond the first bytes for a JPEG; the 0x20
  // filler matches no other signature.
  Bytes late_jpeg(300, 0x20);
  late_jpeg[200] = 0xFF;
  late_jpeg[201] = 0xD8;
  // Rows named x.bin get no help from the extension, so their bytes alone decide. A RIFF header
  // also needs WEBP at offset 8, and a GIF header cut to four bytes is not enough.
  const Case cases[] = {
      {"png", "x.bin", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, ImageFormat::Png},
      {"png signature beats extension", "x.gif", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, ImageFormat::Png},
      {"jpeg at start", "x.bin", {0xFF, 0xD8}, ImageFormat::Jpeg},
      {"jpeg after a short header", "x.bin", late_jpeg, ImageFormat::Jpeg},
      {"gif87", "x.bin", {'G', 'I', 'F', '8', '7', 'a'}, ImageFormat::Gif},
      {"gif89", "x.bin", {'G', 'I', 'F', '8', '9', 'a'}, ImageFormat::Gif},
      {"bmp", "x.bin", {'B', 'M', 0, 0}, ImageFormat::Bmp},
      {"tiff little", "x.bin", {0x49, 0x49, 0x2A, 0x00}, ImageFormat::Tiff},
      {"tiff big", "x.bin", {0x4D, 0x4D, 0x00, 0x2A}, ImageFormat::Tiff},
      {"webp", "x.bin", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'}, ImageFormat::Webp},
      {"riff without webp", "x.bin", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '}, std::nullopt},
      {"extension", "x.TIFF", {1, 2, 3}, ImageFormat::Tiff},
      {"avif extension", "x.avif", {1, 2, 3}, ImageFormat::Avif},
      {"exr extension", "x.exr", {1, 2, 3}, ImageFormat::OpenExr},
      {"unknown", "x.txt", {'h', 'e', 'l', 'l', 'o'}, std::nullopt},
      {"short gif header", "x.bin", {'G', 'I', 'F', '8'}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(sniff_image_format(c.path, c.bytes), c.expected) << c.name;
}

}  // namespace
}  // namespace engine
