// The engine's end of a progress stream.
//
// Copies share one stream; each copy is one holder. Items go straight to the stream's port from
// whichever thread adds them. When the last holder goes, the close message is posted, exactly once.
#pragma once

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

  // Posts one item; an item the app no longer takes is dropped.
  template <class Item>
  void add(const Item& item) const {
    bridge::BridgeWriter message(bridge::Direction::engine_to_app, &process_handle_table());
    bridge::write(message, static_cast<uint8_t>(bridge::ReplyKind::success));
    bridge::write(message, item);
    post_message(stream_->port, message, MessageRole::progress_item);
  }

 private:
  struct Stream {
    explicit Stream(int64_t stream_port) : port(stream_port) {}
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    ~Stream();
    int64_t port;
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
