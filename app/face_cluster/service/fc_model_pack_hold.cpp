/*
 * Ties a model pack to one flow: the pack's name is stored while it is held, and that stored name
 * is what release gives back.
 */
#include "face_cluster/service/fc_model_pack_hold.h"

#include <QDebug>

#include <stdexcept>
#include <utility>

#include "service/native/model_init_manager.h"

FcModelPacks FcModelPacks::over(ModelInitManager& manager) {
  return {[&manager](QString packName) { return manager.ensurePack(std::move(packName)); },
          [&manager](QString packName) { return manager.releasePack(std::move(packName)); }};
}

QCoro::Task<> FcModelPackHold::take(QString packName) {
  if (_held) throw std::logic_error("a model pack is already held");
  if (!_packs.ensurePack) throw std::runtime_error("模型管理器不可用");
  auto taking = _packs.ensurePack(packName);
  co_await taking;
  // Recorded only after the load has succeeded, so a failed take leaves nothing to release.
  _held = std::move(packName);
}

QCoro::Task<> FcModelPackHold::release() {
  if (!_held) co_return;
  // Cleared before the await, so a second release during the wait finds nothing to give back.
  const QString packName = *std::exchange(_held, std::nullopt);
  if (!_packs.releasePack) co_return;
  try {
    auto releasing = _packs.releasePack(packName);
    co_await releasing;
  } catch (const std::exception& error) {
    qWarning().noquote() << QStringLiteral("释放模型包 %1 失败: %2").arg(packName, QString::fromUtf8(error.what()));
  }
}
