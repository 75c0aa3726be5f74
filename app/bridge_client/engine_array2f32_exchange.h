#pragma once

#include <bridge/array2f32.h>

#include <memory>
#include <vector>

#include "app_export.h"

class EngineArray2F32Reference;
class EngineWire;

// The app's side of Array2F32 handles in one message. Written handles give their reference up; if the
// message is then not sent (commit() never called), they take it back, so a failed call loses nothing.
// Read handles become new references that release themselves when their last holder drops them.
class APP_EXPORT EngineArray2F32Exchange : public bridge::Array2F32Exchange {
 public:
  explicit EngineArray2F32Exchange(std::shared_ptr<const EngineWire> wire) : _wire(std::move(wire)) {}
  ~EngineArray2F32Exchange() override;
  EngineArray2F32Exchange(const EngineArray2F32Exchange&) = delete;
  EngineArray2F32Exchange& operator=(const EngineArray2F32Exchange&) = delete;

  uint64_t send(const bridge::Array2F32Handle& handle) override;
  bridge::Array2F32Handle receive(uint64_t id) override;

  // The message that carries the written handles has gone to the engine.
  void commit() { _given.clear(); }

 private:
  std::shared_ptr<const EngineWire> _wire;
  std::vector<std::shared_ptr<EngineArray2F32Reference>> _given;
};
