/*
 * Runs image work on the global thread pool and hands the result back as a QFuture; decoding and
 * scaling both go through one helper.
 */
#include "page/component/common/fade_in_image_decode.h"

#include <QPromise>
#include <QThreadPool>

#include <memory>

QFuture<QImage> makeImageOffThread(std::function<QImage()> make) {
  // QPromise can only be moved, so a shared pointer keeps the job copyable and the promise alive
  // until the job has finished.
  auto promise = std::make_shared<QPromise<QImage>>();
  QFuture<QImage> future = promise->future();
  promise->start();
  QThreadPool::globalInstance()->start([promise, make = std::move(make)] {
    promise->addResult(make());
    promise->finish();
  });
  return future;
}

QFuture<QImage> decodeFadeInImageOffThread(FadeInImageSource source) {
  return makeImageOffThread([source = std::move(source)] { return decodeFadeInImage(source); });
}

QFuture<QImage> scaleImageOffThread(QImage image, QSize pixels) {
  return makeImageOffThread([image = std::move(image), pixels] {
    return image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  });
}
