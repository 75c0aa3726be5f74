// A stand-in for the engine library, given to the bridge client as its wire entries: it records what
// the client hands over (init calls, dispatched argument buffers, buffer traffic, array releases) and
// lets a test post messages to the app's ports from an engine-like thread.
#pragma once

#include <bridge/codec.h>
#include <bridge/content_hash.h>
#include <bridge/engine_exports.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bridge_client/engine_call_target.h"
#include "bridge_client/engine_wire.h"

namespace test_support {

using Bytes = std::vector<uint8_t>;

struct DispatchedCall {
  DispatchEntry entry;
  int32_t functionId;
  int64_t replyPort;
  int32_t allocLength;
  Bytes arguments;
};

// One fake at a time is the current engine: the entries are plain C functions.
class FakeEngine {
 public:
  FakeEngine();
  ~FakeEngine();
  FakeEngine(const FakeEngine&) = delete;
  FakeEngine& operator=(const FakeEngine&) = delete;

  static FakeEngine& current();

  EngineWireEntries entries() const;
  std::shared_ptr<const EngineWire> wire() const;

  // Posts `message` through the stored post function from another thread, as the engine does. Returns
  // what the post function answered; a refused message is released here, as the engine does.
  bool post(int64_t port, const Bytes& message);

  // What the engine answers.
  int32_t contentHash = bridge::kContentHash;
  intptr_t portApiResult = 0;

  // What the client did.
  std::vector<std::string> initCalls;
  int32_t portApiMajorVersion = -1;
  engine_post_fn storedPost = nullptr;
  std::vector<DispatchedCall> dispatched;
  std::vector<int32_t> bufferLengths;  // every length asked of engine_buffer_new and engine_buffer_resize
  int liveBuffers = 0;
  int buffersFreedByApp = 0;
  std::map<uint64_t, int> arrayReleases;

  // Posted messages and their releases (atomic: the app may release on any thread).
  std::atomic<int> messagesPosted{0};
  std::atomic<int> messagesReleased{0};

  static void shutdownCallback(void*);
};

// Reply and stream messages as the engine writes them.
template <class T>
Bytes successMessage(const T& value) {
  bridge::BridgeWriter writer(bridge::Direction::engine_to_app);
  bridge::write<uint8_t>(writer, 0);
  bridge::write(writer, value);
  return {writer.bytes().begin(), writer.bytes().end()};
}
Bytes successMessage();
Bytes errorMessage(const std::string& text);
Bytes panicMessage(const std::string& text);
Bytes closeMessage();
// An Array2F32 as the engine sends it: success, the id, the size hint.
Bytes handleMessage(uint64_t id);

}  // namespace test_support
