// The links of the help documents by document id, loaded at most once per run: the first ensureLoaded
// starts the load, and every later call gets the same future, also after it failed.
#pragma once

#include <QFuture>
#include <QHash>
#include <QString>

#include <optional>

#include "app_export.h"
#include "service/api/cloud_service_context.h"

class APP_EXPORT HelperDocsCache {
 public:
  HelperDocsCache() = default;
  HelperDocsCache(const HelperDocsCache&) = delete;
  HelperDocsCache& operator=(const HelperDocsCache&) = delete;

  // The app's one cache.
  static HelperDocsCache& instance();

  // The cache must outlive the load it starts (the app's one cache lives for the process).
  // Completes when the documents are loaded; a load that failed (an item that does not read) rethrows
  // its error to every waiter. A request that failed leaves the map empty for the rest of the run.
  QFuture<void> ensureLoaded(const CloudServiceContext& context);
  // The link of a document, or none.
  std::optional<QString> urlFor(const QString& docId) const;
  const QHash<QString, QString>& urls() const { return _urls; }

 private:
  QHash<QString, QString> _urls;
  std::optional<QFuture<void>> _load;
};
