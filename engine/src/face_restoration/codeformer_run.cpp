#include "face_restoration/codeformer_run.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "face_restoration/perf.h"
#include "models/ort_tensors.h"

namespace engine {

std::vector<float> codeformer_input_tensor(const Rgb8Image& face) {
  const size_t plane = static_cast<size_t>(face.width) * face.height;
  std::vector<float> tensor(plane * 3);
  for (size_t i = 0; i < plane; ++i)
    for (size_t c = 0; c < 3; ++c) tensor[c * plane + i] = (static_cast<float>(face.pixels[i * 3 + c]) - 127.5f) / 127.5f;
  return tensor;
}

Rgb8Image codeformer_output_image(std::span<const float> planes, uint32_t height, uint32_t width) {
  const size_t plane = static_cast<size_t>(width) * height;
  Rgb8Image image{width, height, std::vector<uint8_t>(plane * 3)};
  for (size_t i = 0; i < plane; ++i) {
    for (size_t c = 0; c < 3; ++c) {
      const float v = std::min(1.0f, std::max(-1.0f, planes[c * plane + i]));
      image.pixels[i * 3 + c] = static_cast<uint8_t>(std::trunc(std::clamp((v + 1.0f) * 0.5f * 255.0f, 0.0f, 255.0f)));
    }
  }
  return image;
}

std::expected<CodeFormerOutput, std::string> run_codeformer(SessionSlotCell& slot, std::span<const float> input,
                                                            uint32_t side, double weight) {
  return run_in_slot(slot, [&](ModelSession& session) -> std::expected<CodeFormerOutput, std::string> {
    CodeFormerOutput out;
    const WholeMs prep;
    std::vector<float> owned(input.begin(), input.end());
    const std::array<int64_t, 4> shape{1, 3, side, side};
    double weight_value = weight;
    const auto memory = Ort::MemoryInfo::CreateCpu(OrtArenaAllocator, OrtMemTypeDefault);
    std::array<Ort::Value, 2> inputs{float_tensor_over(owned, shape),
                                     Ort::Value::CreateTensor<double>(memory, &weight_value, 1, nullptr, 0)};
    out.prep_ms = prep.count();
    constexpr std::array<const char*, 2> kInputNames{"input", "weight"};
    if (session.output_name_ptrs().empty()) return std::unexpected("model has no output");
    const WholeMs run;
    auto outputs = session.run(kInputNames, inputs, session.output_name_ptrs().first(1));
    out.run_ms = run.count();
    if (!outputs) return std::unexpected(std::move(outputs.error()));
    const WholeMs post;
    auto view = float_output_view(outputs->front());
    if (!view) return std::unexpected(std::move(view.error()));
    const std::vector<int64_t>& dims = view->shape;
    if (dims.size() != 4 || dims[0] != 1 || dims[1] != 3 || dims[2] < 0 || dims[3] < 0)
      return std::unexpected(fmt::format("不支持的输出形状: [{}]", fmt::join(dims, ", ")));
    out.image = codeformer_output_image(view->values, static_cast<uint32_t>(dims[2]), static_cast<uint32_t>(dims[3]));
    out.post_ms = post.count();
    return out;
  });
}

}  // namespace engine
