// What a preview session's photo tells about the persons its body sliders leave alone.
#include <fmt/format.h>

#include "portrait_retouching/orchestration/preview_session_store.h"
#include "portrait_retouching/orchestration/session_manager.h"

namespace engine {

std::expected<std::string, EngineError> preview_body_notice(int64_t image_id) {
  auto sessions = lock_preview_sessions();
  const PreviewSession* session = sessions->find(image_id);
  if (session == nullptr) return std::unexpected(EngineError{fmt::format("预览会话不存在: {}", image_id), {}});
  return session->context.inference_cache.body_notice;
}

}  // namespace engine
