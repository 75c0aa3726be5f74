// The camera RAW bridge functions through engine_dispatch: arguments in wire order, one reply each.
#include <gtest/gtest.h>

#include <string>

#include "bridge/codec.h"
#include "bridge/engine_exports.h"
#include "bridge/function_ids.h"
#include "bridge/records/image_tools.h"
#include "image/raw/raw_working_preview.h"
#include "support/bridge_call.h"
#include "support/raw_fixtures.h"
#include "support/recording_port.h"

namespace engine::testing {
namespace {

using bridge::FunctionId;

// A successful reply is a zero status byte followed by the encoded value. The tests compare whole
// replies, so a missing or surplus byte fails as much as a wrong value does.
template <class T>
Bytes success_reply(const T& value) {
  bridge::BridgeWriter w(bridge::Direction::engine_to_app);
  bridge::write(w, uint8_t{0});
  bridge::write(w, value);
  return {w.bytes().begin(), w.bytes().end()};
}

class RawBridgeFunctionsTest : public ::testing::Test {
 protected:
  // The recording port is one shared instance, so it is installed anew before each test makes its
  // calls.
  void SetUp() override { RecordingPort::instance().install(); }

  ScratchDir dir_;
};

TEST_F(RawBridgeFunctionsTest, ExtractCameraRawEmbeddedJpegAnswersThePreviewBytes) {
  const std::vector<uint8_t> preview = preview_jpeg(64, 48);
  const std::string path = dir_.dng("shot.dng", DngSpec{.preview_jpeg = preview});
  EXPECT_EQ(call(FunctionId::extract_camera_raw_embedded_jpeg, path), success_reply(preview));
  // Only the name is made up here. The refusal comes back with code 1 and repeats the path.
  const std::string jpg = dir_.path("shot.jpg");
  EXPECT_EQ(call(FunctionId::extract_camera_raw_embedded_jpeg, jpg), text_message(1, "非相机 RAW 路径: " + jpg));
}

TEST_F(RawBridgeFunctionsTest, DecodeCameraRawPreviewJpegTakesPathSideQualityAndColourSpace) {
  const std::string path = dir_.dng("shot.dng", DngSpec{});
  // The expected bytes come from calling the preview function directly with the same values, so
  // this checks how the arguments travel, not how the picture looks. The casts in the calls fix
  // the width of each argument: 32 bits for side and colour space, 8 for quality.
  const auto expected = raw_preview_for_color_space(path, 32, 92, 0);
  ASSERT_TRUE(expected);
  EXPECT_EQ(call(FunctionId::decode_camera_raw_preview_jpeg, path, uint32_t{32}, uint8_t{92}, uint32_t{0}),
            success_reply(*expected));
  EXPECT_EQ(call(FunctionId::decode_camera_raw_preview_jpeg, path, uint32_t{2048}, uint8_t{92}, uint32_t{1}),
            text_message(1, "暂不支持的 preview_color_space: 1"));
  EXPECT_EQ(call(FunctionId::decode_camera_raw_preview_jpeg, dir_.path("a.png"), uint32_t{2048}, uint8_t{92},
                 uint32_t{0}),
            text_message(1, "不是相机 RAW 文件"));
}

TEST_F(RawBridgeFunctionsTest, OgpConvertRawToJpegWritesTheFileAndAnswersItsSize) {
  // The fixture writes DNG content under another RAW extension, and the folder of the output does
  // not exist yet. Quality 0 is accepted as well.
  const std::string raw = dir_.dng("shot.pef", DngSpec{.width = 80, .height = 60});
  const std::string out = dir_.path("work/shot.jpg");
  EXPECT_EQ(call(FunctionId::ogp_convert_raw_to_jpeg, raw, out, uint8_t{0}),
            success_reply(bridge::ImageDimensions{80, 60}));
  EXPECT_EQ(jpeg_size(file_bytes(out)), (JpegSize{80, 60}));
  // One byte above 600 × 1024 × 1024 = 629145600. The message shows whole megabytes, which is why
  // size and limit read the same. This step comes last because it changes the file that the first
  // conversion reads.
  std::filesystem::resize_file(raw, 629145601);
  EXPECT_EQ(call(FunctionId::ogp_convert_raw_to_jpeg, raw, out, uint8_t{90}),
            text_message(1, "RAW 文件过大（600 MB），上限 600 MB"));
}

}  // namespace
}  // namespace engine::testing
