/*
 * Holds the sessions in a map by image id and dates them with an injected clock, so insert can
 * evict the stalest ones. The store takes no lock itself; lock_preview_sessions hands out the
 * guard that callers hold while they use it. A pointer from find lasts until its entry is erased
 * by remove, clear or an eviction.
 */
#include "portrait_retouching/orchestration/preview_session_store.h"

#include <utility>

#include "portrait_retouching/retouch_log.h"
#include "runtime/logging.h"
#include "runtime/no_destructor.h"

namespace engine {

PreviewSessionStore::PreviewSessionStore(Clock clock) : _clock(std::move(clock)) {}

// Looking a session up leaves its age as it was; only touch and insert renew it.
PreviewSession* PreviewSessionStore::find(int64_t image_id) {
  const auto found = _sessions.find(image_id);
  return found == _sessions.end() ? nullptr : &found->second;
}

void PreviewSessionStore::touch(PreviewSession& session) const { session.last_access = _clock(); }

void PreviewSessionStore::insert(int64_t image_id, PreviewSession session) {
  touch(session);
  _sessions.insert_or_assign(image_id, std::move(session));
  evict_beyond_limit(image_id);
}

void PreviewSessionStore::evict_beyond_limit(int64_t kept_id) {
  while (_sessions.size() > kMaxPreviewSessions) {
    auto oldest = _sessions.end();
    for (auto it = _sessions.begin(); it != _sessions.end(); ++it) {
      // The session just inserted is passed over, so a clock giving equal stamps cannot make it
      // evict itself.
      if (it->first == kept_id) continue;
      if (oldest == _sessions.end() || it->second.last_access < oldest->second.last_access) oldest = it;
    }
    if (oldest == _sessions.end()) return;
    // The id is copied first because erase invalidates the iterator.
    const int64_t evicted = oldest->first;
    _sessions.erase(oldest);
    log_info(kRetouchLogModule, "[session] LRU淘汰会话: {}", evicted);
  }
}

bool PreviewSessionStore::remove(int64_t image_id) { return _sessions.erase(image_id) > 0; }

std::size_t PreviewSessionStore::clear() {
  const std::size_t dropped = _sessions.size();
  _sessions.clear();
  return dropped;
}

PreviewSessionMap& preview_sessions() {
  static NoDestructor<PreviewSessionMap> map;
  return map.get();
}

PreviewSessionMap::Guard lock_preview_sessions(PreviewSessionMap& map) {
  PreviewSessionMap::Guard guard = map.lock();
  if (guard.poisoned()) throw PreviewSessionsPoisoned();
  return guard;
}

}  // namespace engine
