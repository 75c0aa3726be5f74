// A transport that answers from a queue of raw HTTP outcomes (a status and body, or a failure without
// status) and keeps every request, for the client's exact failure rules.
#pragma once

#include <QJsonDocument>
#include <QJsonObject>

#include <deque>
#include <stdexcept>
#include <vector>

#include "service/api/cloud_http_transport.h"

class RawCloudTransport final : public CloudHttpTransport {
 public:
  void enqueue(CloudHttpAnswer answer) { _answers.push_back(std::move(answer)); }
  void enqueueStatus(int status, const QByteArray& body = {}) { enqueue({status, QString(), std::nullopt, body}); }
  void enqueueEnvelope(const QJsonObject& envelope) { enqueueStatus(200, QJsonDocument(envelope).toJson()); }
  void enqueueNoStatus(const QString& description, std::optional<CloudConnectionFailureKind> kind = std::nullopt) {
    enqueue({std::nullopt, description, kind, {}});
  }

  QCoro::Task<CloudHttpAnswer> send(CloudHttpRequest request) override {
    requests.push_back(request);
    if (_answers.empty()) throw std::logic_error("the test scripted no answer for this request");
    CloudHttpAnswer answer = _answers.front();
    _answers.pop_front();
    co_return answer;
  }

  std::vector<CloudHttpRequest> requests;

 private:
  std::deque<CloudHttpAnswer> _answers;
};
