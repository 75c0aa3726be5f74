/*
 * Decides whether a batch can afford a second session of the face detector, opens it from the
 * loaded model's file and shares it out among the workers. Failing to open it is not an error: a
 * null session means that the loaded detector is used.
 */
#include "optimal_group_photo/import_detector_sessions.h"

#include <string_view>
#include <utility>

#include "face/detection/face_detection.h"
#include "models/model_source_session.h"
#include "models/onnx_runtime/session_slot.h"
#include "models/registry/model_sources.h"
#include "optimal_group_photo/import_face_records.h"
#include "runtime/logging.h"

namespace engine {

bool second_detector_session_fits(uint64_t guard_capacity, uint64_t largest_request, uint32_t workers) {
  // This check must come first, since the unsigned subtraction below would wrap on a smaller
  // guard. With a guard of 512 MiB, the largest photo may ask for up to 384 MiB.
  if (workers < 2 || guard_capacity < kSecondDetectorSessionBytes) return false;
  return guard_capacity - kSecondDetectorSessionBytes >= largest_request;
}

std::shared_ptr<SlotModel> open_second_face_detector() {
  const std::optional<PlainFileSource> file = find_plain_file_source(kFaceDetectionModelId);
  if (!file) {
    log_info(kImportPipelineLogModule, "[ogp 导入] 人脸检测模型无文件来源，只用一个检测会话");
    return nullptr;
  }
  auto session = open_model_session(kFaceDetectionModelId, file->file_path, file->relative_path);
  if (!session) {
    log_warn(kImportPipelineLogModule, "[ogp 导入] 第二个人脸检测会话打开失败，只用一个: {}", session.error().text());
    return nullptr;
  }
  return std::make_shared<SlotModel>(SlotModel{make_session_slot(std::move(*session))});
}

ImportDetectorSessions::ImportDetectorSessions(std::shared_ptr<SlotModel> second) : second_(std::move(second)) {}

std::shared_ptr<SlotModel> ImportDetectorSessions::for_worker(uint32_t worker) const {
  // Workers 1, 3, 5 share the second session; workers 0, 2, 4 get null.
  return worker % 2 == 1 ? second_ : nullptr;
}

}  // namespace engine
