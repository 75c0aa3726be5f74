/*
 * Brings up the bridge to the engine library once and hands out its client from then on.
 * `initEngineLib` chooses the file, the first `init` opens a library if it was given none, and the
 * second `init` compares hashes, gives the engine its post function and port table, registers the
 * shutdown and sets `_client` last. That pointer is the only record of a finished start, so a
 * throw on the way leaves `client()` throwing and a new attempt possible.
 */
#include "bridge_client/engine_lib.h"

#include <QDir>
#include <QFileInfo>
#include <bridge/content_hash.h>
#include <cxxabi.h>
#include <fmt/format.h>

#include "bridge_client/bridge_port_registry.h"
#include "bridge_client/engine_api_client.h"
#include "bridge_client/engine_exceptions.h"
#include "bridge_client/engine_wire.h"

namespace {

EngineLoadError openingFailure(const QString& loaderError) {
  return EngineLoadError(fmt::format("the engine library could not be opened: {}", loaderError.toStdString()));
}

}  // namespace

EngineLib& EngineLib::instance() {
  static EngineLib lib;
  return lib;
}

EngineLib::EngineLib(ShutdownRegistrar registerShutdown) : _registerShutdown(std::move(registerShutdown)) {}

// Defined here because deleting `_client` needs the complete `EngineApiClient`, which the header
// only declares.
EngineLib::~EngineLib() = default;

void EngineLib::registerAtProcessExit(engine_shutdown_fn callback) {
  // Runs with its one pointer argument when the process exits, like the C++ runtime's own exit work.
  abi::__cxa_atexit(callback, nullptr, nullptr);
}

void EngineLib::checkNotInitialised() const {
  if (isInitialised()) {
    throw EngineStateError("the engine bridge is already initialised and must not be initialised twice");
  }
}

EngineApiClient& EngineLib::client() const {
  if (!isInitialised()) {
    throw EngineStateError(
        "the engine library has not been initialised: call initEngineLib() before any engine call");
  }
  return *_client;
}

void EngineLib::init(std::optional<EngineLibrary> library) {
  // Checked before the library is opened, so that a second start does not load anything.
  checkNotInitialised();
  if (!library) {
    auto opened = EngineLibrary::openDefault();
    if (!opened) throw openingFailure(opened.error());
    library = std::move(*opened);
  }
  // The local `EngineLibrary` may end with this call: it has no destructor that closes the handle.
  init(std::make_shared<const EngineWire>(*library));
}

void EngineLib::init(std::shared_ptr<const EngineWire> wire) {
  checkNotInitialised();
  // Compared before any other entry is called, so mismatched builds never get as far as exchanging
  // pointers or tables.
  const int32_t engineHash = wire->contentHash()();
  if (engineHash != bridge::kContentHash) {
    throw EngineStateError(fmt::format(
        "content hash mismatch: the app has {} and the engine has {}; the app and the engine were built from "
        "different bridge definitions and must be rebuilt together",
        bridge::kContentHash, engineHash));
  }
  auto client = std::make_unique<EngineApiClient>(wire);

  // The registry must outlive the shutdown callback registered below: exit work runs in reverse order.
  BridgePortRegistry::instance();
  wire->storePostFunction()(&BridgePortRegistry::post);
  const engine_port_api_table portApi{ENGINE_PORT_API_MAJOR_VERSION, 0};
  if (wire->initPortApi()(&portApi) != 0) {
    throw EngineStateError(fmt::format("the engine refused the port interface table of version {}.{}",
                                       portApi.major_version, portApi.minor_version));
  }
  _registerShutdown(wire->createShutdownCallback()());
  // Set only after every step that can fail, since a non-null `_client` is what `isInitialised()`
  // reports.
  _client = std::move(client);
}

QString engineLibraryPathBesideExecutable(const QString& executablePath) {
  // For "/opt/app/bin/app" the directory is "/opt/app/bin", and `cleanPath` turns
  // "/opt/app/bin/../lib" into "/opt/app/lib" without asking the file system.
  const QDir executableDir = QFileInfo(executablePath).absoluteDir();
  const QString relative = QStringLiteral("../lib/") + QString::fromLatin1(EngineLibrary::kFileName);
  return QDir::cleanPath(executableDir.filePath(relative));
}

void initEngineLib() {
  // On Linux this link leads to the running binary, so the result does not depend on the working
  // directory or on how the program was started.
  const QString executable = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
  const QString besideExecutable = engineLibraryPathBesideExecutable(executable);
  if (!QFileInfo::exists(besideExecutable)) {
    EngineLib::instance().init();
    return;
  }
  auto library = EngineLibrary::open(besideExecutable);
  if (!library) throw openingFailure(library.error());
  EngineLib::instance().init(std::move(*library));
}

EngineApiClient& engineClient() { return EngineLib::instance().client(); }
