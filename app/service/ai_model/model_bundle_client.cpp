/*
 * Forwards the bundle interface to the static EngineApi calls, so callers can depend on the
 * interface alone. The forwarder keeps no state of its own.
 */
#include "service/ai_model/model_bundle_client.h"

#include "bridge_client/engine_system_api.h"

namespace {

class EngineModelBundleClient final : public ModelBundleClient {
 public:
  QCoro::Task<> initEmbeddedBundle(QString bundlePath) override { co_await EngineApi::initEmbeddedBundle(bundlePath); }
  QCoro::Task<bool> embeddedModelExists(QString relativePath) override {
    co_return co_await EngineApi::embeddedModelExists(relativePath);
  }
};

}  // namespace

ModelBundleClient::~ModelBundleClient() = default;

ModelBundleClient& engineModelBundleClient() {
  // Created on the first call and shared by all later callers, so the returned reference stays
  // valid until static destruction.
  static EngineModelBundleClient client;
  return client;
}
