/*
 * Copies photos into a result folder one after another and reports the outcome through the
 * callbacks in its environment. start() makes the folder, works out a target for each source,
 * awaits each copy and counts failures without stopping. It can outlive its object: the coroutine
 * keeps its own copy of the environment and shares the _alive flag, which the destructor clears,
 * and it leaves the members alone once that flag is false.
 */
#include "page/eye_detection/eye_detection_export.h"

#include <QDir>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <exception>

#include "service/native/ai_engine_error.h"
#include "utils/app_clock.h"
#include "utils/app_file_system.h"
#include "utils/run_output_paths.h"

namespace {

constexpr qint64 kEyeExportSettleMs = 100;

bool liesInFolder(const QString& source, const QString& folder) {
  const QString sourceFolder = QFileInfo(source).absoluteDir().canonicalPath();
  // canonicalPath() is empty for a folder that does not exist; without the first test two missing
  // folders would count as the same one.
  return !sourceFolder.isEmpty() && sourceFolder == QDir(folder).canonicalPath();
}

AppFsResult<void> replaceWithCopyNow(const QString& source, const QString& target) {
  return AppFileSystem::current().replaceWithCopy(source, target);
}

QString eyeExportCount(int done, int total) { return QStringLiteral("正在导出 (%1/%2)").arg(done).arg(total); }

}  // namespace

QStringList eyeExportTargets(const QString& folder, const QStringList& sources) {
  // The photos from elsewhere are named first, so that those already in the folder use up no name.
  QList<qsizetype> order;
  for (qsizetype k = 0; k < sources.size(); ++k)
    if (!liesInFolder(sources[k], folder)) order.append(k);
  const qsizetype outside = order.size();
  for (qsizetype k = 0; k < sources.size(); ++k)
    if (liesInFolder(sources[k], folder)) order.append(k);
  QStringList ordered;
  for (qsizetype k : order) ordered.append(sources[k]);
  const QStringList named = runOutputPaths(folder, ordered);
  QStringList targets = sources;
  // Puts the names back in the order of the sources. With sources [folder/a.jpg, other/a.jpg],
  // order is [1, 0] and outside is 1, so targets[1] takes named[0] while targets[0] stays the
  // source itself.
  for (qsizetype at = 0; at < outside; ++at) targets[order[at]] = named[at];
  return targets;
}

// The strings are taken by value, so they live in the coroutine's frame while the worker runs.
QCoro::Task<> eyeExportCopy(QString source, QString target) {
  valueOrThrow(co_await QtConcurrent::run(replaceWithCopyNow, source, target));
}

EyeDetectionExport::EyeDetectionExport(EyeDetectionExportEnv env) : _env(std::move(env)) {}

EyeDetectionExport::~EyeDetectionExport() { *_alive = false; }

QCoro::Task<> EyeDetectionExport::start(QStringList sources, QString folder) {
  if (_running) co_return;
  if (sources.isEmpty()) {
    _env.infoBar(InfoBarSeverity::Warning, {}, QStringLiteral("没有可导出的未闭眼照片"));
    co_return;
  }
  const std::shared_ptr<bool> alive = _alive;
  const EyeDetectionExportEnv env = _env;  // the calls below outlive a page that goes meanwhile
  // Set before the first co_await, so a second start() during the settling time returns at once.
  _running = true;
  const int total = int(sources.size());
  EyeDetectionExportOutcome outcome;
  const bool made = QDir().mkpath(folder);
  env.showOverlay(eyeExportCount(0, total));
  auto settling = env.clock->sleepFor(kEyeExportSettleMs);
  co_await settling;
  // Computed after mkpath(), because liesInFolder() can resolve the folder only once it exists.
  const QStringList targets = made ? eyeExportTargets(folder, sources) : QStringList{};
  // The flag is read between files: a copy already begun is awaited to its end, but no further one
  // starts.
  for (int k = 0; k < total && *alive; ++k) {
    env.updateOverlay(eyeExportCount(k + 1, total));
    const QString& source = sources[k];
    if (!made) {
      ++outcome.failures;
      env.debugLog(QStringLiteral("导出失败: ") + source + QStringLiteral(", 错误: 无法创建导出目录 ") + folder);
      continue;
    }
    if (targets[k] == source) {  // already in the folder: it is its own export
      ++outcome.successes;
      continue;
    }
    try {
      auto copying = env.copy(source, targets[k]);
      co_await copying;
      ++outcome.successes;
    } catch (const std::exception& error) {
      ++outcome.failures;
      env.debugLog(QStringLiteral("导出失败: ") + source + QStringLiteral(", 错误: ") + aiEngineErrorText(error));
    }
  }
  // Released before the check of the flag, so the overlay also goes away when the page is gone.
  env.releaseOverlay();
  if (!*alive) co_return;
  _running = false;
  if (outcome.failures == 0) {
    env.infoBar(InfoBarSeverity::Success, QStringLiteral("导出成功"),
                QStringLiteral("已导出 %1 张未闭眼照片").arg(outcome.successes));
  } else {
    env.infoBar(InfoBarSeverity::Warning, QStringLiteral("导出完成"),
                QStringLiteral("成功 %1 张，失败 %2 张").arg(outcome.successes).arg(outcome.failures));
  }
  env.openFolder(folder);
}
