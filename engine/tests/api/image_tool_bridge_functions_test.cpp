// The face avatar, EXIF, hard-link and resize bridge functions through engine_dispatch: argument order,
// result encoding, the batch's progress stream and its take function, error replies.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "bridge/codec.h"
#include "bridge/function_ids.h"
#include "bridge/records.h"
#include "image/jpeg/jpeg_turbo_core.h"
#include "support/bridge_call.h"
#include "support/exif_fixtures.h"
#include "support/jpeg_test_images.h"
#include "support/raw_fixtures.h"

namespace engine {
namespace {

using bridge::FunctionId;
using testing::Bytes;
using testing::call;
using testing::result_of;
using OptF = std::optional<float>;

// gtest builds a new fixture for every test, so each one has its own scratch directory, while the
// recorder is shared by the process.
class ImageToolBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::RecordingPort::instance().install(); }

  // Encodes a gradient of the given size as a JPEG in the scratch directory and returns its path,
  // so the tests need no stored photos.
  std::string photo(const std::string& name, uint32_t width, uint32_t height) const {
    const std::string path = dir_.path(name);
    testing::write_bytes(path, testing::tj_encode(testing::gradient_image(width, height), kSubsamp420));
    return path;
  }

  // Only the path and x vary. The box is always 20 wide and 24 high at y 20, so in a photo of 160
  // × 120 even x = 120 ends inside, at 140.
  static bridge::FaceAvatarBatchItem item(const std::string& path, float x) {
    bridge::FaceAvatarBatchItem i;
    i.image_path = path;
    i.x = x;
    i.y = 20;
    i.width = 20;
    i.height = 24;
    return i;
  }

  testing::ScratchDir dir_;
};

TEST_F(ImageToolBridgeTest, ExtractFaceAvatarRepliesWithTheJpeg) {
  const std::string path = photo("photo.jpg", 160, 120);
  // After the path and the box come ten optional floats, which form five x, y pairs. Three are
  // given, (65, 50), (75, 50) and (70, 56), all within the box, and two are left out. The last
  // argument, 96, is the side of the square result.
  const Bytes reply =
      call(FunctionId::extract_face_avatar, path, 60.0f, 40.0f, 20.0f, 24.0f, OptF{65.0f}, OptF{50.0f}, OptF{75.0f},
           OptF{50.0f}, OptF{70.0f}, OptF{56.0f}, OptF{}, OptF{}, OptF{}, OptF{}, std::optional<uint32_t>{96});
  EXPECT_EQ(testing::jpeg_size(result_of<std::vector<uint8_t>>(reply)), (testing::JpegSize{96, 96}));

  // A box without width and height is refused with the function's own error text, so the reply
  // starts with 1.
  const Bytes failed = call(FunctionId::extract_face_avatar, path, 0.0f, 0.0f, 0.0f, 0.0f, OptF{}, OptF{}, OptF{},
                            OptF{}, OptF{}, OptF{}, OptF{}, OptF{}, OptF{}, OptF{}, std::optional<uint32_t>{});
  EXPECT_EQ(failed, testing::text_message(1, "无效的人脸边界框"));
}

TEST_F(ImageToolBridgeTest, TheBatchStreamsProgressAndItsResultIsTakenOnce) {
  const std::string path = photo("photo.jpg", 160, 120);
  auto& recorder = testing::RecordingPort::instance();
  const int64_t stream = recorder.new_port();
  const std::vector<bridge::FaceAvatarBatchItem> items = {item(path, 20), item(path, 70), item(path, 120)};
  // The batch replies with success alone; the pictures wait in the engine until the take function
  // fetches them.
  EXPECT_EQ(call(FunctionId::extract_face_avatars_batch, items, false, false, bridge::StreamPort{stream}), Bytes{0});

  // Three items make three progress messages and the close.
  const auto messages = recorder.wait_for(stream, 4);
  for (uint32_t i = 0; i < 3; ++i) {
    // The first byte is the message kind and not part of the record, so the reader starts after
    // it.
    bridge::BridgeReader reader(std::span<const uint8_t>(messages[i].bytes).subspan(1),
                                bridge::Direction::engine_to_app);
    EXPECT_EQ(messages[i].bytes.at(0), 0);
    // The count is of finished items, from 1 of 3 up to 3 of 3.
    EXPECT_EQ(bridge::read<bridge::FaceAvatarBatchProgress>(reader), (bridge::FaceAvatarBatchProgress{i + 1, 3}));
  }
  EXPECT_EQ(messages[3].bytes, Bytes{2});

  const auto avatars =
      result_of<std::vector<std::vector<uint8_t>>>(call(FunctionId::get_last_face_avatar_batch_result));
  ASSERT_EQ(avatars.size(), 3u);
  // The batch has no size argument; its avatars are 256 × 256.
  for (const auto& avatar : avatars) EXPECT_EQ(testing::jpeg_size(avatar), (testing::JpegSize{256, 256}));
  // The first take emptied the store, so a second one is an error and not the same pictures again.
  EXPECT_EQ(call(FunctionId::get_last_face_avatar_batch_result), testing::text_message(1, "无批量裁头像结果"));

  const int64_t failing_stream = recorder.new_port();
  const Bytes failed = call(FunctionId::extract_face_avatars_batch, std::vector{item(dir_.path("gone.jpg"), 20)}, false,
                            false, bridge::StreamPort{failing_stream});
  EXPECT_EQ(failed.at(0), 1);
  // The first message is already the close: no progress was reported for the missing file, yet the
  // stream does not stay open.
  EXPECT_EQ(recorder.wait_for(failing_stream, 1).at(0).bytes, Bytes{2});
}

TEST_F(ImageToolBridgeTest, ExifCopyHardLinkAndResize) {
  const std::string source = dir_.path("camera.jpg");
  testing::TiffDirectories exif;
  // Tag 271 is the camera make and 274 the orientation; 6 says the stored picture has to be turned
  // by a quarter to stand upright.
  exif.ifd0 = {testing::le_ascii(271, "Cam"), testing::le_short(274, 6)};
  testing::write_bytes(source, testing::jpeg_with_exif(testing::tj_encode(testing::gradient_image(64, 48), kSubsamp420),
                                                       testing::little_endian_exif(exif)));
  // 48 × 64 is the source's 64 × 48 after that turn, so the target's pixels already stand upright.
  const std::string target = photo("export.jpg", 48, 64);
  EXPECT_EQ(call(FunctionId::copy_exif_to_jpeg_from_source, source, target, std::optional<uint32_t>{},
                 std::optional<uint32_t>{}),
            Bytes{0});
  const auto values = testing::exif_values(*testing::exif_block_of(testing::file_bytes(target)));
  EXPECT_EQ(values.at("Exif.Image.Make"), "Cam");
  // The make is copied, but the orientation becomes 1; with 6 a viewer would turn the upright
  // pixels once more.
  EXPECT_EQ(values.at("Exif.Image.Orientation"), "1");

  // The test does not create the folder "links" beforehand; the call has to cope with that.
  const std::string linked = dir_.path("links/export.jpg");
  EXPECT_EQ(call(FunctionId::create_hard_link_or_copy, target, linked), Bytes{0});
  // Comparing the bytes holds for a hard link and for a copy alike.
  EXPECT_EQ(testing::file_bytes(linked), testing::file_bytes(target));
  EXPECT_EQ(call(FunctionId::create_hard_link_or_copy, dir_.path("gone.jpg"), dir_.path("t.jpg")),
            testing::text_message(1, "复制文件失败 " + dir_.path("gone.jpg") + " -> " + dir_.path("t.jpg") +
                                         ": No such file or directory"));

  // The limit of 32 applies to the longer side of the upright picture: 64 × 48 turns into 48 × 64,
  // and halving gives 24 × 32.
  const auto resized =
      result_of<std::vector<uint8_t>>(call(FunctionId::resize_image, source, uint32_t{32}, uint8_t{82}));
  EXPECT_EQ(testing::jpeg_size(resized), (testing::JpegSize{24, 32}));
  const auto resized_exif = testing::exif_values(*testing::exif_block_of(resized));
  // The EXIF has to describe the new pixels: the width after turning and scaling, and no turn left
  // to do.
  EXPECT_EQ(resized_exif.at("Exif.Image.ImageWidth"), "24");
  EXPECT_EQ(resized_exif.at("Exif.Image.Orientation"), "1");
}

}  // namespace
}  // namespace engine
