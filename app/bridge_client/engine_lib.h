// The process-wide entry to the engine library: loading, the one-time start of the bridge, the client.
#pragma once

#include <QString>
#include <bridge/engine_exports.h>

#include <functional>
#include <memory>
#include <optional>

#include "app_export.h"
#include "bridge_client/engine_library.h"

class EngineApiClient;
class EngineWire;

// Empty until init succeeds, then holds the engine's wire and the client for the rest of the process:
// there is no way back and no second init.
class APP_EXPORT EngineLib {
 public:
  // Arranges for the engine's shutdown callback to run when the process shuts down.
  using ShutdownRegistrar = std::function<void(engine_shutdown_fn)>;

  static EngineLib& instance();

  explicit EngineLib(ShutdownRegistrar registerShutdown = registerAtProcessExit);
  ~EngineLib();
  EngineLib(const EngineLib&) = delete;
  EngineLib& operator=(const EngineLib&) = delete;

  // Starts the bridge with `library`, or with the library the loader's default search opens. Throws
  // EngineStateError (second init, content hash mismatch, port interface refused) or EngineLoadError
  // (library or entry not found); the state stays as it was.
  void init(std::optional<EngineLibrary> library = std::nullopt);
  // The same with the entries of an engine already bound.
  void init(std::shared_ptr<const EngineWire> wire);

  bool isInitialised() const { return _client != nullptr; }
  // Throws EngineStateError before init.
  EngineApiClient& client() const;

  static void registerAtProcessExit(engine_shutdown_fn callback);

 private:
  void checkNotInitialised() const;

  ShutdownRegistrar _registerShutdown;
  std::unique_ptr<EngineApiClient> _client;
};

// Where a start from `executablePath` looks for the engine library first: <executable dir>/../lib.
APP_EXPORT QString engineLibraryPathBesideExecutable(const QString& executablePath);

// Opens the engine library beside the running executable, or else through the default search, and
// starts the bridge with it. Throws as EngineLib::init.
APP_EXPORT void initEngineLib();

// The process-wide client; throws EngineStateError before initEngineLib.
APP_EXPORT EngineApiClient& engineClient();
