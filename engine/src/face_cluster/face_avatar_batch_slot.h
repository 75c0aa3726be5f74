// LAST_FACE_AVATAR_BATCH: the avatars of the last finished batch, kept until the app takes them.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <vector>

#include "runtime/engine_error.h"
#include "runtime/poisonable.h"

namespace engine {

// One JPEG per requested face, in request order; empty where the face could not be cut.
using FaceAvatarBatchResult = std::vector<std::vector<uint8_t>>;
using FaceAvatarBatchSlot = Poisonable<std::optional<FaceAvatarBatchResult>>;

inline constexpr const char* kNoFaceAvatarBatchResult = "无批量裁头像结果";
inline constexpr const char* kPoisonedLockText = "poisoned lock: another task failed inside";

// The process-wide slot.
FaceAvatarBatchSlot& last_face_avatar_batch();

// Replaces the content. A slot whose lock a failed holder broke keeps it, the result is dropped, and the
// error is "LAST_FACE_AVATAR_BATCH lock: {}".
std::expected<void, EngineError> store_face_avatar_batch(FaceAvatarBatchSlot& slot, FaceAvatarBatchResult result);

// Takes the content out, leaving the slot empty. Errors: "无批量裁头像结果", "LAST_FACE_AVATAR_BATCH lock: {}".
std::expected<FaceAvatarBatchResult, EngineError> take_face_avatar_batch(FaceAvatarBatchSlot& slot);

// Bridge function getLastFaceAvatarBatchResult: take_face_avatar_batch of the process-wide slot.
std::expected<FaceAvatarBatchResult, EngineError> get_last_face_avatar_batch_result();

}  // namespace engine
