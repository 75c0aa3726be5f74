// getImageDimensions through engine_dispatch: the path in, the record or the error text back.
#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <string>

#include "bridge/codec.h"
#include "bridge/engine_exports.h"
#include "bridge/function_ids.h"
#include "bridge/records/image_tools.h"
#include "support/bridge_call.h"
#include "support/image_fixtures.h"
#include "support/recording_port.h"

namespace engine::testing {
namespace {

// Installing the recording port first gives the engine somewhere to post its answer; the bytes
// returned are that answer, still encoded.
Bytes call_get_image_dimensions(const std::string& path) {
  RecordingPort::instance().install();
  return call(bridge::FunctionId::get_image_dimensions, path);
}

TEST(GetImageDimensionsBridge, AnswersTheDisplayedSizeOrTheErrorText) {
  TempFolder dir;
  // Stored 6 × 4 with orientation 6, a quarter turn, so the displayed size swaps to 4 × 6.
  const Bytes jpeg = with_segments(encode_jpeg(numbered_rgb8(6, 4), TJSAMP_444), {exif_app1({6, {}})});
  bridge::BridgeWriter expected(bridge::Direction::engine_to_app);
  // The leading byte 0 marks success and must precede the record; the failure below carries 1 and
  // a text instead.
  bridge::write(expected, uint8_t{0});
  bridge::write(expected, bridge::ImageDimensions{4, 6});
  EXPECT_EQ(call_get_image_dimensions(dir.write("p.jpg", jpeg)),
            Bytes(expected.bytes().begin(), expected.bytes().end()));

  // The folder exists and the file does not, so the system's own reason ends the text.
  const std::string missing = (dir.path() / "gone.jpg").string();
  EXPECT_EQ(call_get_image_dimensions(missing),
            text_message(1, "无法打开文件 " + missing + ": No such file or directory"));
}

}  // namespace
}  // namespace engine::testing
