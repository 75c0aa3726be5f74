/*
 * Records the messages the engine posts, numbered and kept by port, so tests can wait for them or
 * watch them arrive. The engine is given a plain static function, which finds its recorder through
 * the single process-wide instance. One mutex guards the shared state, and watchers run outside
 * it.
 */
#include "support/recording_port.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "bridge/codec.h"

namespace engine::testing {
namespace {

// Only a guard against a hung job: the jobs of the end-to-end tests run real models and take a good part of a
// minute on a busy two-core machine under the sanitizers.
constexpr auto kArrivalLimit = std::chrono::minutes(5);

}  // namespace

RecordingPort& RecordingPort::instance() {
  static RecordingPort recorder;
  return recorder;
}

bool RecordingPort::post(int64_t port, uint8_t* bytes, intptr_t len, engine_release_fn release) {
  return instance().accept(port, bytes, len, release);
}

bool RecordingPort::accept(int64_t port, uint8_t* bytes, intptr_t len, engine_release_fn release) {
  std::function<void(const Received&)> watcher;
  Received message{};
  {
    std::lock_guard lock(mutex_);
    if (refusing_) {
      ++refused_;
      // A refused message is not released here, so its buffer stays with the caller.
      return false;
    }
    // The bytes are copied because the buffer is released below. The sequence runs across all
    // ports, so messages of different ports can be put in order.
    message = {next_sequence_++, Bytes(bytes, bytes + len)};
    messages_[port].push_back(message);
    if (const auto it = watchers_.find(port); it != watchers_.end()) watcher = it->second;
  }
  // Called without the lock, so a watcher may use the recorder itself. The message is already
  // stored, so a waiting test can return before the watcher has finished.
  if (watcher) watcher(message);
  arrived_.notify_all();
  release(bytes, len);
  return true;
}

// The recorder outlives a single test, so refusing is switched off here; messages already recorded
// stay.
void RecordingPort::install() {
  set_refusing(false);
  engine_store_post_function(&RecordingPort::post);
}

void RecordingPort::set_refusing(bool refusing) {
  std::lock_guard lock(mutex_);
  refusing_ = refusing;
  refused_ = 0;
}

int64_t RecordingPort::new_port() {
  std::lock_guard lock(mutex_);
  return next_port_++;
}

// May return more than `count` messages, or fewer after a timeout, which also fails the test.
std::vector<Received> RecordingPort::wait_for(int64_t port, size_t count) {
  std::unique_lock lock(mutex_);
  const bool arrived = arrived_.wait_for(lock, kArrivalLimit, [&] { return messages_[port].size() >= count; });
  EXPECT_TRUE(arrived) << "only " << messages_[port].size() << " of " << count << " messages reached port " << port;
  return messages_[port];
}

std::vector<Received> RecordingPort::received(int64_t port) const {
  std::lock_guard lock(mutex_);
  // Uses find because operator[] would insert an entry, which a const method cannot do.
  const auto it = messages_.find(port);
  return it == messages_.end() ? std::vector<Received>{} : it->second;
}

size_t RecordingPort::refused_count() const {
  std::lock_guard lock(mutex_);
  return refused_;
}

void RecordingPort::watch(int64_t port, std::function<void(const Received&)> watcher) {
  std::lock_guard lock(mutex_);
  if (watcher) {
    watchers_[port] = std::move(watcher);
  } else {
    watchers_.erase(port);
  }
}

Bytes text_message(uint8_t kind, const std::string& text) {
  bridge::BridgeWriter w(bridge::Direction::engine_to_app);
  bridge::write(w, kind);
  bridge::write(w, text);
  return {w.bytes().begin(), w.bytes().end()};
}

std::string text_of(const Bytes& message) {
  bridge::BridgeReader r(message, bridge::Direction::engine_to_app);
  // Skips the kind byte that text_message writes before the text.
  r.take(1);
  std::string text = bridge::read<std::string>(r);
  EXPECT_EQ(r.remaining(), 0u) << "bytes after the text";
  return text;
}

}  // namespace engine::testing
