/*
 * Turns one detected face into a restored square picture plus the matrix the paste-back needs. The
 * face is aligned from the working picture, converted to a tensor, run through the network and,
 * for grey photos, recoloured against its own aligned input. Only an alignment failure is treated
 * as a skip; a failed run is returned as an error. Timings are taken per step and carried in the
 * result for the caller's sums.
 */
#include "face_restoration/restore_one_face.h"

#include <algorithm>

#include "face_restoration/codeformer_run.h"
#include "face_restoration/face_alignment.h"
#include "face_restoration/grey_transfer.h"
#include "face_restoration/perf.h"
#include "models/onnx_ep_policy.h"
#include "models/registry/gpu_recovery.h"
#include "runtime/logging.h"

namespace engine {
namespace {

// Fill colour handed to the alignment warp; its three values are close together, so it is almost
// neutral grey.
constexpr std::array<uint8_t, 3> kAlignFill{132, 133, 135};

}  // namespace

// Chains landmarks, matrix and warp, and returns the first error unchanged. The matrix depends
// only on the five points and the template, while `side` sets just the size of the warped picture.
// The matrix is returned too because paste_restored_face needs it to put the face back.
std::expected<AlignedInput, EngineError> align_for_restoration(const Rgb8Image& working, const DetectedFace& face,
                                                               uint32_t side) {
  auto five = face_five_points(working, face);
  if (!five) return std::unexpected(std::move(five.error()));
  auto matrix = similarity_to_template(*five, kFaceTemplate512);
  if (!matrix) return std::unexpected(std::move(matrix.error()));
  auto aligned = warp_affine_rgb(working, *matrix, side, side, kAlignFill);
  if (!aligned) return std::unexpected(std::move(aligned.error()));
  return AlignedInput{std::move(*aligned), *matrix};
}

OneFaceOutcome restore_one_face(const SquareInputModel& model, uint32_t side, const Rgb8Image& working,
                                size_t face_index, const DetectedFace& face, float fidelity, bool greyscale) {
  const WholeMs total;
  const size_t number = face_index + 1;
  log_info(kFaceRestorationLogModule, "[fr_perf] --- 人脸 #{} ---", number);
  const WholeMs align_time;
  auto aligned = align_for_restoration(working, face, side);
  // The error is turned into an empty result here, after its text is logged, so one face that
  // cannot be aligned does not cost the others.
  if (!aligned) {
    log_warn(kFaceRestorationLogModule, "[fr_perf] 人脸 #{} 对齐失败: {}", number, aligned.error().text());
    return std::nullopt;
  }
  const uint64_t align_ms = align_time.count();
  log_info(kFaceRestorationLogModule, "[fr_perf] face#{} align_cpu {}ms", number, align_ms);
  const WholeMs tensor_time;
  const std::vector<float> tensor = codeformer_input_tensor(aligned->face);
  const uint64_t tensor_ms = tensor_time.count();
  log_info(kFaceRestorationLogModule, "[fr_perf] face#{} preprocess_cpu {}ms", number, tensor_ms);
  const double weight = std::min(1.0f, std::max(0.0f, fidelity));
  const WholeMs run_time;
  // The run is passed as a callable, and `*model.slot` is read inside it, so each call uses what
  // the slot holds at that moment. The tensor is captured by reference and stays unchanged, which
  // lets the same input serve a repeated run.
  auto output = run_with_gpu_recovery(kFaceRestorationModelId,
                                      [&] { return run_codeformer(*model.slot, tensor, side, weight); });
  if (!output) return std::unexpected(std::move(output.error()));
  log_info(kFaceRestorationLogModule, "[fr_perf] face#{} codeformer pack={}ms onnx_run={}ms post={}ms total={}ms ep={} weight={}",
           number, output->prep_ms, output->run_ms, output->post_ms, run_time.count(),
           provider_name(gpu_ep_enabled_for(kFaceRestorationModelId)), weight);
  // The CPU time is left at 0 for now, because the grey transfer still has to be measured.
  RestoredFace restored{std::move(output->image), aligned->matrix, 0, output->run_ms, output->post_ms};
  const WholeMs grey_time;
  // The aligned input serves as the reference, so `aligned` must stay intact until this point;
  // only its matrix was copied above.
  if (greyscale) restored.face = grey_colour_transfer(restored.face, aligned->face);
  const uint64_t grey_ms = grey_time.count();
  if (grey_ms >= 1) log_info(kFaceRestorationLogModule, "[fr_perf] face#{} adain_cpu {}ms", number, grey_ms);
  log_info(kFaceRestorationLogModule,
           "[fr_perf] face#{} infer阶段 {}ms (align={} prep={} codeformer_onnx={} codeformer_post={} adain={})", number,
           total.count(), align_ms, tensor_ms, restored.run_ms, restored.post_ms, grey_ms);
  // Tensor and grey time are folded in with alignment: 4, 3 and 2 ms give 9, which the caller's
  // summary shows under align_cpu.
  restored.cpu_ms = align_ms + tensor_ms + grey_ms;
  return restored;
}

}  // namespace engine
