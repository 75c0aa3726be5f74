// The C entries of the engine library. Nothing may leave them as an exception: the internal calls are
// noexcept, so a fault here ends the process, as does every misuse listed in engine_exports.h.
#include "bridge/engine_exports.h"

#include <atomic>
#include <cstddef>

#include <fmt/format.h>

#include "api/dispatch.h"
#include "bridge/buffer_allocator.h"
#include "bridge/content_hash.h"
#include "runtime/fatal.h"
#include "runtime/handle_table.h"
#include "runtime/posting.h"

namespace engine {
namespace {

std::atomic<int64_t>& live_app_instances() {
  static std::atomic<int64_t> count{0};
  return count;
}

// When the last app instance has gone, nothing may reach it any more.
void on_app_shutdown(void* /*unused*/) {
  if (live_app_instances().fetch_sub(1, std::memory_order_acq_rel) == 1) discard_all_messages();
}

uint8_t* checked_buffer(uint8_t* buffer, int32_t length) noexcept {
  if (buffer == nullptr) abort_with(fmt::format("cannot provide an argument buffer of {} bytes", length));
  return buffer;
}

void require_known_handle(bool known, uintptr_t id) noexcept {
  if (!known) abort_with(fmt::format("Array2F32 handle {} is not in the handle table", id));
}

void retain_handle(uintptr_t id) noexcept { require_known_handle(process_handle_table().retain(id), id); }

void release_handle(uintptr_t id) noexcept { require_known_handle(process_handle_table().release(id), id); }

}  // namespace
}  // namespace engine

extern "C" {

void engine_store_post_function(engine_post_fn post) { engine::store_post_function(post); }

intptr_t engine_init_port_api(const void* table) {
  if (table == nullptr) return -1;
  const auto* api = static_cast<const engine_port_api_table*>(table);
  return api->major_version == ENGINE_PORT_API_MAJOR_VERSION ? 0 : -1;
}

engine_shutdown_fn engine_create_shutdown_callback(void) {
  engine::live_app_instances().fetch_add(1, std::memory_order_acq_rel);
  return engine::on_app_shutdown;
}

int32_t engine_content_hash(void) { return bridge::kContentHash; }

void engine_dispatch(int32_t func_id, int64_t port, uint8_t* buf, int32_t alloc_len, int32_t data_len) {
  engine::dispatch(func_id, port, buf, alloc_len, data_len);
}

void engine_dispatch_sync(void) { engine::abort_with("no bridge function is synchronous (entered unreachable code)"); }

uint8_t* engine_buffer_new(int32_t len) {
  return engine::checked_buffer(bridge::heap_allocator().allocate(len), len);
}

uint8_t* engine_buffer_resize(uint8_t* buf, int32_t old_len, int32_t new_len) {
  return engine::checked_buffer(bridge::heap_allocator().resize(buf, old_len, new_len), new_len);
}

void engine_buffer_free(uint8_t* buf, int32_t len) { bridge::heap_allocator().release(buf, len); }

void engine_array2f32_retain(uintptr_t id) { engine::retain_handle(id); }

void engine_array2f32_release(uintptr_t id) { engine::release_handle(id); }

}  // extern "C"
