// The project page's "导出所有头像": a confirmation, a folder choice, then the avatars of the confirmed
// persons exported behind the export progress dialog.
#pragma once

#include <QPointer>
#include <qcoro/qcorotask.h>

#include "app_export.h"
#include "utils/file_pickers.h"

class EventBus;
class FcProjectDetailController;
class QWidget;

struct FcAvatarExportAction {
  QPointer<FcProjectDetailController> controller;
  EventBus* events = nullptr;  // none: the app's bus
  FilePickers pickers;         // empty pickFolder: the system's folder picker

  // Asks over `page`; nothing happens when the user declines, cancels the picker, or the page has gone.
  // Completes once the export has been started (not finished) or nothing is done.
  QCoro::Task<> run(QWidget* page) const;
};
