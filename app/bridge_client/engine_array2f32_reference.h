// The app's hold on one engine-held Array2F32.
#pragma once

#include <bridge/array2f32.h>

#include <cstdint>
#include <memory>

#include "app_export.h"

class EngineWire;

// Owns one strong reference in the engine's handle table. Dropping the last holder releases it through
// engine_array2f32_release; sending it moves the reference to the engine, after which it is disposed.
// Used on the interface thread.
class APP_EXPORT EngineArray2F32Reference : public bridge::Array2F32Reference {
 public:
  EngineArray2F32Reference(uint64_t id, std::shared_ptr<const EngineWire> wire) : _id(id), _wire(std::move(wire)) {}
  ~EngineArray2F32Reference() override;

  uint64_t id() const { return _id; }
  bool isDisposed() const { return _disposed; }

  // Gives the reference to the engine and returns the id to write; throws DisposedHandleError when it was
  // given before.
  uint64_t giveUp();
  // Takes the reference back after a message that carried it could not be sent.
  void restore() { _disposed = false; }

 private:
  const uint64_t _id;
  const std::shared_ptr<const EngineWire> _wire;
  bool _disposed = false;
};
