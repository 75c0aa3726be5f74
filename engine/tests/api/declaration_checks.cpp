// Bridge functions wired against their declarations. The file builds as is; each VEXILO_MISMATCH_ case
// swaps in one function whose types drift from its declaration, which must fail the build.
#include <array>
#include <expected>
#include <string>
#include <vector>

#include "api/wire_function.h"
#include "bridge/declarations/eyes_smart_pick.h"
#include "bridge/declarations/face_cluster.h"
#include "runtime/engine_error.h"
#include "runtime/progress_sink.h"

namespace engine::declaration_checks {

#if defined(VEXILO_MISMATCH_float_for_double)
// A float converts to double silently in an ordinary call, so this drift shows only when the
// parameter types themselves are compared.
std::expected<std::vector<bridge::FaceCluster>, EngineError> cluster(std::vector<bridge::ClusterFaceInput> inputs,
                                                                     float similarity_threshold);
#else
std::expected<std::vector<bridge::FaceCluster>, EngineError> cluster(std::vector<bridge::ClusterFaceInput> inputs,
                                                                     double similarity_threshold);
#endif

#if defined(VEXILO_MISMATCH_other_result)
// The arguments agree here and only the result drifts, from float to double.
std::expected<double, EngineError> measure_eye_open(std::string path, bridge::FaceBox box, float threshold);
#else
std::expected<float, EngineError> measure_eye_open(std::string path, bridge::FaceBox box, float threshold);
#endif

#if defined(VEXILO_MISMATCH_missing_argument)
// One argument fewer: the trailing bool of the declaration is not taken.
std::expected<std::vector<std::string>, EngineError> ocr(std::string image_path);
#else
std::expected<std::vector<std::string>, EngineError> ocr(std::string image_path, bool fast_ocr);
#endif

#if defined(VEXILO_MISMATCH_other_stream_item)
// The sink is typed, but with the progress record of another function, so its items would be
// encoded in the wrong shape.
std::expected<std::vector<std::string>, EngineError> ocr_batch(std::vector<std::string> image_paths, bool fast_ocr,
                                                               ProgressSinkOf<bridge::ClusterProgress> progress);
#elif defined(VEXILO_MISMATCH_untyped_stream)
// A sink without an item type says nothing about what is streamed, and counts as a mismatch as
// well.
std::expected<std::vector<std::string>, EngineError> ocr_batch(std::vector<std::string> image_paths, bool fast_ocr,
                                                               ProgressSink progress);
#else
std::expected<std::vector<std::string>, EngineError> ocr_batch(std::vector<std::string> image_paths, bool fast_ocr,
                                                               ProgressSinkOf<bridge::OcrBatchProgress> progress);
#endif

// Each function is a template argument, so a pairing that does not fit is rejected while this is
// compiled, with nothing run. The functions above are declared without bodies, which is enough for
// that.
std::array<WireFunction, 4> wired() {
  using bridge::FunctionId;
  // The id alone ties a function to its declaration; the C++ names are free, as `ocr` under
  // ocr_detect shows.
  return {wire_function<FunctionId::cluster_faces, cluster>,
          wire_function<FunctionId::measure_eye_open_for_face_bbox, measure_eye_open>,
          wire_function<FunctionId::ocr_detect, ocr>,
          wire_function<FunctionId::ocr_detect_batch_with_progress, ocr_batch>};
}

}  // namespace engine::declaration_checks
