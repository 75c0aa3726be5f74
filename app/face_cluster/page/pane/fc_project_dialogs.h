// The create and rename dialogs of the face-clustering project pane. Creating trims the name, refuses a
// blank one, waits (polling every 50 ms) while the project list is still loading, and hands the created
// project with the photos to import to `onCreated`; a second press while it runs does nothing. Renaming
// applies a changed, non-empty name and closes.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "app_export.h"
#include "face_cluster/data/fc_project.h"

class AppClock;
class FcProjectController;
class ProjectNameDialog;
class QWidget;
class ViewUtil;

struct FcProjectDialogContext {
  QPointer<FcProjectController> controller;
  std::shared_ptr<AppClock> clock;
  std::shared_ptr<ViewUtil> view;
  std::function<void(const QString&)> debugLog;
  std::function<void(const Project& project, const QStringList& initialImportPaths)> onCreated;
};

APP_EXPORT QPointer<ProjectNameDialog> showFcCreateProjectDialog(QWidget* context, FcProjectDialogContext dialogContext,
                                                                 QString initialName = {},
                                                                 QStringList initialImportPaths = {});
APP_EXPORT QPointer<ProjectNameDialog> showFcRenameProjectDialog(QWidget* context, FcProjectDialogContext dialogContext,
                                                                 Project project);
