/*
 * Opens preview sessions: an id that already has one gets its current picture back, otherwise the
 * file is decoded, its preview packed, and a session prepared and put into the shared store. The
 * store is locked for the lookup and again for the insert, not during the decoding and face
 * detection between them. An opening leaves the session's inference cache empty: a colour-only
 * session keeps the 8-bit picture for later, while a full one hands picture and faces to a pending
 * task. The model check and face detection here also serve the export.
 */
#include "portrait_retouching/orchestration/session_manager.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#include "face/detection/face_detection.h"
#include "image/exif/exif_orientation.h"
#include "image/open_image.h"
#include "image/raw/raw_extensions.h"
#include "models/registry/loaded_models.h"
#include "portrait_retouching/orchestration/elapsed_ms.h"
#include "portrait_retouching/orchestration/preview_session_store.h"
#include "portrait_retouching/orchestration/retouch_photo.h"
#include "portrait_retouching/retouch_log.h"
#include "runtime/logging.h"

namespace engine {
namespace {

EngineError session_error(std::string message) { return EngineError{std::move(message), {}}; }

// The file is opened before decoding so that a missing or unreadable file reads differently from one
// the decoder refuses.
std::optional<std::string> unreadable_reason(const std::string& path) {
  // Cleared so that a failed open cannot report an error left behind by an earlier call.
  errno = 0;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return std::string(std::strerror(errno));
  std::fclose(file);
  return std::nullopt;
}

// Only writes the log; no pixels are turned here. A file without an orientation, or with the
// normal one, logs nothing.
void log_applied_orientation(const std::string& path) {
  const auto orientation = read_exif_orientation(path);
  if (!orientation || *orientation == ExifOrientation::Normal) return;
  log_info(kRetouchLogModule, "[session] EXIF orientation={} 已应用", orientation_code(*orientation));
}

std::expected<RetouchPhoto, EngineError> decode_session_photo(const std::string& path, uint32_t max_side) {
  // RAW files branch off before the readability check, so a RAW file that cannot be opened ends
  // with the development's own error, not with the message below.
  if (is_raw_extension(path)) return develop_raw_photo(path, max_side);
  if (auto reason = unreadable_reason(path)) return std::unexpected(session_error(fmt::format("无法读取图像 {}: {}", path, *reason)));
  auto decoded = open_whole_image(path);
  if (!decoded) return std::unexpected(session_error(fmt::format("无法加载图像 {}: {}", path, decoded.error().text())));
  log_applied_orientation(path);
  return photo_from_decoded(std::move(*decoded), max_side);
}

// The reused session's current picture, packed; nothing when the id has no session.
std::optional<std::vector<uint8_t>> reuse_open_session(int64_t image_id) {
  // The lock stays held until the picture is packed, because the session pointer refers into the
  // store and another thread could otherwise release the session during the conversion.
  auto sessions = lock_preview_sessions();
  PreviewSession* session = sessions->find(image_id);
  if (session == nullptr) return std::nullopt;
  sessions->touch(*session);
  auto rgb8 = working_rgb_to_rgb8(current_picture(*session));
  // A failed conversion answers like a missing session, so the opening goes on to decode the file.
  if (!rgb8) return std::nullopt;
  return pack_rgb_preview(*rgb8);
}

std::expected<std::vector<RetouchFace>, EngineError> detect_logged_faces(const Rgb8Image& photo) {
  const ElapsedMs detection_time;
  auto faces = detect_retouch_faces(photo);
  if (faces) log_info(kRetouchLogModule, "[cache] 人脸检测: {} 个, {} ms", faces->size(), detection_time.count());
  return faces;
}

// A full opening finds the faces before its first frame and builds the other model results behind it.
std::expected<PreviewSession, EngineError> build_session(RetouchPhoto photo, bool color_only) {
  PreviewSession session;
  session.inference_deferred = color_only;
  if (color_only) {
    log_info(kRetouchLogModule, "[session] color_only 模式，跳过人脸推理");
    session.context = make_pipeline_context(std::move(photo.working), RetouchInferenceCache{}, false);
    // The models have not seen this photo yet, so its 8-bit picture is kept for them; only the
    // working image went into the context.
    session.deferred_image = std::move(photo.rgb8);
    return session;
  }
  // Checked before detection, so a missing model ends the opening without the time detection
  // takes.
  auto models = check_retouch_models();
  if (!models) return std::unexpected(std::move(models.error()));
  auto faces = detect_logged_faces(photo.rgb8);
  if (!faces) return std::unexpected(std::move(faces.error()));
  // Deferred here too: the faces are known, but the context below starts with an empty cache and
  // the results come through the pending task.
  session.inference_deferred = true;
  session.context = make_pipeline_context(std::move(photo.working), RetouchInferenceCache{}, false);
  // The task owns the models, the picture and the faces, since the locals they came from are gone
  // once this function returns. It is mutable because its call moves the faces out, so it can be
  // run only once.
  session.pending_inference = std::make_shared<PendingInference>(
      [models = std::move(*models), rgb8 = std::move(photo.rgb8), faces = std::move(*faces)]() mutable
      -> std::expected<RetouchInferenceCache, EngineError> {
        return build_session_inference_cache(models, rgb8, std::move(faces));
      });
  return session;
}

}  // namespace

std::expected<RetouchModelSet, EngineError> check_retouch_models() {
  if (!portrait_generator_session()) return std::unexpected(session_error("portrait_generator 未加载"));
  return loaded_retouch_models();
}

// A photo without faces is a success with an empty list; only a missing detector or a failed
// detection is an error.
std::expected<std::vector<RetouchFace>, EngineError> detect_retouch_faces(const Rgb8Image& photo) {
  const auto detector = get_loaded_model_as<ModelKind::face_detection>(kFaceDetectionModelId);
  if (!detector) return std::unexpected(session_error("人脸检测模型未加载"));
  auto detected = detect_faces_tiled_rgb8(*detector, photo, photo.width, photo.height, kSessionFaceScoreThreshold);
  if (!detected) return std::unexpected(std::move(detected.error()));
  std::vector<RetouchFace> faces;
  faces.reserve(detected->size());
  for (const DetectedFace& face : *detected) faces.push_back(retouch_face_from_detection(face));
  return faces;
}

// Does in one call, for a caller that waits, the two steps that a full opening splits: detection
// first, then the model results.
std::expected<RetouchInferenceCache, EngineError> detect_and_build_session_cache(const RetouchModelSet& models,
                                                                                 const Rgb8Image& photo) {
  auto faces = detect_logged_faces(photo);
  if (!faces) return std::unexpected(std::move(faces.error()));
  return build_session_inference_cache(models, photo, std::move(*faces));
}

std::expected<std::vector<uint8_t>, EngineError> open_preview_session(const std::string& path, int64_t image_id,
                                                                      uint32_t max_side, bool color_only) {
  const ElapsedMs elapsed;
  log_info(kRetouchLogModule, "[session] init: image_id={}, path={}, color_only={}", image_id, path, color_only);
  if (auto reused = reuse_open_session(image_id)) {
    log_info(kRetouchLogModule, "[session] 复用已有会话: {} ms", elapsed.count());
    return std::move(*reused);
  }
  auto photo = decode_session_photo(path, max_side);
  if (!photo) return std::unexpected(std::move(photo.error()));
  log_info(kRetouchLogModule, "[session] 读图+预处理: {} ms", elapsed.count());
  // Packed before the photo is moved into the session below.
  std::vector<uint8_t> preview = pack_rgb_preview(photo->rgb8);
  auto session = build_session(std::move(*photo), color_only);
  if (!session) return std::unexpected(std::move(session.error()));
  // Inserted last, so an opening that fails while decoding, checking models or detecting faces
  // adds nothing to the store.
  lock_preview_sessions()->insert(image_id, std::move(*session));
  log_info(kRetouchLogModule, "[session] init完成: {} ms", elapsed.count());
  return preview;
}

}  // namespace engine
