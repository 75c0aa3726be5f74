/*
 * Counts the avatars in progress under one mutex and makes further ones wait on a condition
 * variable until the count drops below the limit. SingleAvatarTicket pairs its enter() with one
 * leave().
 */
#include "common/image_utils/face_avatar_gate.h"

#include "common/no_destructor.h"

namespace engine {

SingleAvatarGate::SingleAvatarGate(uint32_t limit, std::function<void()> on_wait)
    : limit_(limit), on_wait_(std::move(on_wait)) {}

void SingleAvatarGate::enter() {
  std::unique_lock lock(mutex_);
  while (in_progress_ >= limit_) {
    if (on_wait_) on_wait_();
    room_.wait(lock);
  }
  ++in_progress_;
}

void SingleAvatarGate::leave() {
  {
    const std::lock_guard lock(mutex_);
    if (in_progress_ > 0) --in_progress_;
  }
  room_.notify_all();
}

uint32_t SingleAvatarGate::in_progress() const {
  const std::lock_guard lock(mutex_);
  return in_progress_;
}

SingleAvatarGate& single_avatar_gate() {
  static NoDestructor<SingleAvatarGate> gate;
  return gate.get();
}

SingleAvatarTicket::SingleAvatarTicket(SingleAvatarGate& gate) : gate_(gate) { gate_.enter(); }

void SingleAvatarTicket::leave() {
  // Lets an early leave() and the destructor both run while the gate is counted down once.
  if (!inside_) return;
  inside_ = false;
  gate_.leave();
}

}  // namespace engine
