#include "runtime/posting.h"

#include <condition_variable>
#include <cstddef>
#include <mutex>

#include "bridge/codec.h"
#include "bridge/reply_kind.h"
#include "runtime/logging.h"
#include "runtime/no_destructor.h"

namespace engine {
namespace {

constexpr std::string_view kModule = "engine::api::posting";

// The release callback handed over with every message.
void release_posted_bytes(uint8_t* bytes, intptr_t len) {
  bridge::message_allocator().release(bytes, static_cast<int32_t>(len));
}

bool discard_message(int64_t /*port*/, uint8_t* bytes, intptr_t len, engine_release_fn release) {
  release(bytes, len);
  return true;
}

// The stored post function and the posts still inside the app's. Replacing the function waits until those
// have left: the app frees what its post function reaches (its port table) as soon as its shutdown
// callback returns, while workers may still be posting. Posts that are discarded are not counted, so a
// stream of them cannot hold the shutdown up.
class PostTarget {
 public:
  // The function to post through; a post through the app's must leave() afterwards.
  engine_post_fn enter() {
    std::lock_guard lock(mutex_);
    if (reaches_app(post_)) ++inside_;
    return post_;
  }

  void leave(engine_post_fn used) {
    if (!reaches_app(used)) return;
    std::lock_guard lock(mutex_);
    if (--inside_ == 0) left_.notify_all();
  }

  // Must not be called from inside a post function: it would wait for itself.
  void replace(engine_post_fn post) {
    std::unique_lock lock(mutex_);
    post_ = post;
    left_.wait(lock, [this] { return inside_ == 0; });
  }

 private:
  static bool reaches_app(engine_post_fn post) { return post != nullptr && post != discard_message; }

  std::mutex mutex_;
  std::condition_variable left_;
  engine_post_fn post_ = nullptr;
  size_t inside_ = 0;
};

// Never destroyed: workers may post while the process exits.
PostTarget& post_target() {
  static NoDestructor<PostTarget> target;
  return target.get();
}

// The receiver owns exactly `len` bytes, so the buffer is shrunk to what was written; an empty message
// carries no buffer at all.
std::pair<uint8_t*, intptr_t> take_bytes(bridge::BridgeWriter& message) {
  const bridge::WrittenBuffer buffer = message.release();
  const auto& heap = bridge::message_allocator();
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

void store_post_function(engine_post_fn post) { post_target().replace(post); }

void discard_all_messages() { store_post_function(discard_message); }

bool post_message(int64_t port, bridge::BridgeWriter& message, MessageRole role) {
  const auto [bytes, len] = take_bytes(message);
  PostTarget& target = post_target();
  const engine_post_fn post = target.enter();
  const bool taken = post != nullptr && post(port, bytes, len, release_posted_bytes);
  target.leave(post);
  if (taken) return true;
  release_posted_bytes(bytes, len);
  if (role == MessageRole::progress_item) return false;
  if (post == nullptr) {
    log_warn(kModule, "no post function stored: {} to port {} dropped", role_name(role), port);
  } else {
    log_warn(kModule, "the app did not take the {} to port {}: dropped", role_name(role), port);
  }
  return false;
}

void post_error_reply(int64_t port, std::string_view text) { post_kind_and_text(port, bridge::ReplyKind::error, text); }

void post_panic_reply(int64_t port, std::string_view text) { post_kind_and_text(port, bridge::ReplyKind::panic, text); }

void post_close_stream(int64_t port) {
  bridge::BridgeWriter message(bridge::Direction::engine_to_app);
  bridge::write(message, static_cast<uint8_t>(bridge::ReplyKind::close_stream));
  post_message(port, message, MessageRole::close_stream);
}

}  // namespace engine
