/*
 * Loads fonts through the source's functions and remembers them by a key of trimmed family and
 * weight step. ensureLoaded returns at once for families that need no loading and for keys already
 * loaded; otherwise it joins the fetch in flight or starts _load, which registers the bytes and
 * wakes the waiters. The maps and sets have no lock, so calls on one loader must stay on one
 * thread.
 */
#include "group_photo_roster/controller/gpr_system_font_loader.h"

#include <QFontDatabase>
#include <QFuture>
#include <QPromise>
#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "bridge_client/engine_image_tools_api.h"

// One fetch in flight: later requests for its key wait on its future and share its outcome.
struct GprSystemFontLoader::PendingLoad {
  QPromise<void> promise;
  QFuture<void> future = promise.future();
  std::exception_ptr error;
};

GprSystemFontLoader::GprSystemFontLoader(GprSystemFontSource source) : _source(std::move(source)) {}
GprSystemFontLoader::~GprSystemFontLoader() = default;

GprSystemFontLoader& GprSystemFontLoader::shared() {
  static GprSystemFontLoader loader(GprSystemFontSource{
      .listFamilies = [] { return EngineImageTools::listSystemFontFamilies(); },
      .loadBytes = [](QString family, int weight) {
        return EngineImageTools::loadSystemFontBytes(family, static_cast<uint32_t>(weight));
      },
      .registerFont = &GprSystemFontLoader::registerWithTextEngine,
  });
  return loader;
}

bool GprSystemFontLoader::registerWithTextEngine(const QByteArray& bytes) {
  return QFontDatabase::addApplicationFontFromData(bytes) >= 0;
}

// Halves round up: 350 becomes 400, 349 becomes 300, and 20 is first clamped to 100.
int GprSystemFontLoader::weightStep(int weight) {
  return static_cast<int>(std::round(std::clamp(weight, 100, 900) / 100.0)) * 100;
}

QString GprSystemFontLoader::cacheKey(const QString& family, int weight) {
  return family.trimmed() + u':' + QString::number(weightStep(weight));
}

bool GprSystemFontLoader::needsDynamicLoad(const QString& family) {
  const QString name = family.trimmed();
  return !name.isEmpty() && name != QStringLiteral("MiSans") && name != GprExportFontDefaults::platformFamily();
}

QCoro::Task<QStringList> GprSystemFontLoader::listFamilies() {
  if (_families) co_return *_families;
  QStringList families = co_await _source.listFamilies();
  _families = families;
  co_return families;
}

QCoro::Task<> GprSystemFontLoader::ensureLoaded(QString family, int weight) {
  family = family.trimmed();
  if (!needsDynamicLoad(family)) co_return;
  const QString key = cacheKey(family, weight);
  if (_loadedKeys.contains(key)) co_return;
  std::shared_ptr<PendingLoad> pending;
  if (const auto running = _pending.find(key); running != _pending.end()) {
    pending = running->second;
  } else {
    pending = std::make_shared<PendingLoad>();
    // The entry goes in before the fetch is awaited, so a request arriving meanwhile finds it
    // instead of starting another.
    _pending.emplace(key, pending);
    pending->promise.start();
    co_await _load(family, weight, key, pending);
  }
  co_await pending->future;
  // The error is kept beside the future and each waiter rethrows it for itself; the shared pointer
  // keeps it alive after _load has erased the map entry.
  if (pending->error) std::rethrow_exception(pending->error);
}

QCoro::Task<> GprSystemFontLoader::_load(QString family, int weight, QString key, std::shared_ptr<PendingLoad> pending) {
  try {
    const std::optional<QByteArray> bytes = co_await _source.loadBytes(family, weightStep(weight));
    if (!bytes || bytes->isEmpty() || !_source.registerFont(*bytes)) {
      throw std::runtime_error(QStringLiteral("无法加载字体：%1").arg(family).toStdString());
    }
    _loadedKeys.insert(key);
  } catch (...) {
    pending->error = std::current_exception();
  }
  // Erasing before finishing means that a waiter woken by finish() which asks again after a
  // failure starts a new fetch rather than joining the finished one. On success the key is already
  // in _loadedKeys.
  _pending.erase(key);
  pending->promise.finish();
}
