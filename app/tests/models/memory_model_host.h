// A model host in memory: files by URL, served by HEAD (with or without a length) and by GET in chunks.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QStringList>

#include "service/ai_model/model_http_client.h"

namespace model_init_test {

class MemoryModelHost final : public ModelHttpClient {
 public:
  QHash<QString, QByteArray> files;
  qsizetype chunkSize = 256 * 1024;
  QStringList requests;  // "HEAD <url>", "GET <url>"

  QCoro::Task<HttpOutcome<HttpHeadReply>> head(QString url) override;
  QCoro::Task<HttpOutcome<std::unique_ptr<HttpGetReply>>> get(QString url) override;
};

}  // namespace model_init_test
