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

struct APP_EXPORT FcAvatarExportAction {
  QPointer<FcProjectDetailController> controller;
  EventBus* events = nullptr;  // required; outlives the export
  FilePickers pickers;         // empty pickFolder: the system's folder chooser

  // Asks over `page`; nothing happens when the user declines, cancels the picker, or the page has gone.
  // Completes once the question has closed; the folder choice and the export go on from there.
  QCoro::Task<> run(QWidget* page) const;
};
