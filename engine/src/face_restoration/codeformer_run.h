// One run of the face restoration network on an aligned face: the input tensor, the scalar fidelity weight
// and the conversion of its first output into an RGB face.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "image/rgb8_image.h"
#include "models/onnx_runtime/session_slot.h"

namespace engine {

inline constexpr std::string_view kFaceRestorationModelId = "face_restoration";

struct CodeFormerOutput {
  Rgb8Image image;
  uint64_t prep_ms = 0;
  uint64_t run_ms = 0;
  uint64_t post_ms = 0;
};

// [1, 3, S, S] planar R, G, B of (v − 127.5) / 127.5.
std::vector<float> codeformer_input_tensor(const Rgb8Image& face);

// A planar [3, H, W] output as bytes: each value clamped to −1..1, then (v + 1) · 0.5 · 255 truncated.
Rgb8Image codeformer_output_image(std::span<const float> planes, uint32_t height, uint32_t width);

// Runs "input" (side × side) and the scalar f64 "weight" once, holding the slot from the tensors to the
// image. The output must be [1, 3, H, W], else "不支持的输出形状: [..]". Errors are texts, never retried.
std::expected<CodeFormerOutput, std::string> run_codeformer(SessionSlotCell& slot, std::span<const float> input,
                                                            uint32_t side, double weight);

}  // namespace engine
