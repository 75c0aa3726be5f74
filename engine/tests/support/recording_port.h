// The app's side of the port interface for tests: a post function that records every message per port.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "bridge/engine_exports.h"

namespace engine::testing {

using Bytes = std::vector<uint8_t>;

struct Received {
  uint64_t sequence;  // order of arrival over all ports
  Bytes bytes;
};

class RecordingPort {
 public:
  // The post function is a plain C pointer, so there is one recorder per process.
  static RecordingPort& instance();
  // Posts to this, like an app runtime: copies the bytes out and releases them.
  static bool post(int64_t port, uint8_t* bytes, intptr_t len, engine_release_fn release);

  // Stores `post` as the engine's post function (through engine_store_post_function).
  void install();
  // While refusing, posts return false and leave the bytes to the engine.
  void set_refusing(bool refusing);

  // A port no message has been posted to yet.
  int64_t new_port();
  // Blocks until `count` messages reached `port`, then returns them; fails the test after a minute
  // instead of hanging when they never come.
  std::vector<Received> wait_for(int64_t port, size_t count);
  std::vector<Received> received(int64_t port) const;
  // Posts offered while refusing.
  size_t refused_count() const;
  // Calls `watcher` on the posting thread with each message that reaches `port`, right after it is
  // recorded; an empty watcher stops watching.
  void watch(int64_t port, std::function<void(const Received&)> watcher);

 private:
  bool accept(int64_t port, uint8_t* bytes, intptr_t len, engine_release_fn release);

  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::map<int64_t, std::vector<Received>> messages_;
  std::map<int64_t, std::function<void(const Received&)>> watchers_;
  uint64_t next_sequence_ = 0;
  int64_t next_port_ = 1000;
  bool refusing_ = false;
  size_t refused_ = 0;
};

// The bytes of a reply: its kind byte, then a String.
Bytes text_message(uint8_t kind, const std::string& text);
// The String of a reply or item that starts with a kind byte.
std::string text_of(const Bytes& message);

}  // namespace engine::testing
