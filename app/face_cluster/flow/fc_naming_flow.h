// What the two naming flows of a project's detail page share: naming by text recognised on the project's
// photos (FcOcrNamingFlow) and by reference photos (FcReferenceNamingFlow). Both run as an FcNamingRun,
// report through "fc_ocr_auto_name_progress" events, which the page's naming progress dialog follows, and
// end each run with one event whose running flag is clear; failures then pass on to the caller.
#pragma once

#include <QObject>

#include <cstdint>

#include "app_export.h"
#include "face_cluster/flow/fc_progress_job_control.h"
#include "face_cluster/flow/fc_flow_page.h"

class FcDetailFlowHost;

// What a naming run asks of its page.
class APP_EXPORT FcNamingPage : public virtual FcFlowPage {
 public:
  // Opens the naming progress dialog, which follows the project's "fc_ocr_auto_name_progress" events and
  // cancels through `control`.
  virtual void openNamingProgress(std::int64_t projectId, FcProgressJobControlLookup control) = 0;
};

class APP_EXPORT FcNamingFlow : public QObject {
  Q_OBJECT

 public:
  static constexpr qint64 kDialogDelayMs = 100;
  using Page = FcNamingPage;

  // The dialog's cancel: the run ends as cancelled at its next step.
  void cancel() { _cancelled = true; }
  bool isRunning() const { return _isRunning; }

 protected:
  explicit FcNamingFlow(FcDetailFlowHost& host, QObject* parent = nullptr);

  bool _isRunning = false;
  bool _cancelled = false;

 private:
  friend class FcNamingRun;

  FcDetailFlowHost& _host;
};
