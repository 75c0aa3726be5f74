// generateCenterCropThumbnail (34) and cropImageRegionToJpeg (16) through the bridge: argument order,
// result encoding and error replies.
#include <gtest/gtest.h>

#include "bridge/codec.h"
#include "bridge/function_ids.h"
#include "bridge/records.h"
#include "image/jpeg/jpeg_turbo_core.h"
#include "support/bridge_call.h"
#include "support/jpeg_test_images.h"
#include "support/raw_fixtures.h"

namespace engine {
namespace {

using bridge::FunctionId;
using testing::Bytes;
using testing::call;
using testing::result_of;

// Sends the two crop functions positional arguments through the bridge helper and reads back the
// reply bytes. Both tests write a 640x480 4:2:0 JPEG into the fixture's scratch directory, make
// one call that succeeds and then one with a size that is refused. A good reply is decoded into
// its result type, while a refused one is compared whole with the expected text message. SetUp
// installs the recording port before the test body runs.
class CropBridgeFunctionsTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::RecordingPort::instance().install(); }

  testing::ScratchDir dir_;
};

TEST_F(CropBridgeFunctionsTest, ThumbnailRepliesWithTheJpegBytes) {
  testing::write_bytes(dir_.path("photo.jpg"), testing::tj_encode(testing::gradient_image(640, 480), kSubsamp420));
  const Bytes reply = call(FunctionId::generate_center_crop_thumbnail, dir_.path("photo.jpg"), uint32_t{16},
                           uint32_t{9}, uint32_t{160}, uint8_t{85});
  const auto jpeg = result_of<std::vector<uint8_t>>(reply);
  // The longer edge gets the requested 160, and 16:9 gives the other one: 160 * 9 / 16 = 90.
  EXPECT_EQ(testing::jpeg_size(jpeg), (testing::JpegSize{160, 90}));

  EXPECT_EQ(call(FunctionId::generate_center_crop_thumbnail, dir_.path("photo.jpg"), uint32_t{16}, uint32_t{9},
                 uint32_t{0}, uint8_t{85}),
            testing::text_message(1, "缩略图边长为 0"));
}

TEST_F(CropBridgeFunctionsTest, RegionCropRepliesWithTheAreaAndWritesTheFile) {
  testing::write_bytes(dir_.path("photo.jpg"), testing::tj_encode(testing::gradient_image(640, 480), kSubsamp420));
  const std::string output = dir_.path("crops/one.jpg");
  const Bytes reply = call(FunctionId::crop_image_region_to_jpeg, dir_.path("photo.jpg"), 100.0f, 50.0f, 200.0f, 100.0f,
                           output, uint8_t{95});
  const auto result = result_of<bridge::GprCropRegionJpegResult>(reply);
  // The request spans x 100 to 300 and y 50 to 150. Its edges move outwards to multiples of 16,
  // the block size of a 4:2:0 JPEG: 96 to 304 and 48 to 160, hence 208x112.
  EXPECT_EQ(result, (bridge::GprCropRegionJpegResult{96, 48, 208, 112, 208, 112}));
  EXPECT_EQ(testing::jpeg_size(testing::file_bytes(output)), (testing::JpegSize{208, 112}));

  // A width of 0.5 is above zero but covers no whole pixel, and it is refused as an invalid size.
  EXPECT_EQ(
      call(FunctionId::crop_image_region_to_jpeg, dir_.path("photo.jpg"), 0.0f, 0.0f, 0.5f, 10.0f, output, uint8_t{95}),
      testing::text_message(1, "裁切宽高无效"));
}

}  // namespace
}  // namespace engine
