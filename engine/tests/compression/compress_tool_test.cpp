// The compression tool on real files: size mode, automatic volume mode, PNG, names, failures and errors,
// and the bridge function. Written files are read back with another decoder.
#include "compression/compress_tool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bridge/function_ids.h"
#include "bridge/records/image_tools.h"
#include "image/file_bytes.h"
#include "image/jpeg/jpeg_turbo_core.h"
#include "image/open_image.h"
#include "support/bridge_call.h"
#include "support/image_fixtures.h"
#include "support/jpeg_test_images.h"
#include "support/other_decoder.h"
#include "support/exiftool_tags.h"
#include "support/outside_command.h"
#include "support/outside_resolution.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using bridge::BatchCompressResult;
using testing::Bytes;

// A side of 0 sets no limit. With both sides 0 the target volume alone steers the compression.
constexpr uint32_t kNoSide = 0;
// A target of 0 sets no volume limit, and a result then counts as having met its target.
constexpr uint64_t kNoTarget = 0;

Bytes file_bytes(const fs::path& path) { return read_file_bytes(path.string()).value(); }

// Counts direct entries only, without descending into subfolders.
size_t entries_in(const fs::path& folder) {
  return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// Interleaved RGBA rows whose alpha varies, as PNG scanlines.
Bytes rgba_png(uint32_t width, uint32_t height) {
  // Four bytes a pixel. The casts wrap at 256, so in a 300 pixel wide image the red of column 299
  // is 43.
  std::vector<uint8_t> samples;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      samples.insert(samples.end(),
                     {static_cast<uint8_t>(x), static_cast<uint8_t>(y), 90, static_cast<uint8_t>((x + y) % 256)});
    }
  }
  return testing::png_file(width, height, 8, 6, testing::png_rows(samples, size_t{width} * 4));
}

// Inputs are written at the top of the temporary folder and outputs below "out", so an input's own
// name never counts as taken in an output folder.
class CompressToolTest : public ::testing::Test {
 protected:
  // A fresh empty output folder.
  fs::path out(const std::string& name) const {
    // The folder is empty only while the name is new within the test: create_directories leaves an
    // existing folder and its files alone. Case names serve as folder names, so they must differ
    // from each other and hold no slash.
    const fs::path folder = folder_.path() / "out" / name;
    fs::create_directories(folder);
    return folder;
  }
  // The noise depends only on the arguments, so the same call gives the same picture. Noise
  // compresses badly, which leaves the searches room to shrink the file.
  std::string jpeg(const std::string& name, uint32_t width, uint32_t height, int quality = 92) const {
    return folder_.write(name, testing::tj_encode(testing::noise_image(width, height, 7), kSubsamp420, quality));
  }

  // A successful result's invariants: the file is where it says, of the size it says, and readable.
  static testing::OtherDecoderView expect_written(const BatchCompressResult& r, const fs::path& expected_path) {
    EXPECT_TRUE(r.success) << r.message;
    EXPECT_EQ(r.output_path, std::optional<std::string>(expected_path.string()));
    EXPECT_EQ(r.output_bytes, fs::file_size(expected_path));
    // Decoding with a different decoder keeps a mistake shared by the engine's own encoder and
    // decoder from passing unnoticed.
    const auto view = testing::decode_with_other_decoder(expected_path.string());
    EXPECT_TRUE(view.has_value()) << expected_path << " does not decode";
    // An unreadable file gives back an empty view, so the caller's later checks fail normally
    // instead of dereferencing an empty optional.
    if (!view) return {};
    EXPECT_EQ(view->width, r.width);
    EXPECT_EQ(view->height, r.height);
    return *view;
  }

  testing::TempFolder folder_;
};

TEST_F(CompressToolTest, SizeModeScalesToTheMaxSideAndSamplesByQuality) {
  const std::string input = jpeg("photo.jpg", 400, 300);
  // The expected sampling uses the other decoder's numbers: 2 is 4:2:0 and 1 is 4:2:2. Qualities
  // 94 and 95 stand on either side of the switch. The height follows the width: 300 * 100 / 400 =
  // 75.
  const struct {
    const char* name;
    uint32_t max_side;
    uint8_t quality;
    uint32_t width, height;
    int sampling;
  } cases[] = {
      {"max side 100 at quality 90: 4:2:0", 100, 90, 100, 75, 2},
      {"quality 95: 4:2:2", 100, 95, 100, 75, 1},
      {"quality 94: 4:2:0", 100, 94, 100, 75, 2},
      {"a max side above the image keeps its size", 1000, 90, 400, 300, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = out(c.name);
    const auto r = compress_tool_image(input, folder.string(), c.max_side, kNoSide, c.quality, kNoTarget).value();
    const auto view = expect_written(r, folder / "photo.jpg");
    // With no target set there is nothing to miss, so the flag is true.
    EXPECT_TRUE(r.target_met);
    EXPECT_EQ(r.message, "");
    EXPECT_EQ(r.input_path, input);
    EXPECT_EQ(r.input_bytes, fs::file_size(input));
    EXPECT_EQ((std::pair{r.width, r.height}), (std::pair{c.width, c.height}));
    EXPECT_EQ(view.format, "JPEG");
    EXPECT_EQ(view.jpeg_sampling, c.sampling);
  }
}

TEST_F(CompressToolTest, ASourceThatAlreadyMeetsTheSettingIsNeverOutgrown) {
  // Noise saved at quality 50 grows when encoded again at 95; a PNG squeezed by another encoder grows too.
  const std::string small_jpeg = jpeg("small.jpg", 400, 300, 50);
  const std::string squeezed_png = (folder_.path() / "squeezed.png").string();
  // Needs ImageMagick and the scikit-image sample picture on the host. The redirection puts the
  // command's error text into the output that the assertion below prints.
  const auto made = testing::run_outside_command(
      "convert /usr/lib/python3/dist-packages/skimage/data/astronaut.png -define png:compression-level=9 "
      "-define png:compression-filter=5 " + testing::shell_quoted(squeezed_png) + " 2>&1");
  // Stops the test here, since the cases below would otherwise read a file that was never made.
  ASSERT_EQ(made.exit_code, 0) << made.output;
  const struct {
    const char* name;
    std::string input;
    uint32_t max_side;
    bool kept;  // the source's own bytes
  } cases[] = {
      {"JPEG at its own size", small_jpeg, 1000, true},
      {"JPEG shrunk to 100", small_jpeg, 100, false},
      {"PNG at its own size", squeezed_png, 1000, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = out(c.name);
    const auto r = compress_tool_image(c.input, folder.string(), c.max_side, kNoSide, 95, kNoTarget).value();
    ASSERT_TRUE(r.success) << r.message;
    EXPECT_LE(r.output_bytes, r.input_bytes);
    EXPECT_EQ(fs::file_size(r.output_path.value()), r.output_bytes);
    // When the source is kept the output is a byte for byte copy; when it is shrunk the bytes must
    // differ. Comparing the two bools checks both directions in one line.
    EXPECT_EQ(file_bytes(r.output_path.value()) == file_bytes(c.input), c.kept);
    EXPECT_EQ(r.message, c.kept ? "原图已符合设置且更小，已保留原图" : "");
  }
}

TEST_F(CompressToolTest, TheCamerasExifAndThePrintResolutionAreCarriedOver) {
  // A camera JPEG: EXIF with the camera and the shot, JFIF at 240 dpi, stored turned (orientation 6).
  const std::string camera = (folder_.path() / "camera.jpg").string();
  const auto made = testing::run_outside_command(
      "convert /usr/lib/python3/dist-packages/skimage/data/astronaut.png -units PixelsPerInch -density 240 "
      "-quality 98 " + testing::shell_quoted(camera) + " && exiftool -q -overwrite_original -Make=Canon "
      "'-Model=Canon EOS R5' '-DateTimeOriginal=2024:05:01 12:00:00' -Orientation#=6 " +
      testing::shell_quoted(camera) + " 2>&1");
  ASSERT_EQ(made.exit_code, 0) << made.output;
  // A quarter of the source's size, so the volume case has to encode again and cannot take the
  // plain copy, which would carry the tags over by itself.
  const uint64_t target = fs::file_size(camera) / 4;
  const struct {
    const char* name;
    uint32_t max_side;
    uint64_t target;
  } cases[] = {{"by size", 200, kNoTarget}, {"by volume", kNoSide, target}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = out(c.name);
    // One side of each case is 0: the first limits the side to 200 without a target, the second
    // gives a target without a side. Both ways of encoding must carry the tags.
    const auto r = compress_tool_image(camera, folder.string(), c.max_side, kNoSide, 90, c.target).value();
    ASSERT_TRUE(r.success) << r.message;
    EXPECT_TRUE(r.target_met) << r.output_bytes << " over " << c.target;
    const std::string output = r.output_path.value();
    const auto tags = testing::read_tags_with_exiftool(
        output, {"EXIF:Make", "EXIF:Model", "EXIF:DateTimeOriginal", "EXIF:Orientation", "JFIF:XResolution"});
    ASSERT_TRUE(tags) << tags.error();
    // The values equal the source's except for Orientation: 6 goes in and the normal value comes
    // out, so a viewer applies no turn of its own to the output.
    EXPECT_EQ(*tags, (std::map<std::string, std::string>{{"Make", "Canon"},
                                                         {"Model", "Canon EOS R5"},
                                                         {"DateTimeOriginal", "2024:05:01 12:00:00"},
                                                         {"Orientation", "Horizontal (normal)"},
                                                         {"XResolution", "240"}}));
    // Two outside readers must agree on the resolution, both on the number and on the unit.
    EXPECT_EQ(testing::resolution_seen_outside(output), "identify 240.00 240.00 PixelsPerInch, Pillow 240.00 240.00");
  }

  // A scan as PNG at 300 dpi, shrunk: its pHYs states the same (per metre, as PNG does).
  const std::string scan = (folder_.path() / "scan.png").string();
  const auto scanned = testing::run_outside_command(
      "convert /usr/lib/python3/dist-packages/skimage/data/astronaut.png -units PixelsPerInch -density 300 " +
      testing::shell_quoted(scan) + " 2>&1");
  ASSERT_EQ(scanned.exit_code, 0) << scanned.output;
  const auto png = compress_tool_image(scan, out("png").string(), 200, kNoSide, 90, kNoTarget).value();
  ASSERT_TRUE(png.success) << png.message;
  // PNG stores whole pixels per metre: 300 / 0.0254 is 11811.02, stored as 11811. Read back that
  // is 118.11 per centimetre, or 300.00 per inch after rounding.
  EXPECT_EQ(testing::resolution_seen_outside(png.output_path.value()),
            "identify 118.11 118.11 PixelsPerCentimeter, Pillow 300.00 300.00");
}

TEST_F(CompressToolTest, QualityOutsideOneToHundredIsClamped) {
  const std::string input = jpeg("photo.jpg", 160, 120);
  const fs::path folder = out("quality");
  // The calls share one folder, so later files get suffixed names and the path must come from the
  // result. The side of 100 is below the input's 160: at the input's own size a high quality could
  // return the kept source, and different qualities would then give equal bytes.
  const auto written_at = [&](uint8_t quality) {
    const auto r = compress_tool_image(input, folder.string(), 100, kNoSide, quality, kNoTarget).value();
    return file_bytes(r.output_path.value());
  };
  EXPECT_EQ(written_at(0), written_at(1));
  // Neighbouring qualities must differ; otherwise the equality above could merely mean that the
  // quality has no effect. The last check does the same at the upper end.
  EXPECT_NE(written_at(1), written_at(2));
  EXPECT_EQ(written_at(200), written_at(100));
  EXPECT_NE(written_at(100), written_at(99));
}

TEST_F(CompressToolTest, NamesTakeTheFirstFreeSuffixAndTheJpgExtension) {
  // Only the last extension is replaced, and the search for a free name comes after that. So
  // "a.b.jpeg" first becomes "a.b.jpg", finds that name taken, and ends as "a.b_1.jpg".
  const struct {
    const char* name;
    std::string input_name;
    std::vector<std::string> present;
    std::string written;
  } cases[] = {
      {"free name", "photo.jpg", {}, "photo.jpg"},
      {"photo and photo_1 taken", "photo.jpg", {"photo.jpg", "photo_1.jpg"}, "photo_2.jpg"},
      {"upper-case JPEG becomes jpg", "IMG.JPEG", {}, "IMG.jpg"},
      {"jpeg becomes jpg", "a.b.jpeg", {"a.b.jpg"}, "a.b_1.jpg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = out(c.name);
    // Three arbitrary bytes are enough, because these files only have to occupy their names.
    for (const auto& name : c.present) testing::write_bytes((folder / name).string(), {1, 2, 3});
    const std::string input = jpeg(c.input_name, 64, 48);
    const auto r = compress_tool_image(input, folder.string(), 32, kNoSide, 80, kNoTarget).value();
    // Also shows that the files already present were passed over: the result must name the
    // expected path and decode from there, which the three placeholder bytes could not.
    expect_written(r, folder / c.written);
  }
}

TEST_F(CompressToolTest, AutomaticModeCopiesWhenTheTargetIsNotBelowTheInput) {
  const std::string input = jpeg("photo.jpg", 200, 150);
  const uint64_t size = fs::file_size(input);
  // Covers the boundary: a target equal to the input's size already counts as reached, just like
  // one a byte larger.
  for (const uint64_t target : {size, size + 1}) {
    const fs::path folder = out("copy" + std::to_string(target));
    const auto r = compress_tool_image(input, folder.string(), kNoSide, kNoSide, 90, target).value();
    expect_written(r, folder / "photo.jpg");
    EXPECT_TRUE(r.target_met);
    EXPECT_EQ(r.message, "目标体积不小于原图，已跳过压缩");
    EXPECT_EQ(r.output_bytes, size);
    // The size in pixels is reported even though nothing was encoded again.
    EXPECT_EQ((std::pair{r.width, r.height}), (std::pair{200u, 150u}));
    // The copy is exact, so the quality of 90 passed above has no effect on it.
    EXPECT_EQ(file_bytes(folder / "photo.jpg"), file_bytes(input));
  }
}

TEST_F(CompressToolTest, AutomaticModeComesUnderTheTargetOrAsCloseAsItCan) {
  const std::string input = jpeg("photo.jpg", 640, 480, 98);
  const uint64_t size = fs::file_size(input);
  // The targets are derived from the input's real size, so they stay in proportion if the
  // encoder's output changes. The last one is out of reach and shows what a failed search leaves
  // behind.
  const struct {
    const char* name;
    uint64_t target;
    bool met;
  } cases[] = {
      {"a third of the input", size / 3, true},
      {"a tenth of the input", size / 10, true},
      {"a target no JPEG reaches", 300, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = out(c.name);
    const auto r = compress_tool_image(input, folder.string(), kNoSide, kNoSide, 90, c.target).value();
    // A missed target is still a success: the closest attempt is written and the message stays
    // empty. Only target_met tells the two outcomes apart.
    const auto view = expect_written(r, folder / "photo.jpg");
    EXPECT_EQ(r.target_met, c.met);
    // Ties the flag to the bytes in both directions: it may be true only at or below the target,
    // and false only above it.
    EXPECT_EQ(r.output_bytes <= c.target, c.met);
    EXPECT_EQ(r.message, "");
    EXPECT_EQ(view.format, "JPEG");
    EXPECT_LE(r.width, 640u);
    // The search may shrink the picture, but the longer side must not fall below 96, even for a
    // target it cannot reach.
    EXPECT_GE(std::max(r.width, r.height), 96u);
  }
}

TEST_F(CompressToolTest, SizeModeWithATargetShrinksUntilItFits) {
  const std::string input = jpeg("photo.jpg", 200, 150, 98);
  const fs::path plain = out("plain");
  // Measures what quality 90 gives at full side. A third of that is a target the first attempt is
  // sure to exceed.
  const auto full = compress_tool_image(input, plain.string(), 200, kNoSide, 90, kNoTarget).value();
  const uint64_t target = full.output_bytes / 3;
  const fs::path folder = out("target");
  const auto r = compress_tool_image(input, folder.string(), 200, kNoSide, 90, target).value();
  expect_written(r, folder / "photo.jpg");
  EXPECT_TRUE(r.target_met);
  EXPECT_LE(r.output_bytes, target);
  // The side limit equals the input's width, so a narrower result can only come from the target.
  EXPECT_LT(r.width, 200u);
}

TEST_F(CompressToolTest, PngKeepsItsLayoutUnlessResizedThenDropsAlpha) {
  const std::string input = folder_.write("alpha.png", rgba_png(300, 200));
  const fs::path larger = out("larger");
  // The height is 200 * 100 / 300 = 66.67, rounded to 67. The quality of 1 must not turn the
  // output into another format.
  const auto resized = compress_tool_image(input, larger.string(), 100, kNoSide, 1, kNoTarget).value();
  const auto view = expect_written(resized, larger / "alpha.png");
  EXPECT_EQ(view.format, "PNG");
  EXPECT_EQ(view.mode, "RGB");
  EXPECT_EQ((std::pair{resized.width, resized.height}), (std::pair{100u, 67u}));

  const fs::path same = out("same");
  // A limit of 1000 lies above both sides, so nothing is resized and the samples keep their
  // layout.
  const auto kept = compress_tool_image(input, same.string(), 1000, kNoSide, 90, kNoTarget).value();
  expect_written(kept, same / "alpha.png");
  EXPECT_EQ((std::pair{kept.width, kept.height}), (std::pair{300u, 200u}));
  // Lossless: the pixels are those the decoder gave.
  EXPECT_EQ(open_image(kept.output_path.value())->u8(), open_image(input)->u8());
}

TEST_F(CompressToolTest, PngShrinksEightPercentAStepTowardsTheTarget) {
  const std::string input = folder_.write("noise.png", testing::encode_png(testing::noise_image(200, 150, 3)));
  const uint64_t size = fs::file_size(input);
  const fs::path third = out("third");
  // Neither side is limited, so the target alone drives the steps.
  const auto r = compress_tool_image(input, third.string(), kNoSide, kNoSide, 90, size / 3).value();
  expect_written(r, third / "noise.png");
  EXPECT_TRUE(r.target_met);
  EXPECT_LE(r.output_bytes, size / 3);

  // A target no PNG reaches: the steps stop at the first side of 32 or less
  // (200, 184, 169, 155, 143, 132, 121, 111, 102, 94, 86, 79, 73, 67, 62, 57, 52, 48, 44, 40, 37, 34, 31).
  const fs::path tiny = out("tiny");
  // Each step takes 92 percent of the last side and rounds to the nearest pixel: 155 * 0.92 =
  // 142.6 gives 143. At 34 the side is still above 32, so one more step follows: 31.28 gives 31.
  const auto smallest = compress_tool_image(input, tiny.string(), kNoSide, kNoSide, 90, 1).value();
  expect_written(smallest, tiny / "noise.png");
  // The smallest attempt is written and reported as a success, although it misses the target.
  EXPECT_FALSE(smallest.target_met);
  EXPECT_EQ(smallest.width, 31u);
}

TEST_F(CompressToolTest, UnreadableInputsAreFailedResults) {
  // The bitmap is well formed and refused for its extension alone, while the broken JPEG passes
  // the extension check and fails in the decoder.
  const struct {
    const char* name;
    std::string path;
    std::optional<std::string> message;  // none: the decoder's text, not empty
  } cases[] = {
      {"unsupported extension", folder_.write("photo.bmp", testing::bmp24(testing::numbered_rgb8(4, 4))),
       "仅支持 JPG / PNG"},
      {"no extension", folder_.write("photo", std::vector<uint8_t>{1}), "仅支持 JPG / PNG"},
      {"not a JPEG", folder_.write("broken.jpg", std::vector<uint8_t>{'n', 'o', 't', ' ', 'j', 'p', 'g'}),
       std::nullopt},
      {"missing file", (folder_.path() / "missing.png").string(), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = out(c.name);
    // The call itself must succeed: a bad input is reported inside the result, so value() is valid
    // here, unlike with a missing output folder.
    const auto r = compress_tool_image(c.path, folder.string(), 100, kNoSide, 90, 1000).value();
    EXPECT_FALSE(r.success);
    EXPECT_FALSE(r.target_met);
    EXPECT_EQ(r.input_path, c.path);
    EXPECT_EQ(r.output_path, std::nullopt);
    // Without an expected message this compares the text with itself and passes; the next check
    // then requires that some text is there.
    EXPECT_EQ(r.message, c.message.value_or(r.message));
    EXPECT_FALSE(r.message.empty());
    // The input's size is reported even when it cannot be decoded, and is 0 when there is no file.
    EXPECT_EQ(r.input_bytes, fs::exists(c.path) ? fs::file_size(c.path) : 0u);
    EXPECT_EQ((std::tuple{r.output_bytes, r.width, r.height}), (std::tuple{0u, 0u, 0u}));
    // A failed input must leave no partial or empty output behind.
    EXPECT_EQ(entries_in(folder), 0u);
  }
}

TEST_F(CompressToolTest, AMissingOutputFolderIsAnErrorOfTheCall) {
  const std::string input = jpeg("photo.jpg", 64, 48);
  const std::string missing = (folder_.path() / "no" / "such").string();
  // The side limit of 32 forces an encode, so the failure comes from writing the new file.
  const auto encoded = compress_tool_image(input, missing, 32, kNoSide, 90, kNoTarget);
  ASSERT_FALSE(encoded.has_value());
  EXPECT_TRUE(encoded.error().text().starts_with("无法写入文件 " + missing)) << encoded.error().text();
  // A 64 by 48 JPEG is far below a million bytes, so this call takes the copy route and fails with
  // that route's own text.
  const auto copied = compress_tool_image(input, missing, kNoSide, kNoSide, 90, 1'000'000);
  ASSERT_FALSE(copied.has_value());
  EXPECT_TRUE(copied.error().text().starts_with("复制文件失败 ")) << copied.error().text();
}

TEST_F(CompressToolTest, BridgeFunctionTakesItsArgumentsInWireOrder) {
  testing::RecordingPort::instance().install();
  const std::string input = jpeg("photo.jpg", 400, 300);
  const fs::path folder = out("bridge");
  // The numbers are typed explicitly because a bare 0 would be passed as an int. The 100 stands in
  // the place of the first side; in a wrong order the 100 by 75 result would not appear. The
  // quality of 0 is accepted, being raised to 1.
  const Bytes reply = testing::call(bridge::FunctionId::compress_tool_image, input, folder.string(), uint32_t{100},
                                    uint32_t{0}, uint8_t{0}, uint64_t{0});
  const auto r = testing::result_of<BatchCompressResult>(reply);
  expect_written(r, folder / "photo.jpg");
  EXPECT_EQ((std::pair{r.width, r.height}), (std::pair{100u, 75u}));

  const Bytes failed = testing::call(bridge::FunctionId::compress_tool_image, input, (folder / "missing").string(),
                                     uint32_t{100}, uint32_t{0}, uint8_t{90}, uint64_t{0});
  // An error of the call sets the status byte to 1, where a result, even a failed one, comes back
  // under 0.
  EXPECT_EQ(failed.at(0), 1) << testing::text_of(failed);
}

}  // namespace
}  // namespace engine
