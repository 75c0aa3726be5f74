// ModelHttpClient over QNetworkAccessManager, with the network stack's default time-outs and redirects.
#pragma once

#include <memory>

#include "app_export.h"
#include "service/ai_model/model_http_client.h"

class QNetworkAccessManager;

class APP_EXPORT QtModelHttpClient final : public ModelHttpClient {
 public:
  QtModelHttpClient();
  ~QtModelHttpClient() override;

  QCoro::Task<HttpOutcome<HttpHeadReply>> head(QString url) override;
  QCoro::Task<HttpOutcome<std::unique_ptr<HttpGetReply>>> get(QString url) override;

 private:
  std::unique_ptr<QNetworkAccessManager> _network;
};
