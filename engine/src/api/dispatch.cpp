#include "api/dispatch.h"

#include <array>

#include <fmt/format.h>

#include "api/native_info.h"
#include "api/wire_function.h"
#include "bridge/function_ids.h"
#include "common/fatal.h"

namespace engine {
namespace {

using bridge::FunctionId;

constexpr size_t kFunctionCount = bridge::kLastFunctionId - bridge::kFirstFunctionId + 1;
using DispatchTable = std::array<WireFunction, kFunctionCount>;

// One line per built bridge function; the entries left empty answer that they are not built yet.
constexpr DispatchTable make_dispatch_table() {
  DispatchTable table{};
  auto set = [&table](FunctionId id, WireFunction wire) { table[bridge::to_int(id) - bridge::kFirstFunctionId] = wire; };
  set(FunctionId::get_native_version, wire_function<get_native_version>);
  set(FunctionId::test_ffi, wire_function<test_ffi>);
  return table;
}

constexpr DispatchTable kDispatchTable = make_dispatch_table();

void reply_not_built(int32_t func_id, int64_t port, uint8_t* buf, int32_t alloc_len) {
  ArgumentBuffer(buf, alloc_len).release();
  post_error_reply(port, fmt::format("bridge function {} is not built yet", func_id));
}

}  // namespace

void dispatch(int32_t func_id, int64_t port, uint8_t* buf, int32_t alloc_len, int32_t data_len) noexcept {
  // Unsigned, so that ids below the first one wrap around and fail the same test.
  if (static_cast<uint32_t>(func_id) - static_cast<uint32_t>(bridge::kFirstFunctionId) > kFunctionCount - 1) {
    abort_with(fmt::format("bridge function id {} is out of range (entered unreachable code)", func_id));
  }
  const WireFunction wire = kDispatchTable[static_cast<size_t>(func_id - bridge::kFirstFunctionId)];
  if (wire == nullptr) return reply_not_built(func_id, port, buf, alloc_len);
  wire(port, buf, alloc_len, data_len);
}

}  // namespace engine
