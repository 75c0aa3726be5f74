#include "service/tracking/tracking_cloud_service.h"

#include "service/api/base_service.h"

// Named, not anonymous: the request coroutines' frames hold the service and its transport (GCC's
// -Wsubobject-linkage in unity batches).
namespace tracking_cloud_detail {

class TrackingConfigService final : public BaseService {
 public:
  using BaseService::BaseService;
};

class TrackingApiService final : public BaseService {
 public:
  using BaseService::BaseService;
};

// Passes every request on and keeps the body of the last answer, which is the one the envelope came from.
class BodyKeepingTransport final : public CloudHttpTransport {
 public:
  explicit BodyKeepingTransport(std::shared_ptr<CloudHttpTransport> inner) : _inner(std::move(inner)) {}
  QCoro::Task<CloudHttpAnswer> send(CloudHttpRequest request) override {
    auto sending = _inner->send(std::move(request));  // named: GCC 12 destroys co_await temporaries twice
    CloudHttpAnswer answer = co_await sending;
    _lastBody = answer.body;
    co_return answer;
  }
  const QByteArray& lastBody() const { return _lastBody; }

 private:
  std::shared_ptr<CloudHttpTransport> _inner;
  QByteArray _lastBody;
};

}  // namespace tracking_cloud_detail

namespace {

// The service's own text when the envelope is that text (same code); else the envelope as the client made
// it (a local failure).
TrackingJson envelopeInServiceOrder(const QJsonObject& envelope, const QByteArray& body) {
  TrackingJson converted = toTrackingJson(envelope);
  TrackingJson original = TrackingJson::parse(body.toStdString(), nullptr, false);
  if (original.is_object() && original.contains("code") && converted.contains("code") &&
      original.at("code") == converted.at("code"))
    return original;
  return converted;
}

}  // namespace

TrackingCloudService::TrackingCloudService(std::function<CloudServiceContext()> context) : _context(std::move(context)) {}

QCoro::Task<TrackingJson> TrackingCloudService::fetchConfig(QString appVersion, QString platform) {
  CloudServiceContext context = _context();
  auto transport = std::make_shared<tracking_cloud_detail::BodyKeepingTransport>(context.transport);
  context.transport = transport;
  tracking_cloud_detail::TrackingConfigService service(std::move(context));
  // Plain texts: GCC 12 cannot keep QStringLiteral's static data in a coroutine frame.
  CloudParams query{{QString::fromLatin1("app_version"), appVersion}, {QString::fromLatin1("platform"), platform}};
  auto request = service.getData(QString::fromLatin1("/logs/config"), std::move(query));
  const QJsonObject envelope = co_await request;
  co_return envelopeInServiceOrder(envelope, transport->lastBody());
}

QCoro::Task<TrackingJson> TrackingCloudService::postBatch(QByteArray body) {
  tracking_cloud_detail::TrackingApiService service(_context());
  auto request = service.postJson(QString::fromLatin1("/logs/batch"), std::move(body));
  const QJsonObject envelope = co_await request;
  co_return toTrackingJson(envelope);
}
