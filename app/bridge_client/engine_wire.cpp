/*
 * Finds the engine's C entries by name in the loaded library, or reports why one is missing; an
 * engine given entry by entry has no library to search.
 */
#include "bridge_client/engine_wire.h"

#include <dlfcn.h>
#include <fmt/format.h>

#include "bridge_client/engine_exceptions.h"

EngineWire::EngineWire(const EngineLibrary& library) : _library(library.handle()), _description(library.path()) {}

EngineWire::EngineWire(const EngineWireEntries& entries, QString description)
    : _entries(entries), _description(std::move(description)) {}

void* EngineWire::lookup(const char* name) const {
  std::string error;
  if (_library != nullptr) {
    // Clears any older loader error, so the text read after dlsym belongs to this lookup.
    dlerror();
    if (void* symbol = dlsym(_library, name)) return symbol;
    const char* loaderError = dlerror();
    error = loaderError != nullptr ? loaderError : fmt::format("undefined symbol: {}", name);
  } else {
    // Reached when an injected engine left the requested entry null.
    error = fmt::format("undefined symbol: {} (not provided by the injected engine)", name);
  }
  throw EngineLoadError(fmt::format("{}\nThe engine library was not loaded correctly: {}", error,
                                    _description.toStdString()));
}
