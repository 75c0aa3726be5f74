// A process-wide slot in which a streaming eye check leaves its result until the app takes it. Unlike
// HeldResult it refuses to store into a slot whose lock a failed holder broke, and names the slot in its
// lock error ("<name> lock: poisoned lock: another task failed inside").
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "runtime/engine_error.h"
#include "runtime/poisonable.h"

namespace engine {

inline constexpr const char* kPoisonedSlotText = "poisoned lock: another task failed inside";

template <class T>
class KeptResultSlot {
 public:
  KeptResultSlot(std::string lock_name, std::string empty_text)
      : lock_name_(std::move(lock_name)), empty_text_(std::move(empty_text)) {}

  // Replaces an untaken result; on a poisoned lock the new result is dropped.
  std::expected<void, EngineError> store(T value) {
    auto content = slot_.lock();
    if (content.poisoned()) return std::unexpected(lock_error());
    *content = std::move(value);
    return {};
  }

  // Moves the result out and leaves the slot empty.
  std::expected<T, EngineError> take() {
    auto content = slot_.lock();
    if (content.poisoned()) return std::unexpected(lock_error());
    if (!content->has_value()) return std::unexpected(EngineError{empty_text_, {}});
    T value = std::move(**content);
    content->reset();
    return value;
  }

  // The raw cell, for tests that break its lock.
  Poisonable<std::optional<T>>& cell() { return slot_; }

 private:
  EngineError lock_error() const { return EngineError{fmt::format("{} lock: {}", lock_name_, kPoisonedSlotText), {}}; }

  std::string lock_name_;
  std::string empty_text_;
  Poisonable<std::optional<T>> slot_;
};

}  // namespace engine
