// Revealing a file the page wrote (an export, a photo's own file) in the desktop's file manager; where
// nothing can show it, the user is told where the file lies instead of a line in the log.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

#include "app_export.h"

class ViewUtil;

// True when the file manager showed the file or its folder.
using OgpRevealAttempt = std::function<QCoro::Task<bool>(QString path)>;

// "无法打开文件管理器，文件位于：" and the file's folder.
APP_EXPORT QString ogpRevealFailedText(const QString& path);

// A warning on `view` when the attempt fails while the page is still shown.
APP_EXPORT QCoro::Task<> ogpRevealFileOrSay(QPointer<QWidget> page, std::shared_ptr<ViewUtil> view, QString path,
                                            OgpRevealAttempt reveal);
