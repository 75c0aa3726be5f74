// The provider side of session builds: how a provider is registered on the options of one attempt, and
// what a session built on it checks before each run. The engine's backend asks onnxruntime itself; tests
// install a double that stands in for a GPU provider and fails when told to.
#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "models/onnx_ep_policy.h"

namespace Ort {
struct SessionOptions;
}

namespace engine {

// Consulted before every run of a session; a text fails that run with it.
class RunCheck {
 public:
  virtual ~RunCheck() = default;
  virtual std::optional<std::string> before_run() const = 0;
};

class ProviderBackend {
 public:
  virtual ~ProviderBackend() = default;
  // Registers `provider` on `options`; the CPU registers nothing. The error is the provider's text.
  virtual std::expected<void, std::string> register_provider(Ort::SessionOptions& options,
                                                             ExecutionProvider provider) const = 0;
  // The check of sessions built on `provider`; none for real providers.
  virtual std::shared_ptr<const RunCheck> run_check(ExecutionProvider provider) const;
};

// The backend in force: onnxruntime's own unless a test installed another.
std::shared_ptr<const ProviderBackend> provider_backend();
// Installs `backend` (nullptr: onnxruntime's own) and returns the one it replaces.
std::shared_ptr<const ProviderBackend> install_provider_backend(std::shared_ptr<const ProviderBackend> backend);

}  // namespace engine
