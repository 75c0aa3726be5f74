// check_image_data_complete, directly and through engine_dispatch: real photos whole, lacking only their end
// marker, and cut at several places, beside files that are not JPEGs.
#include "image/image_data_complete.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "bridge/function_ids.h"
#include "image/open_image.h"
#include "support/bridge_call.h"
#include "support/image_fixtures.h"
#include "support/recording_port.h"
#include "vexilo_test_paths.h"

namespace engine::testing {
namespace {

constexpr const char* kCutText = "照片数据不完整：文件在图像中途结束";

Bytes read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

Bytes first_bytes(const Bytes& bytes, size_t count) { return Bytes(bytes.begin(), bytes.begin() + count); }

// A baseline photo from python3-skimage and a progressive one written by another encoder, each whole, without
// its end marker and cut: the check answers as the decoder does for work on the whole photo.
TEST(CheckImageDataComplete, TellsACutJpegFromOneLackingOnlyItsEndMarker) {
  const struct {
    const char* kind;
    Bytes whole;
  } sources[] = {
      {"baseline", read_bytes("/usr/lib/python3/dist-packages/skimage/data/rocket.jpg")},
      {"progressive", read_bytes(vexilo::test_path("VEXILO_SOURCE_DIR") + "/.deps/photos/grace_hopper_512x512.jpg")},
  };
  TempFolder dir;
  for (const auto& source : sources) {
    SCOPED_TRACE(source.kind);
    ASSERT_GT(source.whole.size(), 1000u) << "python3-skimage and the set-up's photos";
    const size_t size = source.whole.size();
    const struct {
      const char* name;
      Bytes bytes;
      bool cut;
    } cases[] = {
        {"whole", source.whole, false},
        {"without its end marker", first_bytes(source.whole, size - 2), false},
        {"with bytes after its end marker", [&] {
           Bytes padded = source.whole;
           padded.insert(padded.end(), {0x00, 0x00, 0x0A});
           return padded;
         }(), false},
        {"cut at 60 %", first_bytes(source.whole, size * 6 / 10), true},
        {"cut 64 bytes before its end", first_bytes(source.whole, size - 64), true},
        {"cut inside its headers", first_bytes(source.whole, 40), true},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      const std::string path = dir.write(std::string(source.kind) + " " + c.name + ".jpg", c.bytes);
      const auto checked = check_image_data_complete(path);
      ASSERT_EQ(checked.has_value(), !c.cut) << (checked ? "" : checked.error().message);
      EXPECT_EQ(open_whole_image(path).has_value(), !c.cut) << "the check and the decoder agree";
      if (!checked && c.bytes.size() > 1000) {
        EXPECT_EQ(checked.error().message, kCutText);
      }
    }
  }
}

TEST(CheckImageDataComplete, FilesThatAreNotJpegsPassAndAMissingOneGivesItsReadError) {
  TempFolder dir;
  const Bytes png = read_bytes("/usr/lib/python3/dist-packages/skimage/data/coffee.png");
  ASSERT_GT(png.size(), 1000u);
  EXPECT_TRUE(check_image_data_complete(dir.write("coffee.png", png)).has_value());
  // A camera RAW file is developed by LibRaw, whose own reader finds its faults.
  EXPECT_TRUE(check_image_data_complete(dir.write("shot.dng", Bytes{0xFF, 0xD8, 0xFF, 0xC0, 0x00})).has_value());
  const std::string missing = (dir.path() / "gone.jpg").string();
  EXPECT_EQ(check_image_data_complete(missing).error().message,
            "无法打开文件 " + missing + ": No such file or directory");
}

TEST(CheckImageDataCompleteBridge, AnswersSuccessOrTheErrorText) {
  RecordingPort::instance().install();
  TempFolder dir;
  const Bytes rocket = read_bytes("/usr/lib/python3/dist-packages/skimage/data/rocket.jpg");
  ASSERT_GT(rocket.size(), 1000u);
  EXPECT_EQ(call(bridge::FunctionId::check_image_data_complete, dir.write("rocket.jpg", rocket)), Bytes{0});
  EXPECT_EQ(call(bridge::FunctionId::check_image_data_complete,
                 dir.write("cut.jpg", first_bytes(rocket, rocket.size() * 6 / 10))),
            text_message(1, kCutText));
}

}  // namespace
}  // namespace engine::testing
