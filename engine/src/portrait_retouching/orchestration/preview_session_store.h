// The process-wide preview sessions by image id, at most five, the least recently used evicted first.
// One lock guards the map and every session in it; an exception that escaped while it was held marks it,
// and every later session call then ends as a panic.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <unordered_map>

#include "portrait_retouching/orchestration/preview_session.h"
#include "runtime/poisonable.h"

namespace engine {

inline constexpr std::size_t kMaxPreviewSessions = 5;

class PreviewSessionStore {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  explicit PreviewSessionStore(Clock clock = &std::chrono::steady_clock::now);

  PreviewSession* find(int64_t image_id);
  void touch(PreviewSession& session) const;
  // Replaces a session of the same id (an overlapping opening that finished first), stamps it as just
  // used, then evicts the least recently used other sessions down to five, logging each.
  void insert(int64_t image_id, PreviewSession session);
  bool remove(int64_t image_id);
  // The number of sessions dropped.
  std::size_t clear();
  std::size_t size() const { return _sessions.size(); }

 private:
  void evict_beyond_limit(int64_t kept_id);

  Clock _clock;
  std::unordered_map<int64_t, PreviewSession> _sessions;
};

using PreviewSessionMap = Poisonable<PreviewSessionStore>;

// Created empty on first use.
PreviewSessionMap& preview_sessions();

// What a session call throws when it finds the lock marked by an earlier failure: the job's panic reply.
class PreviewSessionsPoisoned : public std::runtime_error {
 public:
  PreviewSessionsPoisoned() : std::runtime_error("预览会话锁已中毒") {}
};

// The locked map; throws PreviewSessionsPoisoned when the mark is set.
PreviewSessionMap::Guard lock_preview_sessions(PreviewSessionMap& map = preview_sessions());

}  // namespace engine
