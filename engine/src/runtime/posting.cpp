#include "runtime/posting.h"

#include <atomic>

#include "bridge/codec.h"
#include "bridge/reply_kind.h"
#include "runtime/logging.h"

namespace engine {
namespace {

constexpr std::string_view kModule = "engine::api::posting";

std::atomic<engine_post_fn>& post_function() {
  static std::atomic<engine_post_fn> post{nullptr};
  return post;
}

// The release callback handed over with every message.
void release_posted_bytes(uint8_t* bytes, intptr_t len) {
  bridge::heap_allocator().release(bytes, static_cast<int32_t>(len));
}

bool discard_message(int64_t /*port*/, uint8_t* bytes, intptr_t len, engine_release_fn release) {
  release(bytes, len);
  return true;
}

// The receiver owns exactly `len` bytes, so the buffer is shrunk to what was written; an empty message
// carries no buffer at all.
std::pair<uint8_t*, intptr_t> take_bytes(bridge::BridgeWriter& message) {
  const bridge::WrittenBuffer buffer = message.release();
  const auto& heap = bridge::heap_allocator();
  if (buffer.size == 0) {
    heap.release(buffer.data, buffer.capacity);
    return {nullptr, 0};
  }
  uint8_t* bytes = buffer.data;
  if (buffer.capacity != buffer.size) {
    uint8_t* shrunk = heap.resize(buffer.data, buffer.capacity, buffer.size);
    if (shrunk != nullptr) bytes = shrunk;
  }
  return {bytes, buffer.size};
}

const char* role_name(MessageRole role) { return role == MessageRole::reply ? "reply" : "stream close message"; }

void post_kind_and_text(int64_t port, bridge::ReplyKind kind, std::string_view text) {
  bridge::BridgeWriter message(bridge::Direction::engine_to_app);
  bridge::write(message, static_cast<uint8_t>(kind));
  bridge::write(message, std::string(text));
  post_message(port, message, MessageRole::reply);
}

}  // namespace

void store_post_function(engine_post_fn post) { post_function().store(post, std::memory_order_release); }

void discard_all_messages() { store_post_function(discard_message); }

void post_message(int64_t port, bridge::BridgeWriter& message, MessageRole role) {
  const auto [bytes, len] = take_bytes(message);
  const engine_post_fn post = post_function().load(std::memory_order_acquire);
  if (post != nullptr && post(port, bytes, len, release_posted_bytes)) return;
  release_posted_bytes(bytes, len);
  if (role == MessageRole::progress_item) return;
  if (post == nullptr) {
    log_warn(kModule, "no post function stored: {} to port {} dropped", role_name(role), port);
  } else {
    log_warn(kModule, "the app did not take the {} to port {}: dropped", role_name(role), port);
  }
}

void post_error_reply(int64_t port, std::string_view text) { post_kind_and_text(port, bridge::ReplyKind::error, text); }

void post_panic_reply(int64_t port, std::string_view text) { post_kind_and_text(port, bridge::ReplyKind::panic, text); }

void post_close_stream(int64_t port) {
  bridge::BridgeWriter message(bridge::Direction::engine_to_app);
  bridge::write(message, static_cast<uint8_t>(bridge::ReplyKind::close_stream));
  post_message(port, message, MessageRole::close_stream);
}

}  // namespace engine
