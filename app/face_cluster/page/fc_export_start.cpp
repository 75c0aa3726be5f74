/*
 * Opens the progress dialog and queues the export behind it, so the dialog has subscribed before
 * the first event can be sent.
 */
#include "face_cluster/page/fc_export_start.h"

#include <memory>

#include "face_cluster/service/fc_background_tasks.h"
#include "face_cluster/controller/fc_project_detail_controller.h"
#include "face_cluster/page/fc_detail_flow_page.h"
#include "face_cluster/page/fc_job_progress_dialogs.h"

void startFcExportBehindProgress(QWidget* page, QPointer<FcProjectDetailController> controller, EventBus& events,
                                 FcExportRun run) {
  if (page == nullptr || !controller) return;
  // The id is ignored, as the controller is the one whose project is exported; the lookup gives
  // null once it has gone.
  FcProgressJobControlLookup findControl = [controller](int64_t) -> FcProgressJobControl* { return controller.data(); };
  FcEventProgressDialog::open(page, std::make_unique<ExportProgressDialog>(controller->project().id,
                                                                            std::move(findControl), events));
  // With the controller as context, Qt drops the queued call if it is destroyed first, so it can
  // be dereferenced inside.
  QMetaObject::invokeMethod(
      controller.data(),
      [controller, run = std::move(run), shownPage = QPointer<QWidget>(page)] {
        FcBackgroundTasks tasks;
        tasks.start(run(controller->exports(), FcDetailFlowPage::over(shownPage, controller->context())));
      },
      Qt::QueuedConnection);
}
