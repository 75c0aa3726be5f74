#include "models/onnx_runtime/provider_backend.h"

#include <mutex>
#include <utility>

#include <onnxruntime_cxx_api.h>

#include "runtime/no_destructor.h"

namespace engine {
namespace {

// onnxruntime's own providers. The GPU provider goes through the generic registration with every
// setting at its default; a build without it refuses, which sends the model to the CPU.
class OnnxRuntimeProviders final : public ProviderBackend {
 public:
  std::expected<void, std::string> register_provider(Ort::SessionOptions& options,
                                                     ExecutionProvider provider) const override {
    if (provider == ExecutionProvider::cpu) return {};
    try {
      options.AppendExecutionProvider(std::string(provider_name(provider)), {});
    } catch (const Ort::Exception& e) {
      return std::unexpected(std::string(e.what()));
    }
    return {};
  }
};

struct BackendSlot {
  std::mutex mutex;
  std::shared_ptr<const ProviderBackend> backend = std::make_shared<OnnxRuntimeProviders>();
};

// PROVIDER_BACKEND
BackendSlot& backend_slot() {
  static NoDestructor<BackendSlot> slot;
  return slot.get();
}

}  // namespace

std::shared_ptr<const RunCheck> ProviderBackend::run_check(ExecutionProvider) const { return nullptr; }

std::shared_ptr<const ProviderBackend> provider_backend() {
  auto& slot = backend_slot();
  std::lock_guard lock(slot.mutex);
  return slot.backend;
}

std::shared_ptr<const ProviderBackend> install_provider_backend(std::shared_ptr<const ProviderBackend> backend) {
  if (!backend) backend = std::make_shared<OnnxRuntimeProviders>();
  auto& slot = backend_slot();
  std::lock_guard lock(slot.mutex);
  return std::exchange(slot.backend, std::move(backend));
}

}  // namespace engine
