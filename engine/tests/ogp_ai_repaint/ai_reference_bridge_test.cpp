/*
 * Sends reference pictures through the bridge and checks the reply from the outside, either as a
 * decodable JPEG or as an error text. The fixture installs the recording port first, since replies
 * arrive through it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/function_ids.h"
#include "support/bridge_call.h"
#include "support/image_fixtures.h"
#include "support/recording_port.h"

namespace engine {
namespace {

using bridge::FunctionId;

class AiReferenceBridge : public ::testing::Test {
 protected:
  void SetUp() override { engine::testing::RecordingPort::instance().install(); }
};

TEST_F(AiReferenceBridge, AStrictReferenceComesBackAsAJpegOfAValidSize) {
  const auto jpeg = engine::testing::encode_jpeg(engine::testing::solid_rgb8(400, 300, 30, 90, 150), 2, 90);
  // The arguments after the picture are the strict flag and the long side; strict sizing is tested
  // here with a long side of 0.
  const auto reply = engine::testing::result_of<std::vector<uint8_t>>(engine::testing::call(
      FunctionId::optimal_group_photo_prepare_ai_inpaint_reference, jpeg, true, uint32_t{0}));
  const Rgb8Image seen = engine::testing::reference_jpeg_decode(reply);
  // Strict sizes are multiples of 16: 1200 = 75 × 16 and 864 = 54 × 16. A plain tripling to 1200 ×
  // 900 would break that rule for the height.
  EXPECT_EQ(seen.width, 1200u);
  EXPECT_EQ(seen.height, 864u);
}

TEST_F(AiReferenceBridge, BytesThatAreNoImageFailToDecode) {
  const auto reply = engine::testing::call(FunctionId::optimal_group_photo_prepare_ai_inpaint_reference,
                                           std::vector<uint8_t>{1, 2, 3, 4}, false, uint32_t{1024});
  // The status byte is 1 for failure, and the text begins with the step that failed.
  EXPECT_EQ(reply.at(0), 1);
  EXPECT_TRUE(engine::testing::text_of(reply).starts_with("decode reference image")) << engine::testing::text_of(reply);
}

}  // namespace
}  // namespace engine
