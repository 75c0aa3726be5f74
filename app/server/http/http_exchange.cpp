/*
 * Header lookup and replacement for requests and answers, ignoring the case of names as HTTP does.
 */
#include "server/http/http_exchange.h"

namespace {

// The first match wins; an absent header and one with an empty value both come back empty.
QByteArray findHeader(const QList<std::pair<QByteArray, QByteArray>>& headers, const QByteArray& name) {
  for (const auto& [key, value] : headers)
    if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
  return {};
}

}  // namespace

QByteArray HttpRequestView::header(const QByteArray& name) const { return findHeader(headers, name); }

QByteArray HttpAnswer::header(const QByteArray& name) const { return findHeader(headers, name); }

HttpAnswer HttpAnswer::text(int status, const QByteArray& body, const QByteArray& contentType) {
  HttpAnswer answer{status, {}, body, std::nullopt, nullptr};
  answer.setHeader("Content-Type", contentType);
  return answer;
}

void HttpAnswer::setHeader(const QByteArray& name, const QByteArray& value) {
  for (auto& [key, existing] : headers)
    if (key.compare(name, Qt::CaseInsensitive) == 0) {
      // The name keeps its earlier spelling and place: setting "content-type" after "Content-Type"
      // changes just the value.
      existing = value;
      return;
    }
  headers.append({name, value});
}
