// The cloud client's HTTP over QNetworkAccessManager, made through VexiloHttpOverrides (no proxy). The
// time-out runs on the app clock: when it passes, the request is aborted and answers as a time-out.
#pragma once

#include <QNetworkAccessManager>

#include <memory>

#include "app_export.h"
#include "service/api/cloud_http_transport.h"
#include "utils/app_clock.h"

class APP_EXPORT QtCloudHttpTransport final : public CloudHttpTransport {
 public:
  explicit QtCloudHttpTransport(std::shared_ptr<AppClock> clock);
  ~QtCloudHttpTransport() override;

  QCoro::Task<CloudHttpAnswer> send(CloudHttpRequest request) override;

 private:
  QNetworkAccessManager& manager();

  std::shared_ptr<AppClock> _clock;
  std::unique_ptr<QNetworkAccessManager> _manager;  // made on first use
};
