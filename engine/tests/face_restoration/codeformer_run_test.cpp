// The restoration network's input tensor, output conversion and single run on the contract models.
#include <gtest/gtest.h>

#include "face_restoration/codeformer_run.h"
#include "face_restoration/face_restoration_fixture.h"

namespace engine::testing {
namespace {

// 7 shares no factor with 256, so the bytes run through all 256 values before repeating, and
// neighbouring channels differ. A swapped plane or a shifted pixel therefore shows up in the
// comparison.
Rgb8Image ramp_face(uint32_t side) {
  Rgb8Image face{side, side, std::vector<uint8_t>(static_cast<size_t>(side) * side * 3)};
  for (size_t i = 0; i < face.pixels.size(); ++i) face.pixels[i] = static_cast<uint8_t>((i * 7) % 256);
  return face;
}

// Pixels come in interleaved (RGB, RGB) and leave as whole planes: for two pixels the order is R R
// G G B B, so green starts at index 2 and blue at 4.
TEST(CodeFormerTensors, InputIsPlanarAndCentredOnZero) {
  const Rgb8Image face{2, 1, {0, 128, 255, 10, 20, 30}};
  const std::vector<float> tensor = codeformer_input_tensor(face);
  ASSERT_EQ(tensor.size(), 6u);
  EXPECT_EQ(tensor[0], -1.0f);                   // R of pixel 0
  EXPECT_NEAR(tensor[1], (10 - 127.5f) / 127.5f, 1e-7);  // R of pixel 1
  EXPECT_NEAR(tensor[2], 0.0039216f, 1e-6);      // G of pixel 0: 128
  EXPECT_EQ(tensor[4], 1.0f);                    // B of pixel 0: 255
}

TEST(CodeFormerTensors, OutputValuesAreClampedScaledAndTruncated) {
  struct Case {
    float value;
    uint8_t byte;
  };
  // A value v becomes (v + 1) / 2 × 255 after clamping to -1..1, and the fraction is cut off. 0
  // gives 127.5 and so 127; 0.999 gives 254.87 and so 254; rounding would give 128 and 255.
  for (const Case& c : {Case{1.5f, 255}, Case{-2.0f, 0}, Case{0.0f, 127}, Case{0.999f, 254}, Case{1.0f, 255},
                        Case{-1.0f, 0}, Case{-0.5f, 63}}) {
    SCOPED_TRACE(c.value);
    // With a 1 × 1 image each plane holds one value, so the three entries are the red, green and
    // blue of the same pixel.
    const std::vector<float> planes{c.value, 0.0f, -1.0f};
    EXPECT_EQ(codeformer_output_image(planes, 1, 1).pixels, (std::vector<uint8_t>{c.byte, 127, 0}));
  }
}

class CodeFormerRunTest : public FaceRestorationModelsTest {};

// The contract model scales its input by 1 - 2 × weight: 0 returns the picture, 1 its negative and
// 0.5 a flat 127. A weight that got lost on the way would fail at least two of the three rounds.
TEST_F(CodeFormerRunTest, TheWeightReachesTheModel) {
  const auto model = load_restoration();
  ASSERT_TRUE(model);
  const Rgb8Image face = ramp_face(512);
  const std::vector<float> input = codeformer_input_tensor(face);
  for (const double weight : {0.0, 1.0, 0.5}) {
    SCOPED_TRACE(weight);
    const auto out = run_codeformer(*model->slot, input, 512, weight);
    ASSERT_TRUE(out) << out.error();
    ASSERT_EQ(out->image.width, 512u);
    // i % 3 picks the plane and i / 3 the pixel: byte 5000 is blue of pixel 1666. 786431 is the
    // last byte, 512 × 512 × 3 - 1.
    for (size_t i : {0u, 1u, 5000u, 786431u}) {
      const float v = input[(i % 3) * 512 * 512 + i / 3] * static_cast<float>(1 - 2 * weight);
      EXPECT_EQ(out->image.pixels[i], static_cast<uint8_t>((v + 1) * 0.5f * 255)) << i;
    }
  }
}

// The input side stays 512 while the model answers at half of it, so the image size must be read
// from the output's shape and not copied from the input.
TEST_F(CodeFormerRunTest, TheOutputSizeComesFromTheOutput) {
  const auto model = load_restoration("codeformer_half_side.onnx");
  ASSERT_TRUE(model);
  const auto out = run_codeformer(*model->slot, codeformer_input_tensor(ramp_face(512)), 512, 0.0);
  ASSERT_TRUE(out) << out.error();
  EXPECT_EQ(out->image.width, 256u);
  EXPECT_EQ(out->image.height, 256u);
}

TEST_F(CodeFormerRunTest, OtherOutputShapesFailAndLeaveTheSlotFree) {
  struct Case {
    std::string file;
    std::string error;
  };
  for (const Case& c : {Case{"codeformer_chw.onnx", "不支持的输出形状: [3, 512, 512]"},
                        Case{"codeformer_one_channel.onnx", "不支持的输出形状: [1, 1, 512, 512]"}}) {
    SCOPED_TRACE(c.file);
    // Both files are loaded under the same model id, so the runtime is emptied before each round.
    reset_model_runtime();
    const auto model = load_restoration(c.file);
    ASSERT_TRUE(model);
    const auto out = run_codeformer(*model->slot, codeformer_input_tensor(ramp_face(512)), 512, 0.3);
    ASSERT_FALSE(out);
    EXPECT_EQ(out.error(), c.error);
    // The slot is free again, and was not poisoned: a retry can take it.
    EXPECT_FALSE(lock_session_slot(*model->slot).poisoned());
    // The second run has to fail with an error again; if the first had kept the slot, this call
    // could not take it.
    EXPECT_FALSE(run_codeformer(*model->slot, codeformer_input_tensor(ramp_face(512)), 512, 0.3));
  }
}

}  // namespace
}  // namespace engine::testing
