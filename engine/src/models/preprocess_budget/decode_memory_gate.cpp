/*
 * Limits the memory that concurrent decodes reserve, by blocking each request until it fits. A
 * caller estimates the bytes of a photo, waits at the gate for them and gives the same amount
 * back, which the reservation object does when it is destroyed. The accounting sits behind one
 * lock and the wake-up counter behind another, and the two are never held together. Requests are
 * retried after each wake-up in no fixed order, so there is no queue among waiters.
 */
#include "models/preprocess_budget/decode_memory_gate.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <limits>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>

#include "image/image_dimensions.h"
#include "models/preprocess_budget/preprocess_budget.h"
#include "runtime/face_task_registry.h"

namespace engine {
namespace {

constexpr std::chrono::milliseconds kCancelCheckInterval{2};
constexpr uint64_t kBytesPerPixel = 20;
constexpr uint64_t kBytesPerFileByte = 8;

uint64_t saturating_product(uint64_t a, uint64_t b) {
  // Dividing tests for overflow without causing it; the zero check keeps the division valid.
  if (a != 0 && b > std::numeric_limits<uint64_t>::max() / a) return std::numeric_limits<uint64_t>::max();
  return a * b;
}

}  // namespace

// Wakes waiters on every release. The gate's own state stays behind its Poisonable; this lock only
// orders a release's notify after a waiter's decision to wait, so no wake-up is lost.
struct DecodeMemoryGate::Wakeup {
  std::mutex mutex;
  std::condition_variable released;
  // Only compared for change, so a waiter can tell that some release happened since it last
  // looked.
  uint64_t releases = 0;
};

DecodeMemoryGate::DecodeMemoryGate(uint64_t limit, std::function<void()> on_wait)
    : state_(State{.limit = limit}), on_wait_(std::move(on_wait)), wakeup_(std::make_shared<Wakeup>()) {}

uint64_t DecodeMemoryGate::bytes_in_use() { return state_.lock()->bytes_in_use; }
uint64_t DecodeMemoryGate::limit() { return state_.lock()->limit; }
uint32_t DecodeMemoryGate::waiting_oversize() { return state_.lock()->waiting_oversize; }

// One attempt, decided under a single hold of the state lock. `announced_oversize` belongs to the
// calling wait and makes it count once in `waiting_oversize`, however often it retries. The limit
// is read afresh each time, so a request that was ordinary can become oversize after the limit is
// lowered.
DecodeMemoryGate::Admission DecodeMemoryGate::try_admit(uint64_t amount, bool& announced_oversize) {
  auto state = state_.lock();
  if (amount > state->limit) {
    // An oversize photo runs alone: it announces itself, holds back new ordinary photos and starts once
    // nothing else is reserved.
    if (!announced_oversize) {
      ++state->waiting_oversize;
      announced_oversize = true;
    }
    if (state->bytes_in_use != 0) return Admission::wait;
    state->bytes_in_use = amount;
    // Takes back this request's own announcement, so ordinary photos may be admitted again once no
    // other oversize one waits.
    if (state->waiting_oversize > 0) --state->waiting_oversize;
    return Admission::admitted;
  }
  if (state->waiting_oversize == 0 && state->bytes_in_use + amount <= state->limit) {
    state->bytes_in_use += amount;
    return Admission::admitted;
  }
  return Admission::wait;
}

void DecodeMemoryGate::withdraw_oversize_announcement() {
  auto state = state_.lock();
  if (state->waiting_oversize > 0) --state->waiting_oversize;
}

bool DecodeMemoryGate::wait(uint64_t amount, bool cancellable, uint64_t task_id) {
  if (amount == 0) return true;
  bool announced_oversize = false;
  while (true) {
    if (cancellable && is_task_cancelled(task_id)) {
      // Without this, the abandoned request would go on holding back every ordinary photo.
      if (announced_oversize) withdraw_oversize_announcement();
      return false;
    }
    std::unique_lock wake_lock(wakeup_->mutex);
    // The counter is read before the attempt. A release that lands between a failed attempt and
    // the wait below has then already changed it, and the wait returns at once instead of sleeping
    // through the release.
    const uint64_t releases_seen = wakeup_->releases;
    wake_lock.unlock();
    if (try_admit(amount, announced_oversize) == Admission::admitted) return true;
    if (on_wait_) on_wait_();
    wake_lock.lock();
    // The timeout leads back to the cancellation check even when nothing is released.
    wakeup_->released.wait_for(wake_lock, kCancelCheckInterval,
                               [&] { return wakeup_->releases != releases_seen; });
  }
}

void DecodeMemoryGate::release(uint64_t amount) {
  if (amount == 0) return;
  {
    // The state is updated before the counter, so a waiter woken by the new count finds the memory
    // already given back.
    auto state = state_.lock();
    state->bytes_in_use = state->bytes_in_use > amount ? state->bytes_in_use - amount : 0;
  }
  {
    const std::lock_guard wake_lock(wakeup_->mutex);
    ++wakeup_->releases;
  }
  wakeup_->released.notify_all();
}

void DecodeMemoryGate::lower_limit(uint64_t limit) {
  auto state = state_.lock();
  // Reservations already granted stay as they are; with a lower limit, new ones wait until enough
  // of them are released.
  if (limit < state->limit) state->limit = limit;
}

uint64_t estimate_decode_bytes(std::string_view path) {
  if (const auto dimensions = read_image_dimensions(std::string(path))) {
    // A 4000 × 3000 photo gives 12,000,000 pixels and so 240,000,000 bytes.
    return saturating_product(saturating_product(dimensions->width, dimensions->height), kBytesPerPixel);
  }
  std::error_code error;
  const uintmax_t length = std::filesystem::file_size(std::filesystem::path(path), error);
  // A 0 passes the gate at once and reserves nothing, so a file whose size cannot be read does not
  // block its worker.
  if (error) return 0;
  return saturating_product(static_cast<uint64_t>(length), kBytesPerFileByte);
}

bool wait_for_preprocess_budget(DecodeMemoryGate& gate, uint64_t amount, bool cancellable, uint64_t task_id) {
  return gate.wait(amount, cancellable, task_id);
}

void release_decode_memory(DecodeMemoryGate& gate, uint64_t amount) { gate.release(amount); }

void refresh_preprocess_budget(DecodeMemoryGate& gate) {
  gate.lower_limit(preprocess_memory_budget(current_machine_figures()).budget);
}

DecodeMemoryReservation::DecodeMemoryReservation(SharedDecodeMemoryGate gate, uint64_t amount, bool cancellable,
                                                 uint64_t task_id)
    : gate_(std::move(gate)), amount_(amount) {
  reserved_ = gate_->wait(amount, cancellable, task_id);
  // After a cancelled wait the gate is dropped, so destruction gives back nothing that was never
  // reserved.
  if (!reserved_) gate_.reset();
}

DecodeMemoryReservation::~DecodeMemoryReservation() { release(); }

// Clearing the source's flag leaves exactly one object that gives the amount back.
DecodeMemoryReservation::DecodeMemoryReservation(DecodeMemoryReservation&& other) noexcept
    : gate_(std::move(other.gate_)), amount_(other.amount_), reserved_(std::exchange(other.reserved_, false)) {}

DecodeMemoryReservation& DecodeMemoryReservation::operator=(DecodeMemoryReservation&& other) noexcept {
  if (this != &other) {
    // The reservation held so far is given back first; overwriting it would leave its bytes
    // counted in the gate.
    release();
    gate_ = std::move(other.gate_);
    amount_ = other.amount_;
    reserved_ = std::exchange(other.reserved_, false);
  }
  return *this;
}

void DecodeMemoryReservation::release() {
  // The flag and the gate are cleared below, so an explicit release followed by the destructor
  // gives the amount back once.
  if (reserved_ && gate_) gate_->release(amount_);
  reserved_ = false;
  gate_.reset();
}

}  // namespace engine
