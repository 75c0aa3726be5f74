// The target-person import of a project's detail page: reference photos in, one target person per group
// of faces the engine finds, with one reference face each; a new import replaces all target persons. The
// import reports through "fc_target_person_import_progress" events, which the page's progress dialog
// follows, and ends with a notice.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "app_export.h"
#include "face_cluster/service/fc_image_size_fill.h"
#include "face_cluster/flow/fc_progress_job_control.h"
#include "face_cluster/flow/fc_flow_page.h"

class FcDetailFlowHost;

class APP_EXPORT FcTargetImportFlow : public QObject {
  Q_OBJECT

 public:
  static constexpr qint64 kDialogDelayMs = 100;

  // What an import asks of its page.
  class Page : public virtual FcFlowPage {
   public:
    // Opens the import's progress dialog, which follows the project's "fc_target_person_import_progress"
    // events, cancels through `control` and runs `onCompleted` once an import that was not cancelled ended.
    virtual void openImportProgress(std::int64_t projectId, std::function<void()> onCompleted,
                                    FcProgressJobControlLookup control) = 0;
  };

  explicit FcTargetImportFlow(FcDetailFlowHost& host, QObject* parent = nullptr);

  // Replaces the project's target persons by the persons the engine finds in the reference photos, behind
  // the page's progress dialog (when the page is still there). Does nothing while an import or a clustering
  // run goes on, or without photos.
  QCoro::Task<> start(std::shared_ptr<Page> page, QStringList imagePaths, bool singlePersonPhotos,
                      std::function<void()> onCompleted);
  // The dialog's cancel: the import ends as cancelled at its next step.
  void cancel() { _cancelled = true; }

  bool isRunning() const { return _isImporting; }
  double progress() const { return _progress; }
  QString message() const { return _message; }

  Q_SIGNAL void changed();

 protected:
  bool _isImporting = false;
  bool _cancelled = false;
  double _progress = 0;
  QString _message;
  // How the import reads a reference photo's pixel size; empty: the process-wide engine's.
  FcImageDimensionsRead _readPhotoDimensions;

  // Emits the import state as a progress event.
  void _emitProgress();

 private:
  class Run;

  // Emits the import state and notifies the page.
  void _report();

  // Also after an import that ended without new persons: the old ones are gone and the page must not offer
  // them any more. A failed read leaves the count as it was; the import's ending is reported anyway.
  QCoro::Task<> _reloadCount();

  FcDetailFlowHost& _host;
};
