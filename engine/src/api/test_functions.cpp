// Bridge functions of test builds only, reached through engine_test_dispatch.
#include <array>
#include <expected>
#include <stdexcept>
#include <string>

#include <fmt/format.h>

#include "api/test_exports.h"
#include "api/wire_function.h"
#include "bridge/declarations/test_functions.h"
#include "runtime/engine_error.h"
#include "runtime/fatal.h"

namespace engine {
namespace {

// A count of 3 streams 0, 1 and 2 and then returns 3; a count of 0 streams nothing and returns 0.
uint32_t stream_numbers(uint32_t count, ProgressSinkOf<uint32_t> sink) {
  for (uint32_t i = 0; i < count; ++i) sink.add(i);
  return count;
}

// Fails through the return value, the route of an expected error, whereas fault_with throws.
std::expected<void, EngineError> fail_with(std::string text) { return std::unexpected(EngineError{std::move(text), {}}); }

void fault_with(std::string text) { throw std::runtime_error(text); }

constexpr auto kTestDispatchTable = [] {
  using bridge::TestFunctionId;
  // Test ids begin at 1, so id n sits in slot n - 1 and the last id is also the table size.
  std::array<WireFunction, bridge::kLastTestFunctionId> table{};
  table[bridge::to_int(TestFunctionId::stream_numbers) - 1] =
      wire_function<TestFunctionId::stream_numbers, stream_numbers>;
  table[bridge::to_int(TestFunctionId::fail_with) - 1] = wire_function<TestFunctionId::fail_with, fail_with>;
  table[bridge::to_int(TestFunctionId::fault_with) - 1] = wire_function<TestFunctionId::fault_with, fault_with>;
  return table;
}();

void test_dispatch(int32_t test_func_id, int64_t port, uint8_t* buf, int32_t alloc_len, int32_t data_len) noexcept {
  // Id 0 wraps to 4294967295 and fails the same test as an id past the end.
  if (static_cast<uint32_t>(test_func_id) - 1u >= kTestDispatchTable.size()) {
    abort_with(fmt::format("test bridge function id {} is out of range", test_func_id));
  }
  // There is no null test before this call, so each id up to kLastTestFunctionId needs its entry
  // in the table above.
  kTestDispatchTable[static_cast<size_t>(test_func_id - 1)](port, buf, alloc_len, data_len);
}

}  // namespace
}  // namespace engine

extern "C" void engine_test_dispatch(int32_t test_func_id, int64_t port, uint8_t* buf, int32_t alloc_len,
                                     int32_t data_len) {
  engine::test_dispatch(test_func_id, port, buf, alloc_len, data_len);
}
