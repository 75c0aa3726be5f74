/*
 * Plays the engine's side of the C interface with plain functions that record the client's calls
 * in the one current FakeEngine. Constructing a fake makes it current, and entries() or wire()
 * then hands the functions to the client. The client stores its post function during start-up and
 * later dispatches argument buffers, which are copied and freed here. A test answers through
 * post(), which calls the stored function from a second thread and so needs that start-up step
 * first. The message builders at the end produce the bytes to post.
 */
#include "bridge_client/fake_engine.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

#include <bridge/array2f32.h>

namespace test_support {
namespace {

// Plain C function pointers carry no context, so the entries find their fake through this. It owns
// nothing: the constructor sets it and the destructor clears it.
FakeEngine* currentFake = nullptr;

void storePostFunction(engine_post_fn post) {
  FakeEngine::current().initCalls.push_back("engine_store_post_function");
  FakeEngine::current().storedPost = post;
}

// The client gets portApiResult back, so a test that wants another answer must set it before the
// client starts.
intptr_t initPortApi(const void* table) {
  auto& fake = FakeEngine::current();
  fake.initCalls.push_back("engine_init_port_api");
  fake.portApiMajorVersion = static_cast<const engine_port_api_table*>(table)->major_version;
  return fake.portApiResult;
}

engine_shutdown_fn createShutdownCallback() {
  FakeEngine::current().initCalls.push_back("engine_create_shutdown_callback");
  return &FakeEngine::shutdownCallback;
}

int32_t reportContentHash() {
  FakeEngine::current().initCalls.push_back("engine_content_hash");
  return FakeEngine::current().contentHash;
}

uint8_t* bufferNew(int32_t length) {
  auto& fake = FakeEngine::current();
  fake.bufferLengths.push_back(length);
  ++fake.liveBuffers;
  // One byte more than asked for, so that a length of 0 is still a real allocation; calloc may
  // return null for zero bytes.
  return static_cast<uint8_t*>(std::calloc(static_cast<size_t>(length) + 1, 1));
}

uint8_t* bufferResize(uint8_t* buffer, int32_t oldLength, int32_t newLength) {
  FakeEngine::current().bufferLengths.push_back(newLength);
  // One buffer goes in and one comes out, so liveBuffers stays as it is.
  auto* grown = static_cast<uint8_t*>(std::realloc(buffer, static_cast<size_t>(newLength) + 1));
  if (grown != nullptr && newLength > oldLength) {
    // realloc leaves added bytes unset. Growing from 8 to 12 clears bytes 8 to 11, which matches
    // the zeroed memory from bufferNew().
    std::memset(grown + oldLength, 0, static_cast<size_t>(newLength - oldLength));
  }
  return grown;
}

// Shared by the app's own frees and by dispatch, so liveBuffers falls in both cases while
// buffersFreedByApp counts just the first.
void freeBuffer(uint8_t* buffer) {
  --FakeEngine::current().liveBuffers;
  std::free(buffer);
}

void bufferFree(uint8_t* buffer, int32_t) {
  ++FakeEngine::current().buffersFreedByApp;
  freeBuffer(buffer);
}

void record(DispatchEntry entry, int32_t functionId, int64_t port, uint8_t* buffer, int32_t allocLength,
            int32_t dataLength) {
  // The copy must be made before the buffer is freed below. With an allocLength of 16 and a
  // dataLength of 5, arguments holds 5 bytes and the 16 is kept only as a number.
  FakeEngine::current().dispatched.push_back(
      {entry, functionId, port, allocLength, Bytes(buffer, buffer + dataLength)});
  freeBuffer(buffer);  // the engine owns dispatched buffers
}

void dispatch(int32_t functionId, int64_t port, uint8_t* buffer, int32_t allocLength, int32_t dataLength) {
  record(DispatchEntry::bridge, functionId, port, buffer, allocLength, dataLength);
}

void testDispatch(int32_t functionId, int64_t port, uint8_t* buffer, int32_t allocLength, int32_t dataLength) {
  record(DispatchEntry::test, functionId, port, buffer, allocLength, dataLength);
}

void array2f32Retain(uintptr_t) {}

// The map starts an unknown id at 0, so a second release of the same id shows up as 2.
void array2f32Release(uintptr_t id) { ++FakeEngine::current().arrayReleases[id]; }

void releaseMessage(uint8_t* bytes, intptr_t) {
  ++FakeEngine::current().messagesReleased;
  std::free(bytes);
}

Bytes kindOnly(uint8_t kind) { return Bytes{kind}; }

Bytes textMessage(uint8_t kind, const std::string& text) {
  bridge::BridgeWriter writer(bridge::Direction::engine_to_app);
  bridge::write<uint8_t>(writer, kind);
  bridge::write(writer, text);
  return {writer.bytes().begin(), writer.bytes().end()};
}

}  // namespace

FakeEngine::FakeEngine() {
  // Throws before the pointer is changed, and a failed constructor runs no destructor, so the
  // first fake stays current.
  if (currentFake != nullptr) throw std::logic_error("one fake engine at a time");
  currentFake = this;
}

FakeEngine::~FakeEngine() { currentFake = nullptr; }

FakeEngine& FakeEngine::current() {
  if (currentFake == nullptr) throw std::logic_error("no fake engine");
  return *currentFake;
}

void FakeEngine::shutdownCallback(void*) {}

EngineWireEntries FakeEngine::entries() const {
  EngineWireEntries entries;
  entries.storePostFunction = storePostFunction;
  entries.initPortApi = initPortApi;
  entries.createShutdownCallback = createShutdownCallback;
  entries.contentHash = reportContentHash;
  entries.dispatch = dispatch;
  entries.testDispatch = testDispatch;
  entries.bufferNew = bufferNew;
  entries.bufferResize = bufferResize;
  entries.bufferFree = bufferFree;
  entries.array2f32Retain = array2f32Retain;
  entries.array2f32Release = array2f32Release;
  return entries;
}

std::shared_ptr<const EngineWire> FakeEngine::wire() const {
  return std::make_shared<const EngineWire>(entries(), QStringLiteral("fake engine"));
}

bool FakeEngine::post(int64_t port, const Bytes& message) {
  if (storedPost == nullptr) throw std::logic_error("the app has not stored its post function");
  bool taken = false;
  // Capturing by reference works because the thread is joined before post() returns.
  std::thread engineThread([&] {
    // The extra byte gives an empty message a real allocation too.
    auto* bytes = static_cast<uint8_t*>(std::malloc(message.size() + 1));
    if (!message.empty()) std::memcpy(bytes, message.data(), message.size());
    // Counted before the hand-over, since the app may release the message before storedPost()
    // returns.
    ++messagesPosted;
    taken = storedPost(port, bytes, static_cast<intptr_t>(message.size()), releaseMessage);
    // A true answer passes the bytes to the app, which frees them through releaseMessage(). After
    // false they still belong to this side.
    if (!taken) releaseMessage(bytes, static_cast<intptr_t>(message.size()));
  });
  engineThread.join();
  return taken;
}

Bytes successMessage() { return kindOnly(0); }
Bytes errorMessage(const std::string& text) { return textMessage(1, text); }
Bytes panicMessage(const std::string& text) { return textMessage(3, text); }
Bytes closeMessage() { return kindOnly(2); }

Bytes handleMessage(uint64_t id) {
  bridge::BridgeWriter writer(bridge::Direction::engine_to_app);
  bridge::write<uint8_t>(writer, 0);
  bridge::write(writer, id);
  bridge::write(writer, bridge::kArray2F32SizeHint);
  return {writer.bytes().begin(), writer.bytes().end()};
}

}  // namespace test_support
