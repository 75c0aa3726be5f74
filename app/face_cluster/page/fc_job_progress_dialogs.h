// The progress dialogs of a project's clustering run, person and avatar export, automatic naming and
// target-person import. The code that starts a job opens the dialog (FcEventProgressDialog::open) before
// it starts the job, so that the dialog hears the job's first event.
#pragma once

#include <cstdint>
#include <functional>

#include "app_export.h"
#include "face_cluster/page/fc_event_progress_dialog.h"

// Follows "fc_cluster_progress". Its cancel button only asks the controller to cancel: the run's last
// event closes the dialog, also after a cancel.
class APP_EXPORT ClusterProgressDialog : public FcEventProgressDialog {
  Q_OBJECT

 public:
  explicit ClusterProgressDialog(int64_t projectId, FcProgressJobControlLookup findControl,
                                 EventBus& eventBus, QWidget* parent = nullptr);
};

// Follows "fc_export_progress"; cancelling closes it at once.
class APP_EXPORT ExportProgressDialog : public FcEventProgressDialog {
  Q_OBJECT

 public:
  explicit ExportProgressDialog(int64_t projectId, FcProgressJobControlLookup findControl,
                                EventBus& eventBus, QWidget* parent = nullptr);
};

// Follows "fc_ocr_auto_name_progress" (naming by recognised text, by reference photos or by file names);
// the progress is current ÷ total. Cancelling closes it at once.
class APP_EXPORT OcrAutoNameProgressDialog : public FcEventProgressDialog {
  Q_OBJECT

 public:
  explicit OcrAutoNameProgressDialog(int64_t projectId, FcProgressJobControlLookup findControl,
                                     EventBus& eventBus, QWidget* parent = nullptr);
};

// Follows "fc_target_person_import_progress"; a finished import (not a cancelled one) closes it and runs
// `onCompleted` once. Cancelling closes it at once.
class APP_EXPORT TargetPersonImportProgressDialog : public FcEventProgressDialog {
  Q_OBJECT

 public:
  TargetPersonImportProgressDialog(int64_t projectId, std::function<void()> onCompleted,
                                   FcProgressJobControlLookup findControl, EventBus& eventBus,
                                   QWidget* parent = nullptr);
};
