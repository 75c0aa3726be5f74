#include "face_cluster/face_avatar_batch_slot.h"

#include <fmt/format.h>

#include "runtime/no_destructor.h"

namespace engine {
namespace {

EngineError lock_error() { return EngineError{fmt::format("LAST_FACE_AVATAR_BATCH lock: {}", kPoisonedLockText), {}}; }

}  // namespace

FaceAvatarBatchSlot& last_face_avatar_batch() {
  static NoDestructor<FaceAvatarBatchSlot> slot;
  return slot.get();
}

std::expected<void, EngineError> store_face_avatar_batch(FaceAvatarBatchSlot& slot, FaceAvatarBatchResult result) {
  auto content = slot.lock();
  if (content.poisoned()) return std::unexpected(lock_error());
  *content = std::move(result);
  return {};
}

std::expected<FaceAvatarBatchResult, EngineError> take_face_avatar_batch(FaceAvatarBatchSlot& slot) {
  auto content = slot.lock();
  if (content.poisoned()) return std::unexpected(lock_error());
  if (!content->has_value()) return std::unexpected(EngineError{kNoFaceAvatarBatchResult, {}});
  FaceAvatarBatchResult result = std::move(**content);
  content->reset();
  return result;
}

std::expected<FaceAvatarBatchResult, EngineError> get_last_face_avatar_batch_result() {
  return take_face_avatar_batch(last_face_avatar_batch());
}

}  // namespace engine
