// The wire function of a bridge function: on the app's calling thread, decode the arguments, check that
// the message was used up, free the buffer and queue the job. Faults on the way become a panic reply.
//
// A bridge function joins the dispatch table as `wire_function<id, engine_function>`: a plain function that
// takes its decoded arguments (a `ProgressSinkOf<Item>` for a progress stream) in wire order and returns T,
// nothing, or std::expected<T, EngineError>. Its types must be those of the id's bridge declaration.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <tuple>
#include <type_traits>
#include <vector>

#include "bridge/codec.h"
#include "bridge/declaration.h"
#include "bridge/filled_bytes.h"
#include "runtime/handle_table.h"
#include "runtime/job.h"
#include "runtime/job_pool.h"
#include "runtime/posting.h"
#include "runtime/progress_sink.h"

namespace engine {

using WireFunction = void (*)(int64_t port, uint8_t* buf, int32_t alloc_len, int32_t data_len);

// The argument buffer of one call, which belongs to the engine from the call on.
class ArgumentBuffer {
 public:
  ArgumentBuffer(uint8_t* data, int32_t alloc_len) noexcept : data_(data), alloc_len_(alloc_len) {}
  ~ArgumentBuffer() { release(); }
  ArgumentBuffer(const ArgumentBuffer&) = delete;
  ArgumentBuffer& operator=(const ArgumentBuffer&) = delete;

  // The whole allocation: the data length is only checked after the last argument.
  std::span<const uint8_t> bytes() const;
  void release() noexcept;

 private:
  uint8_t* data_;
  int32_t alloc_len_;
};

// Fails unless the arguments ended exactly at the data length.
void check_arguments_used_up(const bridge::BridgeReader& reader, int32_t data_len);

template <class P>
inline constexpr bool kIsProgressSink = std::is_base_of_v<ProgressSink, std::decay_t<P>>;

template <class P>
std::decay_t<P> read_argument(bridge::BridgeReader& reader) {
  if constexpr (kIsProgressSink<P>) {
    return std::decay_t<P>(bridge::read<bridge::StreamPort>(reader).port);
  } else {
    return bridge::read<std::decay_t<P>>(reader);
  }
}

// In declaration order: a braced list is evaluated left to right. When a read fails, the arguments read
// before it are dropped on the way out (a progress stream among them closes).
template <class R, class... Params>
std::tuple<std::decay_t<Params>...> read_arguments(R (*)(Params...), bridge::BridgeReader& reader) {
  return std::tuple<std::decay_t<Params>...>{read_argument<Params>(reader)...};
}

template <auto Fn>
void wire_call(JobPool& pool, bridge::Array2F32Exchange& handles, int64_t port, uint8_t* buf, int32_t alloc_len,
               int32_t data_len) noexcept {
  try {
    ArgumentBuffer buffer(buf, alloc_len);
    bridge::BridgeReader reader(buffer.bytes(), bridge::Direction::app_to_engine, &handles);
    auto arguments = read_arguments(Fn, reader);
    check_arguments_used_up(reader, data_len);
    buffer.release();
    pool.submit([port, &handles, arguments = std::move(arguments)]() mutable noexcept {
      run_job<Fn>(port, std::move(arguments), handles);
    });
  } catch (...) {
    post_panic_reply(port, describe_current_exception());
  }
}

// What an engine function's parameters and return value are on the wire, to compare with a declaration.
template <class P>
struct WireTypeOf {
  using type = P;
};
template <class Item>
struct WireTypeOf<ProgressSinkOf<Item>> {
  using type = bridge::StreamOf<Item>;
};
template <class R>
struct WireTypeOf<std::expected<R, EngineError>> {
  using type = typename WireTypeOf<R>::type;
};
template <>
struct WireTypeOf<bridge::FilledBytes> {
  using type = std::vector<uint8_t>;
};

template <class F>
struct WireSignatureOf;
template <class R, class... Params>
struct WireSignatureOf<R(Params...)> {
  using type = typename WireTypeOf<R>::type(typename WireTypeOf<std::decay_t<Params>>::type...);
};
template <class R, class... Params>
struct WireSignatureOf<R(Params...) noexcept> : WireSignatureOf<R(Params...)> {};

template <auto Id, auto Fn>
void wire_function(int64_t port, uint8_t* buf, int32_t alloc_len, int32_t data_len) noexcept {
  static_assert(bridge::declared<Id>, "a bridge function without a declaration in bridge/declarations/");
  static_assert(bridge::matches_declaration<typename bridge::Declaration<Id>::signature,
                                            typename WireSignatureOf<std::remove_pointer_t<decltype(Fn)>>::type>());
  wire_call<Fn>(process_job_pool(), process_handle_table(), port, buf, alloc_len, data_len);
}

}  // namespace engine
