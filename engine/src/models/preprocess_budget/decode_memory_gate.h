// The gate through which every worker of a batch job reserves memory for one photo before decoding it.
//
// Reservations add up to at most the gate's limit, except that a photo larger than the limit runs alone
// once nothing else is reserved; while such a photo waits, no new ordinary reservation starts.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "runtime/poisonable.h"

namespace engine {

class DecodeMemoryGate {
 public:
  // on_wait runs, without the gate's lock, each time a request finds no room and starts to wait (a seam
  // for tests).
  explicit DecodeMemoryGate(uint64_t limit, std::function<void()> on_wait = {});

  uint64_t bytes_in_use();
  uint64_t limit();
  uint32_t waiting_oversize();

  // Blocks until `amount` is reserved (true; at once for 0) or, when cancellable, until the task is
  // marked cancelled (false). Waiters wake on every release and check cancellation every 2 ms.
  bool wait(uint64_t amount, bool cancellable, uint64_t task_id);
  // Gives `amount` back (never below 0); 0 changes nothing.
  void release(uint64_t amount);
  // Lowers the limit to `limit` when that is smaller; never raises it.
  void lower_limit(uint64_t limit);

 private:
  struct State {
    uint64_t bytes_in_use = 0;
    uint64_t limit = 0;
    uint32_t waiting_oversize = 0;
  };
  enum class Admission { admitted, wait };
  Admission try_admit(uint64_t amount, bool& announced_oversize);
  void withdraw_oversize_announcement();

  Poisonable<State> state_;
  std::function<void()> on_wait_;
  struct Wakeup;
  std::shared_ptr<Wakeup> wakeup_;
};

using SharedDecodeMemoryGate = std::shared_ptr<DecodeMemoryGate>;

// Bytes that decoding the file is expected to need: width × height × 20 from its header, else its length
// × 8, else 0 (saturating).
uint64_t estimate_decode_bytes(std::string_view path);

bool wait_for_preprocess_budget(DecodeMemoryGate& gate, uint64_t amount, bool cancellable, uint64_t task_id);
void release_decode_memory(DecodeMemoryGate& gate, uint64_t amount);
// Recomputes the budget from the current memory figures and lowers the gate's limit to it when smaller.
void refresh_preprocess_budget(DecodeMemoryGate& gate);

// A reservation held from a successful wait until it goes, so every way out of a worker gives it back.
class DecodeMemoryReservation {
 public:
  DecodeMemoryReservation() = default;
  // Waits as `wait_for_preprocess_budget`; `reserved()` tells whether the wait succeeded.
  DecodeMemoryReservation(SharedDecodeMemoryGate gate, uint64_t amount, bool cancellable = false,
                          uint64_t task_id = 0);
  ~DecodeMemoryReservation();
  DecodeMemoryReservation(DecodeMemoryReservation&& other) noexcept;
  DecodeMemoryReservation& operator=(DecodeMemoryReservation&& other) noexcept;
  DecodeMemoryReservation(const DecodeMemoryReservation&) = delete;
  DecodeMemoryReservation& operator=(const DecodeMemoryReservation&) = delete;

  bool reserved() const { return reserved_; }
  uint64_t amount() const { return amount_; }
  void release();

 private:
  SharedDecodeMemoryGate gate_;
  uint64_t amount_ = 0;
  bool reserved_ = false;
};

}  // namespace engine
