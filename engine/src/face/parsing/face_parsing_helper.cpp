/*
 * Gives each pixel of a face crop the class with the highest score. The entry function checks the
 * crop, builds the tensor once and passes the session step to the GPU-recovery wrapper as a
 * callable; that step leaves the tensor unchanged, so each call of it starts from the same input.
 * The session step runs the model and reduces its scores to labels while it holds the slot. The
 * entry function then checks the size of the map.
 */
#include "face/parsing/face_parsing_helper.h"

#include <algorithm>
#include <array>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "image/imagenet_tensor.h"
#include "models/ort_tensors.h"
#include "models/registry/gpu_recovery.h"
#include "runtime/logging.h"

namespace engine {
namespace {

constexpr std::string_view kFaceParsingModelId = "face_parsing";
constexpr std::string_view kFaceParsingLogModule =
    "vexilo_ai_native::portrait_retouching::teeth_adjustment::face_parsing_helper";

}  // namespace

std::vector<float> face_parsing_input_tensor(const Rgb8Image& crop) { return imagenet_planar_tensor(crop); }

FaceLabelMap face_labels_from_scores(std::span<const float> scores, int64_t channels, int64_t height, int64_t width) {
  FaceLabelMap map{static_cast<uint32_t>(width), static_cast<uint32_t>(height), {}};
  const size_t plane = static_cast<size_t>(width) * static_cast<size_t>(height);
  // Label 0 is the starting answer, so channel 0 wins wherever no later channel beats it.
  map.labels.assign(plane, 0);
  if (channels < 2) return map;
  for (size_t i = 0; i < plane; ++i) {
    float best = scores[i];
    for (int64_t k = 1; k < channels; ++k) {
      // Scores lie plane after plane: in a 2 × 2 map, channel 2 of pixel 1 is at 2 * 4 + 1 = 9.
      const float score = scores[static_cast<size_t>(k) * plane + i];
      // The strict comparison settles ties: scores 0.2, 0.7, 0.7 give label 1.
      if (score > best) {
        best = score;
        map.labels[i] = static_cast<uint8_t>(k);
      }
    }
  }
  return map;
}

std::expected<FaceLabelMap, std::string> run_face_parsing_session(SessionSlotCell& slot, std::span<const float> tensor) {
  // The shape is fixed, so the tensor must hold 3 × 512 × 512 = 786,432 values.
  constexpr std::array<int64_t, 4> shape{1, 3, kFaceParsingSide, kFaceParsingSide};
  // The scores are reduced while the slot is held: the output buffer belongs to the run.
  return run_in_slot(slot, [&](ModelSession& session) -> std::expected<FaceLabelMap, std::string> {
    // Taking first(1) of an empty span is undefined, so both name lists are checked before the
    // run.
    if (session.input_name_ptrs().empty() || session.output_name_ptrs().empty()) {
      return std::unexpected("model has no input or no output");
    }
    // The local copy lives until the run has ended and keeps the caller's tensor untouched.
    std::vector<float> owned(tensor.begin(), tensor.end());
    std::array<Ort::Value, 1> inputs{float_tensor_over(owned, shape)};
    auto outputs = session.run(session.input_name_ptrs().first(1), inputs, session.output_name_ptrs().first(1));
    if (!outputs) return std::unexpected(std::move(outputs.error()));
    auto view = float_output_view(outputs->front());
    if (!view) return std::unexpected("提取输出tensor失败: " + view.error());
    const std::vector<int64_t>& dims = view->shape;
    // Four dimensions are read by index below, and a negative one would turn into a huge size when
    // cast to unsigned.
    if (dims.size() != 4 || std::ranges::any_of(dims, [](int64_t dim) { return dim < 0; })) {
      return std::unexpected(fmt::format("face parsing 输出形状错误: [{}]", fmt::join(dims, ", ")));
    }
    log_info(kFaceParsingLogModule, "人脸解析输出: [{}, {}, {}, {}]", dims[0], dims[1], dims[2], dims[3]);
    return face_labels_from_scores(view->values, dims[1], dims[2], dims[3]);
  });
}

std::expected<FaceLabelMap, EngineError> parse_face_regions(SessionSlotCell& slot, const Rgb8Image& crop) {
  if (crop.width != kFaceParsingSide || crop.height != kFaceParsingSide) {
    return std::unexpected(EngineError{fmt::format("face parsing 需要 {}x{}，实际 {}x{}", kFaceParsingSide,
                                                   kFaceParsingSide, crop.width, crop.height),
                                       {}});
  }
  const std::vector<float> tensor = face_parsing_input_tensor(crop);
  auto map = run_with_gpu_recovery(kFaceParsingModelId, [&] { return run_face_parsing_session(slot, tensor); });
  if (!map) return std::unexpected(std::move(map.error()));
  // The session step accepts any height and width, so this check is what assures callers of a 512
  // × 512 map.
  if (map->width != kFaceParsingSide || map->height != kFaceParsingSide) {
    return std::unexpected(EngineError{fmt::format("face parsing 输出尺寸 {}x{}，期望 {}x{}", map->width, map->height,
                                                   kFaceParsingSide, kFaceParsingSide),
                                       {}});
  }
  return map;
}

}  // namespace engine
