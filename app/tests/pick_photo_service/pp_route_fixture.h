// The tool's HTTP routes behind a listener on [::1] over a real database and token service, with the
// engine and any other seams the test gives; requests go through curl while this thread serves.
#pragma once

#include <QByteArray>

#include <memory>

#include "pick_photo/service/pick_server_service.h"
#include "pick_photo/service/pp_http_hooks.h"
#include "pick_photo_data/pp_data_fixture.h"
#include "server/curl_client.h"

class AppKeyValueStore;
class HttpListener;
class PpWorkGate;

namespace pp_test {

class PpRouteFixture : public PpDataFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Binds the listener with the route table calling the hooks made of these seams.
  void serve(PpPickThumbSeams thumbSeams, PpDeliverySeams deliverySeams, std::unique_ptr<PpWorkGate> engineCalls);
  bool serving() const { return listener != nullptr; }
  server_test::CurlAnswer get(const QByteArray& pathAndQuery, const QStringList& extra = {});

  std::unique_ptr<AppKeyValueStore> store;
  std::unique_ptr<PickServerService> service;
  std::unique_ptr<PpHttpHooks> hooks;
  std::unique_ptr<HttpListener> listener;
};

}  // namespace pp_test
