#include <QPointer>

#include "controller/face_cluster/fc_project_detail_controller.h"
#include "controller/face_cluster/flow/fc_export_run.h"

FcExportRunHooks FcProjectDetailController::_exportRunHooks() {
  QPointer<FcProjectDetailController> self(this);
  FcExportRunHooks hooks;
  hooks.projectId = _project.id;
  hooks.isSceneSplit = _project.isSceneSplit;
  hooks.isCancelled = [self] { return !self || self->_exportCancelled; };
  hooks.clearCancel = [self] {
    if (self) self->_exportCancelled = false;
  };
  hooks.emitProgress = [self](const QString& message, bool isRunning, double progress) {
    if (self) self->_emitExportProgress(message, isRunning, progress);
  };
  hooks.showInfoBar = [self](const InfoBarOptions& options) {
    if (self) self->_context.view.showInfoBar(options);
  };
  hooks.nowMs = [clock = _context.clock] { return clock->now().toMSecsSinceEpoch(); };
  hooks.clusters = std::make_shared<ClusterRepository>(_context.database, _context.clock);
  hooks.scenes = std::make_shared<FcSceneRepository>(_context.database, _context.clock);
  hooks.backend = _context.exportBackend ? _context.exportBackend
                                         : std::make_shared<FcExportBackend>(nullptr, _context.engineErrors);
  return hooks;
}
