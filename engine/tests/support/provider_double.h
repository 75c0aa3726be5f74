// A stand-in for the GPU execution provider: labelled "CoreML", it registers nothing (sessions really run
// on the CPU) and fails on demand, at registration or before each run of a session built on it.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "models/onnx_runtime/provider_backend.h"

namespace engine::testing {

class ProviderDouble final : public ProviderBackend {
 public:
  ProviderDouble();

  // From now on, registering the GPU provider fails with `text`; nothing: it succeeds.
  void fail_load(std::optional<std::string> text);
  // From now on, runs of sessions built on the GPU provider fail with `text`; nothing: they run.
  void fail_runs(std::optional<std::string> text);
  // How often the GPU provider was asked to register.
  int gpu_registrations() const;

  std::expected<void, std::string> register_provider(Ort::SessionOptions& options,
                                                     ExecutionProvider provider) const override;
  std::shared_ptr<const RunCheck> run_check(ExecutionProvider provider) const override;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

// Installs a ProviderDouble for its lifetime, then puts back what was there.
class ScopedProviderDouble {
 public:
  ScopedProviderDouble();
  ~ScopedProviderDouble();
  ScopedProviderDouble(const ScopedProviderDouble&) = delete;
  ScopedProviderDouble& operator=(const ScopedProviderDouble&) = delete;

  ProviderDouble& operator*() { return *double_; }
  ProviderDouble* operator->() { return double_.get(); }

 private:
  std::shared_ptr<ProviderDouble> double_;
  std::shared_ptr<const ProviderBackend> previous_;
};

}  // namespace engine::testing
