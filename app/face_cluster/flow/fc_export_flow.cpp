/*
 * Starts the two exports and gives each a set of closures instead of the flow itself. A run is a
 * coroutine that may still be suspended when the flow is destroyed, so the closures that reach the
 * flow hold a guarded pointer and test it at each call. Both exports share one running mark and
 * one cancel flag.
 */
#include "face_cluster/flow/fc_export_flow.h"

#include <QPointer>
#include <QVariant>

#include <utility>

#include "face_cluster/flow/fc_progress_events.h"
#include "face_cluster/flow/fc_detail_flow_host.h"
#include "face_cluster/flow/fc_export_run.h"
#include "face_cluster/flow/fc_running_mark.h"

FcExportFlow::FcExportFlow(FcDetailFlowHost& host, QObject* parent) : QObject(parent), _host(host) {}

QCoro::Task<> FcExportFlow::exportPersons(std::shared_ptr<Page> page, FcExportSettings settings) {
  const FcRunningMark running(*this, _isExporting);
  auto exporting = fcRunPersonExport(_runHooks(std::move(page)), std::move(settings));
  co_await std::move(exporting);
}

QCoro::Task<> FcExportFlow::exportAvatars(std::shared_ptr<Page> page, QString folderPath) {
  const FcRunningMark running(*this, _isExporting);
  auto exporting = fcRunAvatarExport(_runHooks(std::move(page)), std::move(folderPath));
  co_await std::move(exporting);
}

void FcExportFlow::_emitProgress(const QString& message, bool isRunning, double progress) {
  _host.context().eventBus.emit(
      QString::fromLatin1(fc_events::kExportProgress),
      QVariant::fromValue(FcExportProgressEvent{_host.project().id, progress, message, isRunning}));
}

FcExportRunHooks FcExportFlow::_runHooks(std::shared_ptr<Page> page) {
  QPointer<FcExportFlow> self(this);
  const FcProjectDetailContext& context = _host.context();
  FcExportRunHooks hooks;
  hooks.projectId = _host.project().id;
  hooks.isSceneSplit = _host.project().isSceneSplit;
  // The null test comes first, so that the flag is not read through a cleared pointer.
  hooks.isCancelled = [self] { return !self || self->_cancelled; };
  hooks.clearCancel = [self] {
    if (self) self->_cancelled = false;
  };
  hooks.emitProgress = [self](const QString& message, bool isRunning, double progress) {
    if (self) self->_emitProgress(message, isRunning, progress);
  };
  // This closure takes over the page pointer and so keeps the page object alive for the run; page
  // is empty below this line.
  hooks.showInfoBar = [self, page = std::move(page)](const InfoBarOptions& options) {
    if (self) page->showNotice(options);
  };
  // Captures a copy of the clock pointer, because the context belongs to the host and must not be
  // read once the flow has gone.
  hooks.nowMs = [clock = context.clock] { return clock->now().toMSecsSinceEpoch(); };
  hooks.clusters = std::make_shared<ClusterRepository>(context.database, context.clock);
  hooks.scenes = std::make_shared<FcSceneRepository>(context.database, context.clock);
  Q_ASSERT(context.exportBackend);
  hooks.backend = context.exportBackend;
  return hooks;
}
