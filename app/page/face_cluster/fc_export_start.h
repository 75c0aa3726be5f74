// How the page starts an export of a project: the export progress dialog first, over the page's window,
// then, one turn of the event loop later (once the dialog listens), the export itself, not awaited.
#pragma once

#include <QPointer>
#include <qcoro/qcorotask.h>

#include <functional>

#include "app_export.h"

class EventBus;
class FcProjectDetailController;
class QWidget;

using FcExportRun = std::function<QCoro::Task<>(FcProjectDetailController& controller)>;

// Nothing when the page or the controller has gone.
APP_EXPORT void startFcExportBehindProgress(QWidget* page, QPointer<FcProjectDetailController> controller,
                                            EventBus& events, FcExportRun run);
