#include "page/component/common/fade_in_image_decode.h"

#include <QPromise>
#include <QThreadPool>

#include <memory>

QFuture<QImage> decodeFadeInImageOffThread(FadeInImageSource source) {
  auto promise = std::make_shared<QPromise<QImage>>();
  QFuture<QImage> future = promise->future();
  promise->start();
  QThreadPool::globalInstance()->start([promise, source = std::move(source)] {
    promise->addResult(decodeFadeInImage(source));
    promise->finish();
  });
  return future;
}
