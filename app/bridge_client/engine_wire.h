// The binding to the engine library's C entries.
#pragma once

#include <QString>
#include <bridge/engine_exports.h>

#include <atomic>
#include <cstdint>

#include "app_export.h"
#include "bridge_client/engine_library.h"

// The engine's entries the app uses. A fake engine fills them in; for a real library they start empty
// and are looked up by name on first use.
struct EngineWireEntries {
  using DispatchFn = void (*)(int32_t funcId, int64_t port, uint8_t* buffer, int32_t allocLength,
                              int32_t dataLength);

  decltype(&engine_store_post_function) storePostFunction = nullptr;
  decltype(&engine_init_port_api) initPortApi = nullptr;
  decltype(&engine_create_shutdown_callback) createShutdownCallback = nullptr;
  decltype(&engine_content_hash) contentHash = nullptr;
  DispatchFn dispatch = nullptr;
  // Present only in test builds of the engine: runs the engine's own test functions on the same road.
  DispatchFn testDispatch = nullptr;
  decltype(&engine_buffer_new) bufferNew = nullptr;
  decltype(&engine_buffer_resize) bufferResize = nullptr;
  decltype(&engine_buffer_free) bufferFree = nullptr;
  decltype(&engine_array2f32_retain) array2f32Retain = nullptr;
  decltype(&engine_array2f32_release) array2f32Release = nullptr;
};

// Resolves each entry once, on first use, and keeps it; safe to use from any thread. A missing entry
// fails with EngineLoadError naming the symbol and the library.
class APP_EXPORT EngineWire {
 public:
  explicit EngineWire(const EngineLibrary& library);
  // An engine given entry by entry (tests); `description` stands for the library path in messages.
  EngineWire(const EngineWireEntries& entries, QString description);
  EngineWire(const EngineWire&) = delete;
  EngineWire& operator=(const EngineWire&) = delete;

  const QString& description() const { return _description; }

  auto storePostFunction() const {
    return resolve(&EngineWireEntries::storePostFunction, "engine_store_post_function");
  }
  auto initPortApi() const { return resolve(&EngineWireEntries::initPortApi, "engine_init_port_api"); }
  auto createShutdownCallback() const {
    return resolve(&EngineWireEntries::createShutdownCallback, "engine_create_shutdown_callback");
  }
  auto contentHash() const { return resolve(&EngineWireEntries::contentHash, "engine_content_hash"); }
  auto dispatch() const { return resolve(&EngineWireEntries::dispatch, "engine_dispatch"); }
  auto testDispatch() const { return resolve(&EngineWireEntries::testDispatch, "engine_test_dispatch"); }
  auto bufferNew() const { return resolve(&EngineWireEntries::bufferNew, "engine_buffer_new"); }
  auto bufferResize() const { return resolve(&EngineWireEntries::bufferResize, "engine_buffer_resize"); }
  auto bufferFree() const { return resolve(&EngineWireEntries::bufferFree, "engine_buffer_free"); }
  auto array2f32Retain() const { return resolve(&EngineWireEntries::array2f32Retain, "engine_array2f32_retain"); }
  auto array2f32Release() const { return resolve(&EngineWireEntries::array2f32Release, "engine_array2f32_release"); }

 private:
  template <class Fn>
  Fn resolve(Fn EngineWireEntries::*entry, const char* name) const {
    std::atomic_ref<Fn> slot(_entries.*entry);
    if (Fn known = slot.load(std::memory_order_acquire)) return known;
    const auto found = reinterpret_cast<Fn>(lookup(name));
    slot.store(found, std::memory_order_release);
    return found;
  }
  // The address of the exported symbol `name`; throws EngineLoadError when there is none.
  void* lookup(const char* name) const;

  mutable EngineWireEntries _entries;
  void* _library = nullptr;  // null for an engine given entry by entry
  QString _description;
};
