// The gate that lets only a few single face avatars decode at the same time.
#pragma once

#include <cstdint>
#include <functional>

#include "image/decode_budget.h"

namespace engine {

inline constexpr uint32_t kSingleAvatarLimit = 4;

// A budget of `limit` units (at least 1) that each avatar books one of.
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
  DecodeBudget slots_;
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
