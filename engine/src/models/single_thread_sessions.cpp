#include "models/single_thread_sessions.h"

#include <algorithm>
#include <exception>
#include <expected>
#include <optional>
#include <thread>
#include <utility>

#include "models/model_source_session.h"
#include "models/onnx_runtime/session_slot.h"
#include "runtime/logging.h"

namespace engine {

SingleThreadSessions open_single_thread_sessions(std::string_view model_id, const PlainFileSource& file, uint32_t count,
                                                 std::string_view log_module) {
  SingleThreadSessions sessions;
  if (count == 0) return sessions;
  const auto bytes = bundle_model_bytes(file.relative_path);
  std::vector<std::optional<std::expected<ModelSession, EngineError>>> opened(count);
  {
    std::vector<std::jthread> opening;
    opening.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
      opening.emplace_back([&, i] {
        try {
          // Every run of these models has an input of the same shape: each run grows the arena alike.
          opened[i] = open_model_session(model_id, file.file_path, bytes, 1, RunArena::keep_between_runs);
        } catch (const std::exception& e) {
          opened[i] = std::unexpected(EngineError{e.what(), {}});
        }
      });
    }
  }
  for (auto& session : opened) {
    if (!*session) {
      log_warn(log_module, "单线程 {} 会话打开失败: {}", model_id, session->error().text());
      continue;
    }
    sessions.push_back(std::make_shared<SlotModel>(SlotModel{make_session_slot(std::move(**session))}));
  }
  return sessions;
}

uint32_t sessions_within(uint64_t share_bytes, uint64_t session_bytes, uint32_t wanted) {
  const uint64_t fit = share_bytes / session_bytes;
  const auto size = static_cast<uint32_t>(std::min<uint64_t>(wanted, fit));
  return size >= 2 ? size : 0;
}

}  // namespace engine
