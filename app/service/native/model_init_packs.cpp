// The feature packs of ModelInitManager: holders, shared loads and releases.
#include <QDebug>

#include <functional>

#include "service/ai_model/onnx_producer_name.h"
#include "service/native/model_engine_client.h"
#include "service/native/model_id_registry.h"
#include "service/native/model_init_manager.h"
#include "service/native/model_load_retry.h"
#include "service/native/model_state_error.h"
#include "service/native/performance_settings.h"
#include "utils/app_paths.h"
#include "utils/shared_completion.h"

namespace {

QStringList packMembersOrThrow(const QString& packName) {
  std::optional<QStringList> members = ModelIdRegistry::packMembers(packName);
  if (!members) throw ModelStateError(QStringLiteral("未知功能包: ") + packName);
  return *std::move(members);
}

}  // namespace

QCoro::Task<> ModelInitManager::ensurePack(QString packName) {
  const QStringList members = packMembersOrThrow(packName);
  ++_packRefCounts[packName];
  try {
    co_await waitWhileBasicModelsLoad();
    // A release in flight may leave the pack unloaded; then this holder loads it again.
    for (;;) {
      if (_loadedPacks.contains(packName)) co_return;
      const std::shared_ptr<SharedCompletion> inFlight = _packLoads.value(packName);
      if (!inFlight) break;
      co_await SharedCompletion::wait(inFlight);
    }
    // The pack operations are std::functions, not bare lambdas: the coroutine frames keep them (GCC's
    // -Wsubobject-linkage in unity batches).
    const std::function<QCoro::Task<>()> loadForHolders = [this, &packName, &members]() -> QCoro::Task<> {
      co_await loadPackInternal(members);
      if (packHolders(packName) >= 1) {
        _loadedPacks.insert(packName);
        co_return;
      }
      // Every holder let go during the load: the models go again and the pack stays unloaded.
      try {
        co_await releaseMembers(members);
      } catch (const std::exception& error) {
        qWarning().noquote() << QStringLiteral("功能包 %1 释放失败: %2").arg(packName, QString::fromUtf8(error.what()));
      }
    };
    co_await runPackOperation(packName, loadForHolders);
  } catch (...) {
    dropPackRef(packName);
    throw;
  }
}

QCoro::Task<> ModelInitManager::releasePack(QString packName) {
  const std::optional<QStringList> members = ModelIdRegistry::packMembers(packName);
  if (!members) co_return;
  if (packHolders(packName) > 1) {
    --_packRefCounts[packName];
    co_return;
  }
  _packRefCounts.remove(packName);
  if (const std::shared_ptr<SharedCompletion> inFlight = _packLoads.value(packName)) {
    try {
      co_await SharedCompletion::wait(inFlight);
    } catch (const std::exception&) {
      // The load's own taker reports its failure; an unloaded pack has nothing to free.
    }
  }
  if (!_loadedPacks.contains(packName) || packHolders(packName) >= 1) co_return;
  const std::function<QCoro::Task<>()> unload = [this, &packName, &members]() -> QCoro::Task<> {
    _loadedPacks.remove(packName);
    co_await releaseMembers(*members);
  };
  co_await runPackOperation(packName, unload);
}

QCoro::Task<> ModelInitManager::waitPackReady(QString packName) {
  const QStringList members = packMembersOrThrow(packName);
  co_await waitWhileBasicModelsLoad();
  if (_loadedPacks.contains(packName)) co_return;
  if (const std::shared_ptr<SharedCompletion> inFlight = _packLoads.value(packName)) {
    co_await SharedCompletion::wait(inFlight);
    if (_loadedPacks.contains(packName)) co_return;
    throw ModelStateError(QStringLiteral("功能包加载失败: ") + packName);
  }
  const std::function<QCoro::Task<>()> load = [this, &packName, &members]() -> QCoro::Task<> {
    co_await loadPackInternal(members);
    _loadedPacks.insert(packName);
  };
  co_await runPackOperation(packName, load);
}

QCoro::Task<bool> ModelInitManager::packRunsOnStandIns(QString packName) {
  const std::optional<QStringList> members = ModelIdRegistry::packMembers(packName);
  if (!members) co_return false;
  for (const QString& member : *members) {
    // A pack member's files come from one source together (live_portrait's folder), so its first file
    // tells for all of them.
    const std::optional<QString> relativePath = ModelIdRegistry::relativeModelPath(member);
    if (!relativePath || co_await _engine.embeddedModelExists(*relativePath)) continue;
    if (isContractStandInModelFile(co_await AppPaths::resolveModelFile(*relativePath))) co_return true;
  }
  co_return false;
}

QCoro::Task<> ModelInitManager::runPackOperation(QString packName, std::function<QCoro::Task<>()> operation) {
  const auto completion = std::make_shared<SharedCompletion>();
  _packLoads.insert(packName, completion);
  std::exception_ptr failure;
  try {
    co_await operation();
  } catch (...) {
    failure = std::current_exception();  // handed to every waiter below, then rethrown
  }
  // A reset during the operation may have started another one since.
  if (_packLoads.value(packName) == completion) _packLoads.remove(packName);
  completion->complete(failure);
  if (failure) std::rethrow_exception(failure);
}

QCoro::Task<> ModelInitManager::loadPackInternal(QStringList members) {
  QCoro::Task<> firstAttempt = loadMembers(members);
  const bool retryOnCpu = co_await loadAttemptNeedsCpuRetry(std::move(firstAttempt));
  if (!retryOnCpu) co_return;
  // From here on the whole engine runs on the CPU, not only this pack.
  co_await releaseMembers(members);
  co_await _engine.configureOnnxAcceleration(false);
  PerformanceSettings::persistAutoCpuFallbackIfUnset();
  co_await loadMembers(members);
}

QCoro::Task<> ModelInitManager::loadMembers(QStringList members) {
  for (const QString& member : members) co_await loadSingleModel(member);
}

QCoro::Task<> ModelInitManager::releaseMembers(QStringList members) {
  for (const QString& member : members) co_await _engine.releaseDeferredModel(member);
}

void ModelInitManager::dropPackRef(const QString& packName) {
  if (packHolders(packName) <= 1) {
    _packRefCounts.remove(packName);
  } else {
    --_packRefCounts[packName];
  }
}
