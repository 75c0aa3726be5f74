// Showing what a page wrote (an export, a photo's own file, a folder of results) in the desktop's file
// manager; where nothing can show it, the user is told where the files lie instead of a line in the log.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

#include "app_export.h"

class ViewUtil;

// True when the file manager showed the file or folder.
using RevealAttempt = std::function<QCoro::Task<bool>(QString path)>;

// "无法打开文件管理器，文件位于：" and the folder.
APP_EXPORT QString filesLieInText(const QString& folder);

// A warning on `view` naming the file's folder when the attempt fails while the page is still shown.
APP_EXPORT QCoro::Task<> revealFileOrSay(QPointer<QWidget> page, std::shared_ptr<ViewUtil> view, QString path,
                                         RevealAttempt reveal);
// The same for a folder the files were written into: the warning names that folder.
APP_EXPORT QCoro::Task<> openFolderOrSay(QPointer<QWidget> page, std::shared_ptr<ViewUtil> view, QString folder,
                                         RevealAttempt open);
