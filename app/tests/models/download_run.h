// Runs a whole model download and keeps every record and the failure text, for tests.
#pragma once

#include <QList>
#include <qcoro/qcorotask.h>

#include <optional>

#include "service/ai_model/model_downloader.h"

namespace model_test {

struct DownloadRun {
  QList<DownloadProgress> records;
  std::optional<QString> error;
};

inline QCoro::Task<DownloadRun> collectDownload(ModelDownloader& downloader, MissingModelFiles files,
                                               ModelDownloader::CancelCheck shouldCancel = {}) {
  DownloadRun run;
  try {
    auto stream = downloader.downloadModels(std::move(files), std::move(shouldCancel));
    for (auto it = co_await stream.begin(); it != stream.end(); co_await ++it) run.records.append(*it);
  } catch (const ModelDownloadException& error) {
    run.error = error.message();
  }
  co_return run;
}

}  // namespace model_test
