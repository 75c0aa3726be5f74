// The exports of a project's detail page: person folders and avatars. Each runs to its end and reports
// through "fc_export_progress" events, which the progress dialog the page opened before the export
// follows, and the page's notices; nothing is thrown to the caller. The dialog's cancel is seen between
// two files.
#pragma once

#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>

#include "app_export.h"
#include "face_cluster/service/fc_export_plan.h"
#include "face_cluster/flow/fc_flow_page.h"

class FcDetailFlowHost;
struct FcExportRunHooks;

class APP_EXPORT FcExportFlow : public QObject {
  Q_OBJECT

 public:
  // An export asks nothing of its page but its notices.
  using Page = FcFlowPage;

  explicit FcExportFlow(FcDetailFlowHost& host, QObject* parent = nullptr);

  // One folder per chosen confirmed person, as `settings` say.
  QCoro::Task<> exportPersons(std::shared_ptr<Page> page, FcExportSettings settings);
  // The avatars of the confirmed persons into the folder "头像" inside `folderPath`.
  QCoro::Task<> exportAvatars(std::shared_ptr<Page> page, QString folderPath);
  // The dialog's cancel: the export ends as cancelled before its next file.
  void cancel() { _cancelled = true; }
  bool isRunning() const { return _isExporting; }

 protected:
  bool _isExporting = false;
  bool _cancelled = false;

  void _emitProgress(const QString& message, bool isRunning, double progress);

 private:
  // What a run may reach of the flow, safe to use after the flow has gone.
  FcExportRunHooks _runHooks(std::shared_ptr<Page> page);

  FcDetailFlowHost& _host;
};
