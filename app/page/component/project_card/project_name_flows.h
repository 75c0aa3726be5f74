// What the tools' project panes do with the project name dialog. Creating trims the name, refuses a blank
// one with a warning, waits (polling every 50 ms) while the project list is still loading, creates once
// however often it is confirmed, closes the dialog and then runs what the creation handed back; a failure
// keeps the dialog open with its input. Renaming writes a changed, non-empty name and closes; anything
// else closes without a write.
#pragma once

#include <qcoro/qcorotask.h>

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "app_export.h"

class AppClock;
class ProjectNameDialog;
class QWidget;
class ViewUtil;

struct ProjectNameFlowContext {
  std::shared_ptr<AppClock> clock;  // required
  std::shared_ptr<ViewUtil> view;   // required
  std::function<void(const QString&)> debugLog;
  QString logPrefix;  // the tool's short name at the head of its debug lines
};

struct ProjectCreateCalls {
  // Whether the project list is still loading; none once its controller is gone (nothing is created).
  std::function<std::optional<bool>()> isLoading;
  // Creates the project from the trimmed name and the check box; hands back what to run once the dialog is
  // closed (none: nothing was created, the dialog just closes). Throws what the creation throws.
  std::function<QCoro::Task<std::function<void()>>(QString name, bool checked)> create;
};

struct ProjectCreateDialogOptions {
  QString initialName;
  QString checkBoxText;  // empty: no check box
  // What a tool adds: a view under the field, a check of it after the name's (false: nothing is created;
  // the check shows its own warning through the flow's view), the dialog's width, the blank-name warning.
  std::unique_ptr<QWidget> extra = {};
  std::function<bool(ViewUtil& view)> validate = {};
  int maxWidth = 368;
  QString blankNameWarning = QStringLiteral("请输入项目名称");
};

// Applies the trimmed new name; throws what the write throws (the dialog then stays open).
using ProjectRenameCall = std::function<QCoro::Task<>(QString newName)>;

// The modal dialogs over `context`; null when it could not be shown.
APP_EXPORT QPointer<ProjectNameDialog> showProjectCreateDialog(QWidget* context, ProjectNameFlowContext flow,
                                                               ProjectCreateCalls calls,
                                                               ProjectCreateDialogOptions options = {});
APP_EXPORT QPointer<ProjectNameDialog> showProjectRenameDialog(QWidget* context, ProjectNameFlowContext flow,
                                                               QString currentName, ProjectRenameCall rename);
