// Creating a pick project from the create dialog: the checks in order (a name, a folder, the folder on
// disk, a pick preset), then, with the dialog busy so a second confirm does nothing, a wait (every 50 ms)
// while the project list still loads, the creation, the dialog closed and the new project opened with the
// photos to import only. Closing the dialog meanwhile stops it; a failure is logged and shown, and the
// dialog stays open for another try.
#pragma once

#include <qcoro/qcorotask.h>

#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

#include "app_export.h"
#include "page/component/project_card/project_name_flows.h"
#include "pick_photo/data/pp_project.h"

class PpCreateProjectDialog;

struct PpCreateProjectCalls {
  // Whether the project list is still loading; none once its controller is gone (nothing is created).
  std::function<std::optional<bool>()> isLoading;
  std::function<QCoro::Task<std::optional<PpProject>>(QString name, QString folder,
                                                      std::optional<std::int64_t> pickPresetId,
                                                      std::optional<std::int64_t> retouchPresetId)>
      create;
  // Opens the created project's page, importing only `onlyPaths` when given.
  std::function<void(const PpProject& project, std::optional<QStringList> onlyPaths)> open;
};

APP_EXPORT QCoro::Task<> ppTryCreateProject(QPointer<PpCreateProjectDialog> dialog, ProjectNameFlowContext flow,
                                            PpCreateProjectCalls calls);
