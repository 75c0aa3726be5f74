/*
 * Packs photo ids into drag data and back, turns exceptions into text, and runs operations that
 * nobody awaits. Both runners wrap the task in a coroutine that catches its exceptions, then hand
 * the wrapper to `start`, which must be set.
 */
#include "face_cluster/page/component/fc_clustered_view_scope.h"

#include <QDataStream>
#include <QDebug>
#include <QIODevice>

#include "service/error_format.h"

namespace {

// The parameters are taken by value, so the coroutine keeps its own copies and can outlive the
// scope that started it.
QCoro::Task<> reportUncaught(QCoro::Task<> task, FcClusteredViewScope::UncaughtErrorHandler handler) {
  try {
    co_await std::move(task);
  } catch (...) {
    if (handler) handler(std::current_exception());
  }
}

// The shared pointer keeps the info bars' object alive until the task has ended; without one, the
// failure is dropped silently.
QCoro::Task<> showingError(QCoro::Task<> task, std::shared_ptr<ViewUtil> view, QString prefix) {
  try {
    co_await std::move(task);
  } catch (...) {
    const QString text = prefix + fcErrorText(std::current_exception());
    if (view) view->showInfoBar(InfoBarOptions{text, QStringLiteral("错误"), InfoBarSeverity::Error, std::nullopt});
  }
}

}  // namespace

std::unique_ptr<QMimeData> fcPhotoIdsMimeData(const std::vector<std::int64_t>& ids) {
  QByteArray bytes;
  QDataStream stream(&bytes, QIODevice::WriteOnly);
  // A 32-bit count comes first, then 64 bits per id: three ids take 4 + 3 × 8 = 28 bytes. The
  // reader relies on these widths.
  stream << static_cast<quint32>(ids.size());
  for (const std::int64_t id : ids) stream << static_cast<qint64>(id);
  auto mime = std::make_unique<QMimeData>();
  mime->setData(QString::fromLatin1(kFcPhotoIdsMimeType), bytes);
  return mime;
}

std::vector<std::int64_t> fcPhotoIdsFromMime(const QMimeData* mime) {
  if (mime == nullptr || !mime->hasFormat(QString::fromLatin1(kFcPhotoIdsMimeType))) return {};
  QDataStream stream(mime->data(QString::fromLatin1(kFcPhotoIdsMimeType)));
  quint32 count = 0;
  stream >> count;
  std::vector<std::int64_t> ids;
  // The count is only an upper limit: data that announces five ids but ends after two yields those
  // two.
  for (quint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
    qint64 id = 0;
    stream >> id;
    if (stream.status() == QDataStream::Ok) ids.push_back(id);
  }
  return ids;
}

QString fcErrorText(const std::exception_ptr& error) {
  try {
    // Rethrowing gives access to the exception's type. `error` must hold an exception, since
    // rethrowing a null pointer is undefined.
    std::rethrow_exception(error);
  } catch (const std::exception& exception) {
    return formatUserError(exception);
  } catch (...) {
    return QStringLiteral("未知错误");
  }
}

void FcClusteredViewScope::run(QCoro::Task<> task) const { start(reportUncaught(std::move(task), uncaught)); }

void FcClusteredViewScope::runShowingError(QCoro::Task<> task, QString prefix) const {
  start(showingError(std::move(task), view, std::move(prefix)));
}

void FcClusteredViewScope::showInfoBar(const QString& title, const QString& content, InfoBarSeverity severity) const {
  if (view) view->showInfoBar(InfoBarOptions{content, title, severity, std::nullopt});
}
