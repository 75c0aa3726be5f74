#include "service/api/helper_docs_cache.h"

#include <QPromise>

#include <exception>
#include <memory>

#include "service/api/helper_service.h"

namespace {

QCoro::Task<> loadInto(CloudServiceContext context, QHash<QString, QString>& urls, std::shared_ptr<QPromise<void>> promise) {
  try {
    HelperService service(std::move(context));
    const QList<HelperDocItem> docs = co_await service.getDocs();
    QHash<QString, QString> loaded;
    for (const HelperDocItem& doc : docs) loaded.insert(doc.id, doc.url);  // a later item with the same id wins
    urls = std::move(loaded);
  } catch (const std::exception&) {
    promise->setException(std::current_exception());
  }
  promise->finish();
}

}  // namespace

HelperDocsCache& HelperDocsCache::instance() {
  static HelperDocsCache cache;
  return cache;
}

QFuture<void> HelperDocsCache::ensureLoaded(const CloudServiceContext& context) {
  if (_load) return *_load;
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  _load = promise->future();
  loadInto(context, _urls, promise);
  return *_load;
}

std::optional<QString> HelperDocsCache::urlFor(const QString& docId) const {
  const auto found = _urls.constFind(docId);
  if (found == _urls.constEnd()) return std::nullopt;
  return *found;
}
