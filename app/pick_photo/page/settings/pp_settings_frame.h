// What the pick settings dialogs (a project's settings and the pick preset manager) share around their
// content: the borderless dark frame they open in, the frame's height as they load, their scrolling tabs
// and their info bars.
#pragma once

#include <qcoro/qcorotask.h>

#include <QMargins>
#include <QString>

#include <memory>

#include "app_export.h"
#include "utils/view_util.h"

class CommonDialog;
class QWidget;

// `content` in a `width` wide frame, `height` high at first, with the dark background and a border and
// without the frame's own title bar.
APP_EXPORT std::unique_ptr<CommonDialog> ppSettingsFrame(int width, int height, std::unique_ptr<QWidget> content);

// Opens `content` in its frame over the window of `context`; completes when it has closed.
APP_EXPORT QCoro::Task<> ppOpenSettingsFrame(QWidget* context, int width, int height,
                                             std::unique_ptr<QWidget> content);
// Gives the frame holding `content` the height; nothing when it is not in one.
APP_EXPORT void ppFitSettingsFrame(QWidget* content, int height);
// `content` with the inner spacing in a frameless area scrolling vertically.
APP_EXPORT QWidget* ppScrollingSettingsTab(std::unique_ptr<QWidget> content, QMargins spacing);
// An info bar through `view`; none without a view.
APP_EXPORT void ppShowSettingsBar(const std::shared_ptr<ViewUtil>& view, InfoBarSeverity severity,
                                  const QString& content);
