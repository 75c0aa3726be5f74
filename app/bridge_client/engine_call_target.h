// What a bridge call names: the function, and the exported entry that runs it.
#pragma once

#include <bridge/declarations/test_functions.h>
#include <bridge/function_ids.h>

#include <cstdint>

// The bridge dispatcher, or the test-only dispatcher that test builds of the engine export for the
// engine's own test functions.
enum class DispatchEntry { bridge, test };

struct CallTarget {
  CallTarget(bridge::FunctionId function) : id(bridge::to_int(function)) {}  // NOLINT: implicit on purpose
  CallTarget(bridge::TestFunctionId function)  // NOLINT: implicit on purpose
      : id(bridge::to_int(function)), entry(DispatchEntry::test) {}
  CallTarget(int32_t functionId) : id(functionId) {}  // NOLINT: implicit on purpose

  int32_t id;
  DispatchEntry entry = DispatchEntry::bridge;
};

// Marks the place of the stream receiver among a streaming call's arguments; the client writes the
// port of the stream it opens there.
struct StreamSink {};
inline constexpr StreamSink kStreamSink{};
