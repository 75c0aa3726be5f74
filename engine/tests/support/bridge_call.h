// Calling a bridge function as the app does: the arguments in a buffer from engine_buffer_new, handed to
// engine_dispatch, and the one reply the call posts to a fresh port. RecordingPort must be installed.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <vector>

#include "bridge/bridge_reader.h"
#include "bridge/codec.h"
#include "bridge/engine_exports.h"
#include "bridge/function_ids.h"
#include "support/call_buffer.h"
#include "support/recording_port.h"

namespace engine::testing {

// Dispatches already encoded arguments and waits for the reply.
inline Bytes dispatch_bridge_call(bridge::FunctionId id, const std::vector<uint8_t>& arguments) {
  auto& recorder = RecordingPort::instance();
  const int64_t port = recorder.new_port();
  const CallBuffer buffer = call_buffer(arguments);
  engine_dispatch(bridge::to_int(id), port, buffer.data, buffer.alloc_len, buffer.data_len);
  return recorder.wait_for(port, 1).at(0).bytes;
}

template <class... Args>
Bytes call(bridge::FunctionId id, const Args&... args) {
  return dispatch_bridge_call(id, encode_arguments(args...));
}

// The value of a success reply, which must hold kind 0 and then exactly one T.
template <class T>
T result_of(const Bytes& reply) {
  EXPECT_EQ(reply.at(0), 0) << text_of(reply);
  bridge::BridgeReader reader(std::span<const uint8_t>(reply).subspan(1), bridge::Direction::engine_to_app);
  T value = bridge::read<T>(reader);
  EXPECT_EQ(reader.remaining(), 0u);
  return value;
}

}  // namespace engine::testing
