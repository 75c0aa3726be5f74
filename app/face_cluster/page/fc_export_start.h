// How the page starts an export of a project: the export progress dialog first, over the page's window,
// then, one turn of the event loop later (once the dialog listens), the export itself, not awaited, with
// the page as its flow's page.
#pragma once

#include <QPointer>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

#include "app_export.h"
#include "face_cluster/flow/fc_export_flow.h"

class EventBus;
class FcProjectDetailController;
class QWidget;

using FcExportRun = std::function<QCoro::Task<>(FcExportFlow& exports, std::shared_ptr<FcExportFlow::Page> page)>;

// Nothing when the page or the controller has gone.
APP_EXPORT void startFcExportBehindProgress(QWidget* page, QPointer<FcProjectDetailController> controller,
                                            EventBus& events, FcExportRun run);
