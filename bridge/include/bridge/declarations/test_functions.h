// Bridge functions of test builds of the engine only, reached through engine_test_dispatch: they exercise
// the bridge itself from the other side (streams, error and panic replies).
#pragma once

#include <cstdint>
#include <string>

#include "bridge/declaration.h"

namespace bridge {

enum class TestFunctionId : int32_t {
  // Posts the items 0..count-1 to the stream, closes it, then replies with count.
  stream_numbers = 1,
  // Replies with an error carrying the text.
  fail_with = 2,
  // Replies with a panic carrying the text.
  fault_with = 3,
};

inline constexpr int32_t kLastTestFunctionId = 3;

constexpr int32_t to_int(TestFunctionId id) { return static_cast<int32_t>(id); }

template <>
struct Declaration<TestFunctionId::stream_numbers> : Declared<uint32_t(uint32_t count, StreamOf<uint32_t> progress)> {};
template <>
struct Declaration<TestFunctionId::fail_with> : Declared<void(std::string text)> {};
template <>
struct Declaration<TestFunctionId::fault_with> : Declared<void(std::string text)> {};

}  // namespace bridge
