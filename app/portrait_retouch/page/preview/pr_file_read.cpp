#include "portrait_retouch/page/preview/pr_file_read.h"

#include <QFile>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

QCoro::Task<PrFileRead> prReadWholeFile(QString path) {
  auto reading = QtConcurrent::run(QThreadPool::globalInstance(), [path] {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return PrFileRead{.bytes = std::nullopt, .error = file.errorString()};
    return PrFileRead{.bytes = file.readAll(), .error = {}};
  });
  co_return co_await reading;
}

QCoro::Task<QImage> prDecodePicture(QByteArray bytes) {
  auto decoding = QtConcurrent::run(QThreadPool::globalInstance(), [bytes] {
    return QImage::fromData(bytes).convertToFormat(QImage::Format_RGBA8888);
  });
  co_return co_await decoding;
}
