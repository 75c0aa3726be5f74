#include "face/eyes/eye_segmentation.h"

#include <fmt/format.h>

#include "models/registry/gpu_recovery.h"
#include "models/session_runner.h"

namespace engine {

std::vector<float> face_mesh_input_tensor(const Rgb8Image& crop) {
  std::vector<float> tensor(crop.pixels.size());
  for (size_t i = 0; i < tensor.size(); ++i) tensor[i] = static_cast<float>(crop.pixels[i]) / 255.0f;
  return tensor;
}

std::expected<std::vector<FaceMeshPoint>, EngineError> face_mesh_points_from_output(std::span<const float> output) {
  if (output.size() != kFaceMeshOutputLength) {
    return std::unexpected(EngineError{fmt::format("输出长度错误: {} != {}", output.size(), kFaceMeshOutputLength), {}});
  }
  std::vector<FaceMeshPoint> points(kFaceMeshPointCount);
  for (size_t i = 0; i < kFaceMeshPointCount; ++i) points[i] = {output[i * 3], output[i * 3 + 1], output[i * 3 + 2]};
  return points;
}

std::expected<std::vector<float>, std::string> run_face_mesh_session(SessionSlotCell& slot,
                                                                    std::span<const float> tensor) {
  return run_session_single_input(slot,
                                  ModelInputTensor{{1, kFaceMeshSide, kFaceMeshSide, 3}, {tensor.begin(), tensor.end()}});
}

std::expected<std::vector<FaceMeshPoint>, EngineError> eye_segmentation_for_face(SessionSlotCell& slot,
                                                                                 const Rgb8Image& crop) {
  if (crop.width != kFaceMeshSide || crop.height != kFaceMeshSide) {
    return std::unexpected(
        EngineError{fmt::format("输入图像必须是256x256，当前: {}x{}", crop.width, crop.height), {}});
  }
  const std::vector<float> tensor = face_mesh_input_tensor(crop);
  auto output = run_with_gpu_recovery(kFaceMeshModelId, [&] { return run_face_mesh_session(slot, tensor); });
  if (!output) return std::unexpected(std::move(output.error()));
  return face_mesh_points_from_output(*output);
}

}  // namespace engine
