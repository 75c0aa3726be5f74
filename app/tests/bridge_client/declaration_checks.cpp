// Calls of bridge functions checked against their declarations. The file builds as is; each
// VEXILO_MISMATCH_ case swaps in one call whose arguments drift from the declaration, which must fail
// the build.
#include <bridge/declarations/eyes_smart_pick.h>
#include <bridge/declarations/face_cluster.h>
#include <bridge/declarations/image_tools.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bridge_client/engine_api_client.h"

namespace declaration_checks {

using bridge::FunctionId;

QCoro::Task<bridge::EyeStateResult> eyeState(EngineApiClient& client) {
#if defined(VEXILO_MISMATCH_double_for_float)
  return client.call<FunctionId::detect_eye_state>(std::string("a.jpg"), 0.5);
#else
  return client.call<FunctionId::detect_eye_state>(std::string("a.jpg"), 0.5f);
#endif
}

QCoro::Task<std::vector<uint8_t>> resized(EngineApiClient& client) {
#if defined(VEXILO_MISMATCH_int_for_uint32)
  return client.call<FunctionId::resize_image>(std::string("a.jpg"), 1024, uint8_t{90});
#else
  return client.call<FunctionId::resize_image>(std::string("a.jpg"), uint32_t{1024}, uint8_t{90});
#endif
}

QCoro::Task<std::vector<std::string>> badgeTexts(EngineApiClient& client) {
#if defined(VEXILO_MISMATCH_missing_argument)
  return client.call<FunctionId::ocr_detect>(std::string("a.jpg"));
#else
  return client.call<FunctionId::ocr_detect>(std::string("a.jpg"), true);
#endif
}

EngineStream<bridge::OcrBatchProgress> badgeTextBatch(EngineApiClient& client) {
  const std::vector<std::string> paths{"a.jpg"};
#if defined(VEXILO_MISMATCH_stream_out_of_place)
  return client.callStream<FunctionId::ocr_detect_batch_with_progress>(kStreamSink, paths, true);
#else
  return client.callStream<FunctionId::ocr_detect_batch_with_progress>(paths, true, kStreamSink);
#endif
}

}  // namespace declaration_checks
