// The restoration jobs on generated photos with the contract models: sizes, output files and their formats,
// EXIF, quality and fidelity limits, the model's lifecycle and a full disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <fmt/format.h>

#include "face_restoration/face_restoration_fixture.h"
#include "face_restoration/restoration.h"
#include "face_restoration/restoration_output.h"
#include "face_restoration/restore_faces.h"
#include "image/jpeg/jpeg_encode.h"
#include "image/open_image.h"
#include "models/registry/loaded_models.h"
#include "support/exif_fixtures.h"
#include "support/file_size_limit.h"
#include "support/log_capture.h"
#include "support/other_decoder.h"

namespace engine::testing {
namespace {

namespace fs = std::filesystem;

// The file's raw bytes, read in binary mode so that no line ending is translated. A file that
// cannot be opened gives an empty vector.
std::vector<uint8_t> bytes_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class RestorationJobsTest : public FaceRestorationModelsTest {
 protected:
  void SetUp() override {
    FaceRestorationModelsTest::SetUp();
    load_restoration();
    load_detector();
  }

  // The disc's radius follows the shorter side, for instance 600 / 14, about 43 pixels, on an
  // 800x600 photo, so the face keeps its share of the picture at different sizes.
  std::string face_photo(const std::string& name, uint32_t width, uint32_t height) {
    return write_photo(name, red_face_photo(width, height, {{width / 2.0f, height / 2.0f, std::min(width, height) / 14.0f}}));
  }

  // A JPEG of a face photo carrying an EXIF block with the camera maker.
  std::string photo_with_exif() {
    // The photo is encoded first and the EXIF block is then put into the finished JPEG, so the job
    // reads its metadata from a real file.
    const auto jpeg = encode_jpeg_turbo(red_face_photo(800, 600, {{400, 300, 40}}), 0, 95.0f);
    TiffDirectories directories;
    directories.ifd0 = {le_ascii(0x010F, "VexiloCam")};
    const Bytes block = little_endian_exif(directories);
    const Bytes with_exif = jpeg_with_exif(*jpeg, block);
    const std::string path = (folder.path() / "with_exif.jpg").string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(with_exif.data()),
                                                static_cast<std::streamsize>(with_exif.size()));
    return path;
  }

  std::string out(const std::string& name) const { return (folder.path() / name).string(); }

  std::expected<std::string, EngineError> restore(const std::string& input, const std::string& output,
                                                  uint32_t quality = 98, float fidelity = 0.5f) {
    return restore_face_image(input, output, false, false, quality, fidelity);
  }
};

// A shorter side below 512 is enlarged to 512 and the other side follows: 300x400 is scaled by 512
// / 300, and 400 becomes 682.7, rounded to 683. For 600x400 the factor is 1.28, which gives
// 768x512. A photo already large enough keeps its size.
TEST_F(RestorationJobsTest, PhotosAreWrittenAtTheirWorkingSize) {
  struct Case {
    uint32_t width, height, out_width, out_height;
  };
  for (const Case& c : {Case{300, 400, 512, 683}, Case{600, 400, 768, 512}, Case{4000, 3000, 4000, 3000}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const std::string input = face_photo("in.png", c.width, c.height);
    LogCapture log;
    // Comparing the result with a string holds only if the job succeeded with that very text, so
    // an error fails here too.
    ASSERT_EQ(restore(input, out("sized.png")), "Face restoration completed");
    const std::string size = fmt::format("{}x{}", c.out_width, c.out_height);
    const auto process = log.lines_containing("[fr_perf] ===== 汇总 process " + size + " total=");
    ASSERT_EQ(process.size(), 1u);
    EXPECT_TRUE(process[0].find("ms | prep=") != std::string::npos) << process[0];
    EXPECT_TRUE(process[0].find("ms blend_cpu=") != std::string::npos) << process[0];
    EXPECT_TRUE(process[0].ends_with("ms =====")) << process[0];
    // The job writes two summaries. This one is told apart from the process summary by the input
    // path in front of the size.
    const auto job = log.lines_containing("[fr_perf] ===== 汇总 " + input + " " + size + " total=");
    ASSERT_EQ(job.size(), 1u);
    EXPECT_TRUE(job[0].find("ms | decode=") != std::string::npos && job[0].find("ms faces=") != std::string::npos)
        << job[0];
    EXPECT_EQ(log.lines_containing("人脸修复完成: " + input + " -> " + out("sized.png")).size(), 1u);
    // A decoder other than the engine's own reads the file, so a mistake shared by the engine's
    // writer and reader cannot hide.
    const auto seen = decode_with_other_decoder(out("sized.png"));
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->width, c.out_width);
    EXPECT_EQ(seen->height, c.out_height);
  }
}

// The extension is matched without regard to case, and a name without one gives a JPEG. The camera
// maker from the input has to survive in the JPEG files, while the PNG is written without an EXIF
// block.
TEST_F(RestorationJobsTest, TheFilesFormatFollowsItsName) {
  const std::string input = photo_with_exif();
  struct Case {
    std::string name, format;
    bool exif;
  };
  for (const Case& c : {Case{"a.PNG", "PNG", false}, Case{"b", "JPEG", true}, Case{"c.jpeg", "JPEG", true},
                        Case{"d.JpG", "JPEG", true}}) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(restore(input, out(c.name)), "Face restoration completed");
    const auto seen = decode_with_other_decoder(out(c.name));
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->format, c.format);
    const auto block = exif_block_of(bytes_of(out(c.name)));
    EXPECT_EQ(block.has_value(), c.exif);
    if (block) {
      EXPECT_EQ(exif_values(*block)["Exif.Image.Make"], "VexiloCam");
    }
  }
}

TEST_F(RestorationJobsTest, AnotherExtensionFailsBeforeThePhotoIsRead) {
  // The message shows the extension in lower case, and only the part after the last dot counts, so
  // g.jpg.bak is refused as bak.
  for (const auto& [name, extension] : {std::pair<std::string, std::string>{"e.webp", "webp"}, {"f.TIFF", "tiff"},
                                         {"g.jpg.bak", "bak"}}) {
    SCOPED_TRACE(name);
    // The input file is never created. An error about the output format, and not about a missing
    // photo, proves that the name is checked first.
    const auto result = restore(out("missing_input.png"), out(name));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().text(), "不支持的输出格式 ." + extension + "：请使用 .png、.jpg 或 .jpeg");
    EXPECT_FALSE(fs::exists(out(name)));
  }
}

// Out-of-range settings are moved to the nearest limit and not refused: quality 0 becomes 1 and
// 250 becomes 100, fidelity -0.3 becomes 0 and 1.7 becomes 1.
TEST_F(RestorationJobsTest, QualityAndFidelityAreKeptInRange) {
  EXPECT_EQ(restored_jpeg_quality(0), 1.0f);
  EXPECT_EQ(restored_jpeg_quality(98), 98.0f);
  EXPECT_EQ(restored_jpeg_quality(250), 100.0f);
  const std::string input = face_photo("in.png", 800, 600);
  struct Case {
    uint32_t quality;
    float fidelity, effective_quality, effective_fidelity;
  };
  for (const Case& c : {Case{0, -0.3f, 1, 0}, Case{250, 1.7f, 100, 1}}) {
    SCOPED_TRACE(c.quality);
    LogCapture log;
    ASSERT_TRUE(restore(input, out("clamped.jpg"), c.quality, c.fidelity));
    EXPECT_TRUE(contains(log, fmt::format("fidelity={} (106对齐)", c.effective_fidelity)));
    // The same pixels written losslessly at the clamped fidelity, encoded at the clamped quality.
    ASSERT_TRUE(restore(input, out("reference.png"), 98, c.effective_fidelity));
    auto reference = open_image(out("reference.png"));
    ASSERT_TRUE(reference);
    // PNG keeps the restored pixels exactly, so encoding them again must give the same bytes as
    // the job's own JPEG. A different quality or fidelity inside the job would break the match.
    EXPECT_EQ(bytes_of(out("clamped.jpg")), *encode_jpeg_turbo(to_rgb8(std::move(*reference)), 0, c.effective_quality));
  }
}

TEST_F(RestorationJobsTest, AFullDiskLeavesTheTargetAsItWasAndNoTemporaryFile) {
  const std::string input = face_photo("in.png", 800, 600);
  const std::string target = out("kept.jpg");
  // The target holds plain text, so any replacement or truncation by the failed job is easy to
  // tell.
  std::ofstream(target) << "the earlier photo";
  std::expected<std::string, EngineError> result;
  {
    // The limit of 4096 bytes is too small for the restored JPEG and makes its write fail partway.
    // It is set after the input is written and ends with this block, before the checks below.
    FileSizeLimit limit(4096);
    result = restore(input, target);
  }
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().text().starts_with("无法写入文件 " + target + ": ")) << result.error().text();
  std::ifstream kept(target);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "the earlier photo");
  // The output is first written under a temporary name, which must be removed when the write
  // fails.
  for (const auto& entry : fs::directory_iterator(folder.path()))
    EXPECT_FALSE(entry.path().string().ends_with(".part")) << entry.path();
}

// The preview starts with the width and the height as four little-endian bytes each, followed by
// four bytes per pixel. A width of 1000 is stored as 232, 3, 0, 0, since 3 * 256 + 232 = 1000. A
// longest side of 1000 turns 1600x1200 into 1000x750, while 0 and no value both mean no limit.
TEST_F(RestorationJobsTest, APreviewIsTheRestoredPhotoAsRgbaRows) {
  const std::string input = face_photo("in.png", 1600, 1200);
  struct Case {
    std::optional<uint32_t> max_side;
    uint32_t width, height;
  };
  for (const Case& c : {Case{1000, 1000, 750}, Case{0, 1600, 1200}, Case{std::nullopt, 1600, 1200}}) {
    SCOPED_TRACE(c.width);
    const auto preview = restore_face_preview(input, true, false, 0.5f, c.max_side);
    ASSERT_TRUE(preview) << preview.error().text();
    ASSERT_EQ(preview->size(), 8u + size_t(c.width) * c.height * 4);
    EXPECT_EQ(std::vector<uint8_t>(preview->begin(), preview->begin() + 8),
              (std::vector<uint8_t>{uint8_t(c.width), uint8_t(c.width >> 8), 0, 0, uint8_t(c.height),
                                    uint8_t(c.height >> 8), 0, 0}));
    // Starts at the first pixel's alpha byte and moves by whole pixels, so it stays on alpha while
    // sampling one pixel in 997.
    for (size_t i = 8 + 3; i < preview->size(); i += 4 * 997) EXPECT_EQ((*preview)[i], 255);
  }
}

// The red value of the preview's pixel (x, y) and of the photo's.
uint8_t preview_red(const std::vector<uint8_t>& preview, uint32_t width, uint32_t x, uint32_t y) {
  return preview[8 + (size_t(y) * width + x) * 4];
}

// The photo's centre is (600, 400). The middle face is about 28 pixels from it and the outer two
// 350, so only the middle one may change. The photo is large enough to keep its size, so the same
// coordinates work in the photo and the preview.
TEST_F(RestorationJobsTest, WithCentreFaceOnlyTheOtherFacesStayAsTheyWere) {
  const Rgb8Image photo = red_face_photo(1200, 800, {{250, 400, 12}, {620, 420, 12}, {950, 400, 12}});
  const std::string input = write_photo("three.png", photo);
  const auto preview = restore_face_preview(input, true, false, 1.0f, std::nullopt);
  ASSERT_TRUE(preview) << preview.error().text();
  auto red = [&](uint32_t x, uint32_t y) { return photo.pixels[(size_t(y) * photo.width + x) * 3]; };
  // The outer faces are compared exactly, as the pasted region must not reach them.
  EXPECT_EQ(preview_red(*preview, 1200, 250, 400), red(250, 400));
  EXPECT_EQ(preview_red(*preview, 1200, 950, 400), red(950, 400));
  EXPECT_LT(preview_red(*preview, 1200, 620, 420), 60);  // weight 1: the negative
}

TEST_F(RestorationJobsTest, AGreyPhotoTakesTheGreyPathForEveryFace) {
  // White discs on grey: bright in the red channel, so the detector sees them, and R = G = B everywhere.
  Rgb8Image photo = red_face_photo(1200, 800, {{300, 400, 12}, {900, 400, 12}});
  for (size_t i = 0; i < photo.pixels.size(); i += 3) photo.pixels[i + 1] = photo.pixels[i + 2] = photo.pixels[i];
  const std::string input = write_photo("grey.png", photo);
  LogCapture log;
  const auto preview = restore_face_preview(input, false, false, 1.0f, std::nullopt);
  ASSERT_TRUE(preview) << preview.error().text();
  // Greyness is decided once for the whole photo, while the adain lines below come once per face.
  EXPECT_EQ(log.lines_containing("[fr_perf] 灰度输入检测 ").size(), 1u);
  EXPECT_EQ(log.lines_containing("ms -> true").size(), 1u);
  EXPECT_EQ(log.lines_containing("adain=").size(), 2u);  // the per-face summary of both faces
  // Even a difference of one level between channels fails, over the whole picture, so neither the
  // restoration nor the blend may bring colour into a grey photo.
  for (size_t i = 8; i < preview->size(); i += 4) {
    ASSERT_EQ((*preview)[i], (*preview)[i + 1]) << (i - 8) / 4;
    ASSERT_EQ((*preview)[i + 1], (*preview)[i + 2]) << (i - 8) / 4;
  }
}

// Three separate refusals: a photo without a disc yields no face, then a missing detector is named
// while the restoration model is loaded, and last a missing restoration model is named while the
// detector is loaded.
TEST_F(RestorationJobsTest, JobsNeedBothModelsAndAFace) {
  const std::string input = face_photo("in.png", 800, 600);
  EXPECT_EQ(restore(write_photo("no_face.png", red_face_photo(800, 600, {})), out("x.png")).error().text(),
            "未检测到人脸");
  // Unloads the models from SetUp, so that loading just one of them again leaves the detector
  // missing.
  reset_model_runtime();
  load_restoration();
  EXPECT_EQ(restore(input, out("x.png")).error().text(), "人脸检测模型未加载，请先在启动页完成加载");
  EXPECT_EQ(release_face_restoration(), "已释放人脸修复模型");
  load_detector();
  EXPECT_EQ(restore_face_preview(input, false, false, 0.5f, std::nullopt).error().text(), "人脸修复模型未加载");
}

// The handle is taken before the release and shares ownership of the model. The release only
// removes the registry's entry, so new lookups find nothing while a job that already holds the
// model can run to its end.
TEST_F(RestorationJobsTest, AJobHoldingTheModelFinishesAfterARelease) {
  const auto held = get_loaded_model_as<ModelKind::face_restoration>("face_restoration");
  ASSERT_TRUE(held);
  release_face_restoration();
  EXPECT_FALSE(get_loaded_model("face_restoration"));
  // A disc this small is one detection.
  const auto restored = restore_faces(*held, red_face_photo(800, 600, {{400, 300, 12}}), false, false, 0.5f);
  ASSERT_TRUE(restored) << restored.error().text();
  EXPECT_EQ(restored->face_count, 1u);
}

}  // namespace
}  // namespace engine::testing
