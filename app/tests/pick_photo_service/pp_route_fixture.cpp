/*
 * Stacks the service side on the data fixture: SetUp opens the key-value store and makes the token
 * service over it, serve adds the hooks, the route table and the listener, and get sends a request
 * to the listener's port. A test must therefore call serve before get.
 */
#include "pp_route_fixture.h"

#include "pick_photo/service/pp_work_gate.h"
#include "server/http/http_listener.h"
#include "server/http/http_route_table.h"
#include "utils/app_key_value_store.h"

namespace pp_test {

void PpRouteFixture::SetUp() {
  PpDataFixture::SetUp();
  store = await(AppKeyValueStore::open(appDataDir(), QStringLiteral("kv")));
  service = std::make_unique<PickServerService>(database(), [this]() -> AppKeyValueStore& { return *store; }, clock());
}

void PpRouteFixture::TearDown() {
  // Goes against the order of building: the listener calls the hooks, and the service's getter
  // dereferences `store`.
  listener.reset();
  hooks.reset();
  service.reset();
  store.reset();
  PpDataFixture::TearDown();
}

void PpRouteFixture::serve(PpPickThumbSeams thumbSeams, PpDeliverySeams deliverySeams,
                           std::unique_ptr<PpWorkGate> engineCalls) {
  hooks = std::make_unique<PpHttpHooks>(database(), std::move(thumbSeams), std::move(deliverySeams), std::move(engineCalls),
                                        clock());
  HttpRouteHooks routeHooks;
  routeHooks.pickThumb = hooks->pickThumb();
  routeHooks.deliverApi = hooks->deliverApi();
  auto table = std::make_shared<const HttpRouteTable>(
      std::make_shared<const WebClientFolder>(appDataDir() + QStringLiteral("/web")), routeHooks);
  // Port 0 lets the system choose a free port, which get reads back.
  auto bound = HttpListener::bind(QHostAddress(QStringLiteral("::1")), 0, HttpRouteTable::handler(table));
  // A failed assertion leaves serve alone, not the test; `listener` then stays null, which
  // serving() reports.
  ASSERT_TRUE(bound) << "no IPv6 loopback to bind: " << bound.error().toStdString();
  listener = std::move(*bound);
}

server_test::CurlAnswer PpRouteFixture::get(const QByteArray& pathAndQuery, const QStringList& extra) {
  return server_test::curlGetServed(listener->port(), pathAndQuery, extra);
}

}  // namespace pp_test
