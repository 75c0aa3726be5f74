// A process-wide slot in which a streaming job leaves its result until the app takes it. Unlike HeldResult
// it refuses to store into a slot whose lock a failed holder broke, and names the slot in its lock error
// ("<lock error text>: poisoned lock: another task failed inside").
#pragma once

#include <expected>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "runtime/engine_error.h"
#include "runtime/poisonable.h"

namespace engine {

inline constexpr const char* kPoisonedSlotText = "poisoned lock: another task failed inside";

template <class T>
class KeptResultSlot {
 public:
  KeptResultSlot(std::string lock_error_text, std::string empty_text)
      : lock_error_text_(std::move(lock_error_text)), empty_text_(std::move(empty_text)) {}

  // Replaces an untaken result; on a poisoned lock the new result is dropped. A storing job whose own lock
  // error reads differently passes its text.
  std::expected<void, EngineError> store(T value, std::string_view lock_error_text = {}) {
    auto content = slot_.lock();
    if (content.poisoned()) return std::unexpected(lock_error(lock_error_text));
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

  // Test hook: breaks the lock as a holder that failed inside would.
  void poison_for_test() {
    try {
      auto content = slot_.lock();
      throw std::runtime_error("failed while holding the slot");
    } catch (const std::runtime_error&) {
    }
  }

 private:
  EngineError lock_error(std::string_view text = {}) const {
    return EngineError{fmt::format("{}: {}", text.empty() ? std::string_view(lock_error_text_) : text, kPoisonedSlotText), {}};
  }

  std::string lock_error_text_;
  std::string empty_text_;
  Poisonable<std::optional<T>> slot_;
};

}  // namespace engine
