/*
 * Holds the state of one import, with normalised paths as keys so that engine events find the rows
 * registered for them. An event goes to a photo's row first and counts towards the background line
 * only when there is no such row. Cancelling just sets a flag that the running import has to poll,
 * and nothing here clears it again.
 */
#include "optimal_group_photo/controller/ogp_import_progress_controller.h"

#include <algorithm>

#include "utils/app_platform_paths.h"

namespace {

const QString kOgpQueuedMark = QStringLiteral("排队");

bool ogpIsFinalState(const std::string& state) { return state == "completed" || state == "failed"; }

}  // namespace

OgpImportProgressController::OgpImportProgressController(QObject* parent) : QObject(parent) {}

void OgpImportProgressController::_notify() {
  if (!_disposed) Q_EMIT changed();
}

void OgpImportProgressController::registerForImport(const QStringList& paths) {
  _orderedPaths.clear();
  _items.clear();
  for (const QString& path : paths) {
    const QString normalised = normalizeAppPath(path);
    _orderedPaths.push_back(normalised);
    _items.insert(normalised, OgpImportImageItem{normalised, 0, QStringLiteral("等待中"), false, false, false});
  }
  setBackgroundAnalyzePaths({});
  _finishedCount = 0;
  _failedCount = 0;
  _notify();
}

void OgpImportProgressController::setBackgroundAnalyzePaths(const QStringList& paths) {
  // The finished set belongs to the old background set, so both are emptied together. With no new
  // paths the phase text stays as it was, because the sync call returns early.
  _backgroundPaths.clear();
  for (const QString& path : paths) _backgroundPaths.insert(normalizeAppPath(path));
  _finishedBackgroundPaths.clear();
  _syncBackgroundPhaseMessage(std::nullopt);
  _notify();
}

void OgpImportProgressController::applyEngineImageEvent(const bridge::OgpImportImageProgress& event) {
  const QString path = normalizeAppPath(QString::fromStdString(event.image_path));
  const bool final = ogpIsFinalState(event.state);
  const QString label = QString::fromStdString(event.label);
  if (const auto item = _items.find(path); item != _items.end()) {
    const bool wasFinished = item->isFinished;
    // Progress does not move back: after 0.6, an event with 0.4 leaves 0.6. A final state fills
    // the row, a failed one too.
    item->progress = final ? 1.0 : std::max(item->progress, std::max(0.0, std::min(1.0, event.progress)));
    item->label = label;
    if (final) {
      item->isFinished = true;
      const bool wasFailed = item->isFailed;
      item->isFailed = event.state == "failed";
      // A repeated final event counts once as finished, but its outcome may change: "completed"
      // after "failed" takes that photo out of _failedCount again.
      if (!wasFinished) ++_finishedCount;
      _failedCount += int(item->isFailed) - int(wasFailed);
    }
    _notify();
    return;
  }
  // An event for a path in neither group is dropped without a signal.
  if (!_backgroundPaths.contains(path)) return;
  if (final) _finishedBackgroundPaths.insert(path);
  _syncBackgroundPhaseMessage(label);
  _notify();
}

void OgpImportProgressController::_syncBackgroundPhaseMessage(const std::optional<QString>& activeLabel) {
  if (_backgroundPaths.isEmpty()) return;
  const auto total = _backgroundPaths.size();
  const auto done = std::min(_finishedBackgroundPaths.size(), total);
  QString text = QStringLiteral("正在分析已有照片（%1/%2）").arg(done).arg(total);
  const QString trimmed = activeLabel ? activeLabel->trimmed() : QString();
  // With one of three photos done the line reads 1/3 followed by the label; at 3/3 the label is
  // left out, since no photo is still being analysed.
  if (!trimmed.isEmpty() && done < total) text += QStringLiteral(" · ") + trimmed;
  _phaseMessage = text;
}

void OgpImportProgressController::setPhaseMessage(const QString& text) {
  if (text == _phaseMessage) return;
  _phaseMessage = text;
  _notify();
}

void OgpImportProgressController::setFailureReason(const QString& text) {
  if (text.isEmpty()) return;
  // The reason is kept apart from the phase text, so later phases can replace the visible line
  // without losing it.
  _failureReason = text;
  if (text == _phaseMessage) return;
  _phaseMessage = text;
  _notify();
}

void OgpImportProgressController::clearFailureReason() { _failureReason.reset(); }

void OgpImportProgressController::requestCancel() {
  if (_cancelRequested) return;
  _cancelRequested = true;
  _phaseMessage = QStringLiteral("正在取消…");
  _notify();
}

void OgpImportProgressController::dispose() { _disposed = true; }

std::vector<OgpImportImageItem> OgpImportProgressController::itemsInOrder() const {
  std::vector<OgpImportImageItem> items;
  for (const QString& path : _orderedPaths) {
    const auto item = _items.constFind(path);
    if (item == _items.constEnd()) continue;
    OgpImportImageItem snapshot = *item;
    // Queued is worked out from the label on each call and set on the copy only. A finished row
    // does not count as queued, whatever its label says.
    snapshot.isQueued = !snapshot.isFinished && snapshot.label.contains(kOgpQueuedMark);
    items.push_back(snapshot);
  }
  return items;
}
