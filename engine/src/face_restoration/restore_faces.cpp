/*
 * Runs one photo through the whole restoration, at a single working size that detection,
 * selection, alignment and paste-back share, so face coordinates need no rescaling between steps.
 * restore_faces prepares the picture, finds and selects the faces and hands them to
 * restore_face_list, which pastes results into a separate canvas while the working picture stays
 * unchanged. Errors travel up as the unexpected value of each step and stop the steps after it.
 * Stage times are gathered along the way and logged as one summary, which is reached only on
 * success.
 */
#include "face_restoration/restore_faces.h"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "face/detection/face_detection.h"
#include "face_restoration/face_selection.h"
#include "face_restoration/paste_restored_face.h"
#include "face_restoration/perf.h"
#include "face_restoration/restoration_detection.h"
#include "face_restoration/restore_one_face.h"
#include "face_restoration/working_size.h"
#include "image/resample.h"
#include "models/onnx_ep_policy.h"
#include "models/registry/loaded_models.h"
#include "runtime/logging.h"

namespace engine {
namespace {

// Takes the picture by value, so one that already has the working size is handed straight back
// without resampling; only a smaller one goes through the triangle filter.
Rgb8Image to_working_size(Rgb8Image image) {
  const WorkingSize size = restoration_working_size(image.width, image.height);
  if (size.width == image.width && size.height == image.height) return image;
  return resize_rgb8(image, size.width, size.height, ResampleFilter::Triangle);
}

// Looks the detector up on each call and turns a missing model into an error before the timer
// starts. The log line with count and provider appears only when detection succeeds; an empty list
// still counts as success here.
std::expected<std::vector<DetectedFace>, EngineError> detect_and_log(const Rgb8Image& working) {
  const auto detector = get_loaded_model_as<ModelKind::face_detection>(kFaceDetectionModelId);
  if (!detector) return std::unexpected(EngineError{"人脸检测模型未加载", {}});
  const WholeMs elapsed;
  auto faces = detect_restoration_faces(*detector, working);
  if (!faces) return faces;
  log_info(kFaceRestorationLogModule, "[fr_perf] 人脸检测(face_detection) {}ms -> {} 张 ep={}", elapsed.count(),
           faces->size(), provider_name(gpu_ep_enabled_for(kFaceDetectionModelId)));
  return faces;
}

}  // namespace

std::expected<FaceLoopResult, EngineError> restore_face_list(const SquareInputModel& model, const Rgb8Image& working,
                                                             const std::vector<DetectedFace>& faces, float fidelity,
                                                             bool greyscale, bool use_parse) {
  // The canvas is a separate copy because later faces are still aligned from `working`. Were
  // pastes written into `working`, a face overlapping an earlier one would be cut from pixels
  // already restored.
  FaceLoopResult result{copy_rgb8(working), {}};
  size_t restored_count = 0;
  for (size_t j = 0; j < faces.size(); ++j) {
    auto restored = restore_one_face(model, model.input_size, working, j, faces[j], fidelity, greyscale);
    // Two layers are unwrapped: the outer failure ends the loop and drops the canvas with all
    // earlier pastes, while an empty optional just moves on to the next face.
    if (!restored) return std::unexpected(std::move(restored.error()));
    if (!*restored) continue;
    const RestoredFace& face = **restored;
    // Faces are numbered from 1 here and in the logs, so index 0 is pasted and reported as face 1
    // even when others are skipped.
    auto pasted = paste_restored_face(result.canvas, model.input_size, face.face, face.matrix, fidelity, use_parse,
                                      static_cast<uint32_t>(j + 1));
    if (!pasted) return std::unexpected(std::move(pasted.error()));
    ++restored_count;
    result.times.align_ms += face.cpu_ms;
    result.times.run_ms += face.run_ms;
    result.times.post_ms += face.post_ms;
    result.times.blend_ms += *pasted;
    log_info(kFaceRestorationLogModule, "[fr_perf] face#{} 完成 blend={}ms infer_onnx={}ms", j + 1, *pasted, face.run_ms);
  }
  // An empty face list ends here too, since the loop then never raises the count.
  if (restored_count == 0) return std::unexpected(EngineError{"未能成功处理任何人脸", {}});
  return result;
}

std::expected<FaceRestoreOutput, EngineError> restore_faces(const SquareInputModel& model, Rgb8Image image,
                                                            bool centre_face_only, bool use_parse, float fidelity) {
  const WholeMs total;
  // Clamped once up front, so the log, the network weight and the paste all use the same value:
  // 1.4 becomes 1 and -0.2 becomes 0. A NaN becomes 0, because std::max keeps its first argument
  // when the comparison is false.
  fidelity = std::min(1.0f, std::max(0.0f, fidelity));
  const WholeMs prep;
  const Rgb8Image working = to_working_size(std::move(image));
  const uint64_t prep_ms = prep.count();
  log_info(kFaceRestorationLogModule, "[fr_perf] 开始处理 {}x{} upscale={} use_parse={} fidelity={} (106对齐)",
           working.width, working.height, 1, use_parse, fidelity);
  const WholeMs grey_time;
  // Decided once from the whole picture, so all faces of a photo take the same colour path.
  const bool greyscale = is_greyscale_photo(working);
  if (greyscale) log_info(kFaceRestorationLogModule, "[fr_perf] 灰度输入检测 {}ms -> true", grey_time.count());
  const WholeMs detect_time;
  auto detected = detect_and_log(working);
  if (!detected) return std::unexpected(std::move(detected.error()));
  const uint64_t detect_ms = detect_time.count();
  auto kept = select_faces(std::move(*detected), working.width, working.height, centre_face_only);
  if (!kept) return std::unexpected(std::move(kept.error()));
  auto loop = restore_face_list(model, working, *kept, fidelity, greyscale, use_parse);
  if (!loop) return std::unexpected(std::move(loop.error()));
  const uint64_t total_ms = total.count();
  // The detection time is measured around detect_and_log, so it includes the model lookup and the
  // logging as well as the detector's run.
  const uint64_t onnx_ms = detect_ms + loop->times.run_ms;
  const std::array<PerfStage, 7> stages{{{"prep", prep_ms},
                                         {"detect_onnx", detect_ms},
                                         {"align_cpu", loop->times.align_ms},
                                         {"codeformer_onnx", loop->times.run_ms},
                                         {"codeformer_post", loop->times.post_ms},
                                         {"blend_cpu", loop->times.blend_ms},
                                         {"cpu_est", total_ms > onnx_ms ? total_ms - onnx_ms : 0}}};
  log_perf_summary(fmt::format("process {}x{}", working.width, working.height), stages, total_ms);
  return FaceRestoreOutput{std::move(loop->canvas), static_cast<uint32_t>(kept->size())};
}

}  // namespace engine
