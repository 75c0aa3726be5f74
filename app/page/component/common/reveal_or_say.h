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
#include "utils/view_util.h"

// True when the file manager showed the file or folder.
using RevealAttempt = std::function<QCoro::Task<bool>(QString path)>;
// Shows an info bar on the page.
using RevealSay = std::function<void(const InfoBarOptions& bar)>;

// "无法打开文件管理器，文件位于：" and the folder.
APP_EXPORT QString filesLieInText(const QString& folder);

// A warning naming the file's folder when the attempt fails while the page is still shown.
APP_EXPORT QCoro::Task<> revealFileOrSay(QPointer<QWidget> page, RevealSay say, QString path, RevealAttempt reveal);
// The same for a folder the files were written into: the warning names that folder.
APP_EXPORT QCoro::Task<> openFolderOrSay(QPointer<QWidget> page, RevealSay say, QString folder, RevealAttempt open);
// Says through `view`.
APP_EXPORT RevealSay revealSayOn(std::shared_ptr<ViewUtil> view);
