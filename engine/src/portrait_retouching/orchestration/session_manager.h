// The preview sessions' operations: opening a photo, releasing sessions, saving a session's picture as
// thumbnail files, trimming the app's preview cache folder, and the model checks the renders share.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "image/rgb8_image.h"
#include "portrait_retouching/facade/build_inference_cache.h"
#include "portrait_retouching/orchestration/retouch_inference_cache.h"
#include "runtime/engine_error.h"

namespace engine {

inline constexpr float kSessionFaceScoreThreshold = 0.5f;

// The loaded retouch models; "portrait_generator 未加载" without the generator.
std::expected<RetouchModelSet, EngineError> check_retouch_models();

// The photo's faces from the loaded detector, in detection order; "人脸检测模型未加载" without it.
std::expected<std::vector<RetouchFace>, EngineError> detect_retouch_faces(const Rgb8Image& photo);

// Face detection on the photo, then every model result and one face cache slot per face (a face whose
// precompute failed keeps an empty slot, so faces and caches stay paired). "人脸检测模型未加载" without
// the detector; the detector's error.
std::expected<RetouchInferenceCache, EngineError> detect_and_build_session_cache(const RetouchModelSet& models,
                                                                                 const Rgb8Image& photo);

// Opens the photo as a session (or returns the current picture of the id's session, ignoring the other
// arguments) and answers the packed preview. max_side 0 keeps the decoded size. A full opening answers once
// the faces are found and builds the other model results on a thread of its own, which its first full render
// waits for; a colour-only session builds them all at its first full render.
std::expected<std::vector<uint8_t>, EngineError> open_preview_session(const std::string& path, int64_t image_id,
                                                                      uint32_t max_side, bool color_only);

// An id without a session is no error. Both return freed heap memory afterwards.
void release_preview_session(int64_t image_id);
void release_all_preview_sessions();

// Why the body sliders leave some persons of the session's photo alone ("从左数第 2 人未识别到…"); empty when
// every person is found, the photo shows one person, or a colour-only session has not run its models yet.
// "预览会话不存在: " and the id without a session.
std::expected<std::string, EngineError> preview_body_notice(int64_t image_id);

// Writes "{id}_thumb_{tag}.jpg" (longer side at most `side`) and "{id}_preview_{tag}.jpg" (full size) into
// the folder, each through a ".tmp" file renamed into place, and answers the thumbnail's path. The tag must
// be lower-case letters and digits.
std::expected<std::string, EngineError> save_preview_thumbnail(int64_t image_id, const std::string& folder,
                                                               uint32_t side, const std::string& tag);

// Deletes the oldest regular files of a folder named "cache" until their sizes sum to at most the limit.
// A missing folder is success; a folder with another name, or a symbolic link (trailing separators or
// not), is refused untouched, and a folder whose status cannot be read fails with the system's reason.
std::expected<void, EngineError> cleanup_disk_cache(const std::string& folder, uint64_t limit_bytes);

}  // namespace engine
