#include "face_cluster/face_avatar_gate.h"

#include <utility>

#include "runtime/no_destructor.h"

namespace engine {

SingleAvatarGate::SingleAvatarGate(uint32_t limit, std::function<void()> on_wait)
    : slots_(limit, std::move(on_wait)) {}

void SingleAvatarGate::enter() { slots_.acquire(1); }

void SingleAvatarGate::leave() { slots_.release(1); }

uint32_t SingleAvatarGate::in_progress() const { return static_cast<uint32_t>(slots_.in_use()); }

SingleAvatarGate& single_avatar_gate() {
  static NoDestructor<SingleAvatarGate> gate;
  return gate.get();
}

SingleAvatarTicket::SingleAvatarTicket(SingleAvatarGate& gate) : gate_(gate) { gate_.enter(); }

void SingleAvatarTicket::leave() {
  if (!inside_) return;
  inside_ = false;
  gate_.leave();
}

}  // namespace engine
