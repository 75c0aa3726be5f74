// What a worker does with one bridge call: run the engine function inside a fault guard, encode its
// outcome and post exactly one reply to the call's port.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "bridge/codec.h"
#include "bridge/reply_kind.h"
#include "runtime/engine_error.h"
#include "runtime/posting.h"

namespace engine {

// The value of a function that returns nothing: its success reply has no payload.
struct NoValue {};

template <class R>
struct OutcomeValue {
  using type = R;
};
template <>
struct OutcomeValue<void> {
  using type = NoValue;
};
template <class T>
struct OutcomeValue<std::expected<T, EngineError>> {
  using type = typename OutcomeValue<T>::type;
};

// Engine functions return T, nothing, or std::expected<T, EngineError>; jobs see all three alike.
template <class R>
using Outcome = std::expected<typename OutcomeValue<R>::type, EngineError>;

template <class R>
inline constexpr bool kIsExpected = false;
template <class T>
inline constexpr bool kIsExpected<std::expected<T, EngineError>> = true;

// The text of the exception being handled: its message, or a fixed text when it carries none.
std::string describe_current_exception();

// Byte 1 and the error text.
void write_error_reply(bridge::BridgeWriter& reply, const EngineError& error);

// Calls `fn` with the arguments moved into it. The arguments are gone when this returns (a progress
// stream among them is closed before the reply is posted).
template <auto Fn, class Args>
auto call_engine_function(Args&& arguments) {
  Args owned = std::move(arguments);
  using R = decltype(std::apply(Fn, std::move(owned)));
  using Result = Outcome<R>;
  if constexpr (std::is_void_v<R>) {
    std::apply(Fn, std::move(owned));
    return Result(NoValue{});
  } else if constexpr (kIsExpected<R>) {
    R result = std::apply(Fn, std::move(owned));
    if (!result) return Result(std::unexpect, std::move(result.error()));
    if constexpr (std::is_void_v<typename R::value_type>) {
      return Result(NoValue{});
    } else {
      return Result(std::move(*result));
    }
  } else {
    return Result(std::apply(Fn, std::move(owned)));
  }
}

template <class V>
void write_outcome(bridge::BridgeWriter& reply, const std::expected<V, EngineError>& outcome) {
  if (!outcome) return write_error_reply(reply, outcome.error());
  bridge::write(reply, static_cast<uint8_t>(bridge::ReplyKind::success));
  if constexpr (!std::is_same_v<V, NoValue>) bridge::write(reply, *outcome);
}

// Runs on a worker. A fault of the function or of encoding its result becomes the panic reply; exhausted
// memory while posting ends the process.
template <auto Fn, class Args>
void run_job(int64_t port, Args&& arguments, bridge::Array2F32Exchange& handles) noexcept {
  bridge::BridgeWriter reply(bridge::Direction::engine_to_app, &handles);
  try {
    write_outcome(reply, call_engine_function<Fn>(std::move(arguments)));
  } catch (...) {
    post_panic_reply(port, describe_current_exception());
    return;
  }
  post_message(port, reply, MessageRole::reply);
}

}  // namespace engine
