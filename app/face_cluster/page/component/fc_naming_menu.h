// The naming menu of a clustered project's detail page and the wiring of its dialogs: "自动命名" with
// "OCR 命名" and "文件名命名", and "协助命名". The intro dialogs' folders are walked for their photos before
// the project's detail controller starts the naming; nothing starts once the page has gone.
#pragma once

#include <QMenu>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>

#include "app_export.h"
#include "face_cluster/page/component/fc_folder_field.h"

class AppFlyoutController;
class AutoNameIntroDialog;
class FcProjectDetailController;
class ReferenceAutoNameIntroDialog;
class ViewUtil;

// The detail controller's naming operations.
struct APP_EXPORT FcNamingStarts {
  std::function<QCoro::Task<>(QWidget* context, bool fastOcr)> startOcrAutoNaming;
  std::function<QCoro::Task<>(QWidget* context, QStringList imagePaths, bool namesByOcr, bool fastOcr)>
      startReferenceBasedAutoNaming;

  // The controller's own; nothing starts once it has gone.
  static FcNamingStarts of(QPointer<FcProjectDetailController> controller);
};

struct FcNamingMenuContext {
  QPointer<QWidget> page;  // the detail page; the dialogs open over its window
  FcNamingStarts starts;
  ViewUtil* view = nullptr;      // required; outlives the page
  FilePickers::PickFolder pickDirectory;  // none: the system's folder chooser
  // Opens the assist-naming dialog of the project over the page.
  std::function<void(QWidget* page)> openAssistNaming;
};

// Opens the menu 4 pixels under `button`, left-aligned, over a light barrier. Null when the page or the
// button has gone or the button is not laid out yet.
APP_EXPORT QMenu* showFcNamingFlyout(AppFlyoutController& flyouts, QWidget* button, FcNamingMenuContext context);
APP_EXPORT AutoNameIntroDialog* showAutoNameIntroDialog(FcNamingMenuContext context);
APP_EXPORT ReferenceAutoNameIntroDialog* showReferenceAutoNameIntroDialog(FcNamingMenuContext context);
// Naming from file names over the photos found in the folder and its subfolders.
APP_EXPORT QCoro::Task<> startFileNameAutoNamingFromFolder(FcNamingMenuContext context, QString folder);
// Naming by text recognised on the photos found in the folder and its subfolders.
APP_EXPORT QCoro::Task<> startAvatarFolderOcrNaming(FcNamingMenuContext context, QString folder, bool fastOcr);
