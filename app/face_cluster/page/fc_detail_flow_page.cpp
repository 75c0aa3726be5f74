/*
 * Translates what the controller's flows ask of their page into concrete dialogs over one widget.
 * Progress dialogs are opened and left to follow the event bus on their own, while the split and
 * scene dialogs return a task the flow can await for its answer. The widget is held weakly, so it
 * may go while a flow still holds this object.
 */
#include "face_cluster/page/fc_detail_flow_page.h"

#include <utility>

#include "face_cluster/page/component/fc_edit_scenes_dialog.h"
#include "face_cluster/page/component/fc_scene_split_confirm_dialog.h"
#include "face_cluster/page/fc_job_progress_dialogs.h"
#include "face_cluster/page/fc_scene_split_progress_dialog.h"
#include "utils/view_util.h"

std::shared_ptr<FcDetailFlowPage> FcDetailFlowPage::over(QWidget* widget, const FcProjectDetailContext& context) {
  return std::make_shared<FcDetailFlowPage>(widget, context);
}

// Database, bus and info bars are kept as references and have to outlive this object; the clock is
// shared.
FcDetailFlowPage::FcDetailFlowPage(QWidget* widget, const FcProjectDetailContext& context)
    : _widget(widget),
      _database(context.database),
      _eventBus(context.eventBus),
      _view(context.view),
      _clock(context.clock) {}

// Does not depend on the widget, so a notice is still passed on after the page has gone.
void FcDetailFlowPage::showNotice(const InfoBarOptions& notice) { _view.showInfoBar(notice); }

void FcDetailFlowPage::openClusteringProgress(std::int64_t projectId, FcProgressJobControlLookup control) {
  FcEventProgressDialog::open(_widget,
                              std::make_unique<ClusterProgressDialog>(projectId, std::move(control), _eventBus));
}

// onCompleted goes to the dialog, which runs it after closing on the import's last event, but not
// when that event reports a cancellation.
void FcDetailFlowPage::openImportProgress(std::int64_t projectId, std::function<void()> onCompleted,
                                          FcProgressJobControlLookup control) {
  FcEventProgressDialog::open(_widget, std::make_unique<TargetPersonImportProgressDialog>(
                                           projectId, std::move(onCompleted), std::move(control), _eventBus));
}

void FcDetailFlowPage::openNamingProgress(std::int64_t projectId, FcProgressJobControlLookup control) {
  FcEventProgressDialog::open(_widget,
                              std::make_unique<OcrAutoNameProgressDialog>(projectId, std::move(control), _eventBus));
}

QCoro::Task<std::optional<FcSceneSplitOptions>> FcDetailFlowPage::askSplitOptions(QString title) {
  return FcSceneSplitConfirmDialog::show(_widget, std::move(title), _clock);
}

// The stream is moved into the dialog, which becomes its one reader.
QCoro::Task<bool> FcDetailFlowPage::followSplit(EngineStream<bridge::ClusterProgress> stream,
                                                FcSceneSplitFlow::Action store) {
  return FcSceneSplitProgressDialog::show(_widget, std::move(stream), std::move(store));
}

QCoro::Task<> FcDetailFlowPage::editScenes(std::int64_t projectId, FcSceneSplitFlow::Action resplit) {
  return FcEditScenesDialog::show(_widget, FcEditScenesContext{_database, _eventBus, _view, _clock}, projectId,
                                  std::move(resplit));
}
