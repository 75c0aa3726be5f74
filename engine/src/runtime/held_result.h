// A slot in which a long operation leaves its result for a later fetch call.
//
// Each kind of result has its own process-wide slot, a function-local static of the module that owns it.
// A fetch takes the value out, so fetching the same result twice gives an error the second time.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <utility>

#include "runtime/engine_error.h"
#include "runtime/poisonable.h"

namespace engine {

inline constexpr const char* kPoisonedResultSlot = "poisoned lock: a job failed while holding the result slot";

template <class T>
class HeldResult {
 public:
  // `empty_text` is the error a fetch gets when no result is available.
  explicit HeldResult(std::string empty_text) : empty_text_(std::move(empty_text)) {}

  // Replaces an earlier result that was not fetched.
  void store(T value) { *slot_.lock() = std::move(value); }

  std::expected<T, EngineError> take() {
    auto slot = slot_.lock();
    if (slot.poisoned()) return std::unexpected(EngineError{kPoisonedResultSlot, {}});
    if (!slot->has_value()) return std::unexpected(EngineError{empty_text_, {}});
    T value = std::move(**slot);
    slot->reset();
    return value;
  }

 private:
  std::string empty_text_;
  Poisonable<std::optional<T>> slot_;
};

}  // namespace engine
