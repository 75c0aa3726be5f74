// The tool's edit services on a bridge client over the fake engine, with a model-pack gate that records its
// waits.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <cctype>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bridge_client/bridge_client_fixture.h"
#include "optimal_group_photo/service/ogp_fusion_compose_service.h"
#include "optimal_group_photo/service/ogp_model_pack_gate.h"
#include "optimal_group_photo/service/optimal_group_photo_service.h"

namespace ogp_test {

class RecordingPackGate final : public OgpModelPackGate {
 public:
  bool loaded = false;
  bool failWait = false;
  std::vector<QString> waits;
  std::vector<std::size_t> callsSentBeforeWait;  // engine calls already sent when each wait began
  const test_support::FakeEngine* engine = nullptr;

  bool isPackLoaded(const QString&) const override { return loaded; }
  QCoro::Task<> waitPackReady(QString packName) override {
    waits.push_back(packName);
    callsSentBeforeWait.push_back(engine->dispatched.size());
    if (failWait) throw std::runtime_error("模型包加载失败");
    co_return;
  }
};

class OgpServiceFixture : public test_support::BridgeClientTest {
 protected:
  void SetUp() override {
    BridgeClientTest::SetUp();
    gate.engine = &fake;
  }

  OptimalGroupPhotoService& service() {
    if (!_service) _service.emplace(client(), gate);
    return *_service;
  }
  OgpFusionComposeService compose() { return OgpFusionComposeService(service()); }

  // The stream port a streaming call sends last, as decimal text.
  std::int64_t streamPortOfLastCall() const {
    const test_support::Bytes& args = lastCall().arguments;
    auto digits = args.end();
    while (digits != args.begin() && std::isdigit(*(digits - 1))) --digits;
    return std::stoll(std::string(digits, args.end()));
  }

  RecordingPackGate gate;

 private:
  std::optional<OptimalGroupPhotoService> _service;
};

}  // namespace ogp_test
