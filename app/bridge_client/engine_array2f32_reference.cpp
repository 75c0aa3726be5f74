/*
 * Releases the engine's reference on destruction unless giveUp() has passed it on.
 */
#include "bridge_client/engine_array2f32_reference.h"

#include <QtDebug>

#include "bridge_client/engine_exceptions.h"
#include "bridge_client/engine_wire.h"

EngineArray2F32Reference::~EngineArray2F32Reference() {
  if (_disposed) return;
  try {
    _wire->array2f32Release()(_id);
  } catch (const EngineLoadError& error) {
    // Logged rather than rethrown, because an exception leaving a destructor ends the program.
    qWarning("Array2F32 %llu could not be released: %s", static_cast<unsigned long long>(_id), error.what());
  }
}

uint64_t EngineArray2F32Reference::giveUp() {
  if (_disposed) throw DisposedHandleError();
  _disposed = true;
  return _id;
}
