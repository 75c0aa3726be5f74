// The best group photo's create and rename dialogs over its project list controller. The create dialog
// carries the check box "自动检测闭眼" (ticked), whose value becomes the new project's closed-eye setting,
// and hands the created project with the photos to import to `onCreated` once it has closed.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "app_export.h"
#include "optimal_group_photo/data/ogp_project.h"

class AppClock;
class OgpProjectController;
class ProjectNameDialog;
class QWidget;
class ViewUtil;

struct OgpProjectDialogContext {
  QPointer<OgpProjectController> controller;
  std::shared_ptr<AppClock> clock;
  std::shared_ptr<ViewUtil> view;
  std::function<void(const QString&)> debugLog;
  std::function<void(const OgpProject& project, const QStringList& initialImportPaths)> onCreated;
};

APP_EXPORT QPointer<ProjectNameDialog> showOgpCreateProjectDialog(QWidget* context,
                                                                  OgpProjectDialogContext dialogContext,
                                                                  QString initialName = {},
                                                                  QStringList initialImportPaths = {});
APP_EXPORT QPointer<ProjectNameDialog> showOgpRenameProjectDialog(QWidget* context,
                                                                  OgpProjectDialogContext dialogContext,
                                                                  OgpProject project);
