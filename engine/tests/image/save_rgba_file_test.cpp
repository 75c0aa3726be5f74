// Saving an RGBA buffer through the bridge: the size check, the format by file name, the quality clamp and
// the refusal of an unknown extension before anything is written.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "bridge/codec.h"
#include "bridge/function_ids.h"
#include "image/rgb8_image.h"
#include "image/save_rgba_file.h"
#include "support/bridge_call.h"
#include "support/jpeg_test_images.h"
#include "support/raw_fixtures.h"
#include "support/recording_port.h"

namespace engine {
namespace {

using bridge::FunctionId;
using testing::Bytes;
using testing::call;
using testing::result_of;

// Red changes with x and green with y, so pixels differ across the picture. The casts wrap past
// 255, which starts at x = 29 (261 becomes 5); the sizes used here stay below that. Alpha is 10,
// far from opaque.
std::vector<uint8_t> rgba_gradient(uint32_t width, uint32_t height) {
  std::vector<uint8_t> rgba;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      rgba.insert(rgba.end(), {static_cast<uint8_t>(x * 9), static_cast<uint8_t>(y * 13), 77, 10});
    }
  }
  return rgba;
}

// The length is compared first, since std::equal would otherwise read past the end of a file
// shorter than the prefix.
bool starts_with(const std::vector<uint8_t>& bytes, std::vector<uint8_t> prefix) {
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

const std::vector<uint8_t> kPngSignature{0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
const std::vector<uint8_t> kJpegStart{0xff, 0xd8, 0xff};

class SaveRgbaFileTest : public ::testing::Test {
 protected:
  // The port is one shared instance, so it is installed again before each test.
  void SetUp() override { testing::RecordingPort::instance().install(); }
  testing::ScratchDir dir_;
};

TEST_F(SaveRgbaFileTest, RefusesTooFewBytesAndIgnoresExtraOnes) {
  // A 2 × 2 picture needs 2 × 2 × 4 = 16 bytes, so 15 is one short.
  std::vector<uint8_t> rgba(15, 200);
  EXPECT_EQ(call(FunctionId::inpaint_save_preview_rgba, rgba, uint32_t{2}, uint32_t{2}, dir_.path("a.jpg"),
                 uint32_t{95}),
            testing::text_message(1, "RGBA 数据大小不匹配"));
  EXPECT_FALSE(std::filesystem::exists(dir_.path("a.jpg")));

  // Now four bytes too many: the first 16 make the picture and the rest is ignored. The same path
  // is used again, which the refusal above left without a file.
  rgba.resize(20, 200);
  EXPECT_EQ(result_of<std::string>(call(FunctionId::inpaint_save_preview_rgba, rgba, uint32_t{2}, uint32_t{2},
                                        dir_.path("a.jpg"), uint32_t{95})),
            "Saved");
  const Rgb8Image decoded = testing::tj_decode(testing::file_bytes(dir_.path("a.jpg")));
  EXPECT_EQ(decoded.width, 2u);
  EXPECT_EQ(decoded.height, 2u);
}

TEST_F(SaveRgbaFileTest, OverflowingSizeIsASizeMismatch) {
  // In 32 bits this product would wrap to 1 pixel, or 4 bytes, and the 16 given would seem enough.
  // The full byte count does not fit in 64 bits either, so the overflow itself must be reported as
  // a mismatch.
  const auto saved = inpaint_save_preview_rgba(std::vector<uint8_t>(16), 0xffffffffu, 0xffffffffu,
                                               dir_.path("huge.jpg"), 90);
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().message, "RGBA 数据大小不匹配");
}

struct FormatCase {
  const char* name;
  const std::vector<uint8_t>* signature;
};

TEST_F(SaveRgbaFileTest, FileContentFollowsTheName) {
  // The extension is matched without regard to case, and a name with no extension gives JPEG.
  const FormatCase cases[] = {{"p.png", &kPngSignature}, {"p.PNG", &kPngSignature}, {"p.jpg", &kJpegStart},
                              {"p.jpeg", &kJpegStart},   {"p", &kJpegStart}};
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto saved = inpaint_save_preview_rgba(rgba_gradient(6, 4), 6, 4, dir_.path(c.name), 90);
    ASSERT_TRUE(saved) << saved.error().message;
    // Each file is read back before the next is written, so p.png and p.PNG may be the same file
    // on a file system that ignores case.
    EXPECT_TRUE(starts_with(testing::file_bytes(dir_.path(c.name)), *c.signature));
  }
}

TEST_F(SaveRgbaFileTest, OtherExtensionFailsBeforeWriting) {
  const std::string path = dir_.path("p.webp");
  EXPECT_EQ(call(FunctionId::inpaint_save_preview_rgba, rgba_gradient(6, 4), uint32_t{6}, uint32_t{4}, path,
                 uint32_t{90}),
            testing::text_message(1, "不支持的预览保存格式: .webp"));
  EXPECT_FALSE(std::filesystem::exists(path));
  // The whole directory is checked, which would also reveal a leftover under another name.
  EXPECT_TRUE(std::filesystem::is_empty(dir_.root()));
}

TEST_F(SaveRgbaFileTest, QualityIsClampedToOneToHundred) {
  struct Case {
    uint32_t given;
    uint32_t same_as;
  };
  for (const Case c : {Case{0, 1}, Case{150, 100}}) {
    SCOPED_TRACE(c.given);
    // The two results go to separate files, so the comparison below never reads one file twice.
    ASSERT_TRUE(inpaint_save_preview_rgba(rgba_gradient(16, 16), 16, 16, dir_.path("given.jpg"), c.given));
    ASSERT_TRUE(inpaint_save_preview_rgba(rgba_gradient(16, 16), 16, 16, dir_.path("same.jpg"), c.same_as));
    EXPECT_EQ(testing::file_bytes(dir_.path("given.jpg")), testing::file_bytes(dir_.path("same.jpg")));
  }
  // At this point same.jpg holds the last case's output, at quality 100. A different result at 50
  // shows that the quality reaches the encoder; the equalities above would hold even if it were
  // ignored.
  ASSERT_TRUE(inpaint_save_preview_rgba(rgba_gradient(16, 16), 16, 16, dir_.path("fifty.jpg"), 50));
  EXPECT_NE(testing::file_bytes(dir_.path("fifty.jpg")), testing::file_bytes(dir_.path("same.jpg")));
}

}  // namespace
}  // namespace engine
