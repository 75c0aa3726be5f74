// Showing folders, files and help documents outside the app: the desktop's file manager and browser.
#pragma once

#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include "app_export.h"
#include "service/api/cloud_service_context.h"

class APP_EXPORT ViewUtilSystem {
 public:
  // Opens the folder in the file manager; false when that failed: no opener, or the desktop's opener
  // (xdg-open) ended with an error, as where no program handles folders.
  static QCoro::Task<bool> showFolder(QString folderPath);
  // The same where a failure is only logged.
  static QCoro::Task<> openFolder(const QString& folderPath);
  // Shows the file selected in its folder (the file manager's ShowItems over D-Bus), else opens the folder;
  // false when neither could be done (no file manager), which is also logged. By value: the path is read
  // again after the file manager answers, when the caller's string may be gone.
  static QCoro::Task<bool> revealFile(QString filePath);
  // Opens the help document of `docId` ("0001") in the browser; without a link, a warning bar
  // "无法获取链接，请检查网络后重试" in `context`. A failed load of the links reaches the caller.
  static QCoro::Task<> openHelperDocById(QWidget* context, const CloudServiceContext& cloud, const QString& docId);
};
