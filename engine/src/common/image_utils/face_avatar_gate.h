// The gate that lets only a few single face avatars decode at the same time.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace engine {

inline constexpr uint32_t kSingleAvatarLimit = 4;

class SingleAvatarGate {
 public:
  // on_wait runs under the lock each time an entry starts to wait (a seam for tests).
  explicit SingleAvatarGate(uint32_t limit = kSingleAvatarLimit, std::function<void()> on_wait = {});

  // Waits while `limit` avatars are in progress, then counts this one.
  void enter();
  // Counts one less (never below zero) and wakes every waiter.
  void leave();
  uint32_t in_progress() const;

 private:
  const uint32_t limit_;
  std::function<void()> on_wait_;
  mutable std::mutex mutex_;
  std::condition_variable room_;
  uint32_t in_progress_ = 0;
};

// The engine's one gate, limit 4.
SingleAvatarGate& single_avatar_gate();

// Enters on construction; leaves on leave() or destruction, whichever comes first.
class SingleAvatarTicket {
 public:
  explicit SingleAvatarTicket(SingleAvatarGate& gate);
  ~SingleAvatarTicket() { leave(); }
  SingleAvatarTicket(const SingleAvatarTicket&) = delete;
  SingleAvatarTicket& operator=(const SingleAvatarTicket&) = delete;

  void leave();

 private:
  SingleAvatarGate& gate_;
  bool inside_ = true;
};

}  // namespace engine
