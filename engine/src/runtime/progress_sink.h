// The engine's end of a progress stream.
//
// Copies share one stream; each copy is one holder. Items go straight to the stream's port from
// whichever thread adds them. When the last holder goes, the close message is posted, exactly once.
// The app gives a stream up by closing its port: from then on its posts are refused, and a job that
// asks `given_up` between its steps can stop early instead of working for nobody.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "bridge/codec.h"
#include "bridge/reply_kind.h"
#include "runtime/handle_table.h"
#include "runtime/posting.h"

namespace engine {

class ProgressSink {
 public:
  explicit ProgressSink(int64_t port);

  int64_t port() const { return stream_->port; }

  // Posts one item; an item the app no longer takes is dropped, and the stream counts as given up.
  template <class Item>
  void add(const Item& item) const {
    bridge::BridgeWriter message(bridge::Direction::engine_to_app, &process_handle_table());
    bridge::write(message, static_cast<uint8_t>(bridge::ReplyKind::success));
    bridge::write(message, item);
    if (!post_message(stream_->port, message, MessageRole::progress_item)) {
      stream_->given_up.store(true, std::memory_order_relaxed);
    }
  }

  // Whether an item was refused: nobody reads the stream any more. Known only once an item was added
  // after the app closed the port.
  bool given_up() const { return stream_->given_up.load(std::memory_order_relaxed); }

 private:
  struct Stream {
    explicit Stream(int64_t stream_port) : port(stream_port) {}
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    ~Stream();
    int64_t port;
    mutable std::atomic<bool> given_up{false};
  };

  std::shared_ptr<const Stream> stream_;
};

// The progress stream a bridge function takes, typed by the items its declaration names, so that the
// function cannot post another kind. Passed on as a plain ProgressSink below the bridge function.
template <class Item>
class ProgressSinkOf : public ProgressSink {
 public:
  explicit ProgressSinkOf(int64_t port) : ProgressSink(port) {}

  void add(const Item& item) const { ProgressSink::add(item); }
};

}  // namespace engine
