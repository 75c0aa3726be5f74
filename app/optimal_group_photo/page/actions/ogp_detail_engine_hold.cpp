#include "optimal_group_photo/page/actions/ogp_detail_engine_hold.h"

#include <QDebug>

#include "utils/detached_tasks.h"

namespace {

// The page has gone: a failing release is logged and nothing else is told.
QCoro::Task<> logFailure(QCoro::Task<> step, QString what) {
  try {
    co_await std::move(step);
  } catch (const std::exception& error) {
    qWarning().noquote() << QStringLiteral("%1失败: %2").arg(what, QString::fromUtf8(error.what()));
  }
}

}  // namespace

void OgpDetailEngineHold::release() {
  if (_released) return;
  _released = true;
  // The page does not wait for these; the app's holder keeps them until they end.
  const auto detach = [this](QCoro::Task<> task) {
    if (_calls.detached != nullptr) _calls.detached->keep(std::move(task));
  };
  if (_calls.clearLayerCache) detach(logFailure(_calls.clearLayerCache(), QStringLiteral("清空合成图层缓存")));
  const QString pack = QString::fromUtf8(kOgpDetailModelPack);
  if (_calls.releasePack) detach(logFailure(_calls.releasePack(pack), QStringLiteral("释放模型包 %1 ").arg(pack)));
}
