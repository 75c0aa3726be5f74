/*
 * Turns the engine's asynchronous bridge call into a blocking one. The caller takes a fresh port
 * number, dispatches its arguments and sleeps until `post` files the reply under that port. The
 * map of replies is guarded by one mutex, so several threads can wait at once, each for its own
 * port. The post function must be installed before the first call, or the wait has nothing to end
 * it.
 */
#include "support/bench_bridge_call.h"

#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace bench {
namespace {

// The post function is a plain C pointer, so the replies waiting to be taken are one per process.
struct PendingReplies {
  std::mutex mutex;
  std::condition_variable arrived;
  std::map<int64_t, BridgeReply> by_port;
  int64_t next_port = 1;
};

PendingReplies& pending() {
  static PendingReplies replies;
  return replies;
}

bool post(int64_t port, uint8_t* bytes, intptr_t len, engine_release_fn release) {
  PendingReplies& replies = pending();
  {
    const std::lock_guard lock(replies.mutex);
    replies.by_port.emplace(port, BridgeReply(bytes, len, release));
  }
  replies.arrived.notify_all();
  return true;
}

}  // namespace

BridgeReply::~BridgeReply() {
  if (release_ != nullptr) release_(bytes_, len_);
}

// Emptying the source leaves one owner, so the bytes are released once.
BridgeReply::BridgeReply(BridgeReply&& other) noexcept
    : bytes_(std::exchange(other.bytes_, nullptr)),
      len_(std::exchange(other.len_, 0)),
      release_(std::exchange(other.release_, nullptr)) {}

void install_bridge_port() { engine_store_post_function(post); }

BridgeReply dispatch_bridge_call(bridge::FunctionId id, const std::vector<uint8_t>& arguments) {
  PendingReplies& replies = pending();
  int64_t port = 0;
  {
    const std::lock_guard lock(replies.mutex);
    port = replies.next_port++;
  }
  const auto size = static_cast<int32_t>(arguments.size());
  uint8_t* buffer = engine_buffer_new(size);
  // An empty vector may have a null data pointer, so the copy is skipped.
  if (size != 0) std::memcpy(buffer, arguments.data(), arguments.size());
  engine_dispatch(bridge::to_int(id), port, buffer, size, size);
  std::unique_lock lock(replies.mutex);
  // The condition also covers a reply that arrived before the wait began, and wake-ups meant for
  // other ports.
  replies.arrived.wait(lock, [&] { return replies.by_port.contains(port); });
  auto node = replies.by_port.extract(port);
  return std::move(node.mapped());
}

}  // namespace bench
