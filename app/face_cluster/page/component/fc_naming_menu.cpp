/*
 * Connects a menu and two intro dialogs to the operations that start a naming. A menu entry opens
 * a dialog, whose callbacks carry a copy of the context; a chosen folder then goes through
 * startReferenceNaming(), which lists its photos and calls the start function bound to the
 * controller by FcNamingStarts::of(). The page and the controller are held by QPointer and tested
 * before use, because the user can leave while a menu, chooser or dialog is open. Failures of a
 * started naming end in loggingFailure() and do not reach the callers.
 */
#include "face_cluster/page/component/fc_naming_menu.h"

#include <QColor>
#include <QDebug>

#include <exception>
#include <optional>
#include <vector>

#include "face_cluster/controller/fc_project_detail_controller.h"
#include "utils/image_folder_walk.h"
#include "page/component/common/app_flyout_controller.h"
#include "page/component/common/dialog_route.h"
#include "face_cluster/page/component/fc_naming_intro_dialog.h"
#include "face_cluster/page/fc_detail_flow_page.h"
#include "utils/file_pickers.h"
#include "utils/view_util.h"

namespace {

constexpr int kMenuGap = 4;

// A chooser given in the context takes precedence over the system's.
FilePickers::PickFolder folderChooser(const FcNamingMenuContext& context) {
  return context.pickDirectory ? context.pickDirectory : systemFilePickers().pickFolder;
}

// The photos of the folder tree; none (the user has been told) when there are none or the walk failed.
std::optional<QStringList> folderPhotos(const FcNamingMenuContext& context, const QString& folder) {
  // A failed walk and an empty result are told apart for the user, as an error and a warning, but
  // both reach the caller as nullopt, so it has nothing more to report.
  AppFsResult<QStringList> paths = collectImagePathsInDirectory(folder);
  if (!paths) {
    context.view->showInfoBar({.content = paths.error().message(), .title = QStringLiteral("错误"),
                               .severity = InfoBarSeverity::Error, .seconds = std::nullopt});
    return std::nullopt;
  }
  if (paths->isEmpty()) {
    context.view->showInfoBar({.content = QStringLiteral("所选文件夹中没有支持的图片"), .title = QStringLiteral("提示"),
                               .severity = InfoBarSeverity::Warning, .seconds = std::nullopt});
    return std::nullopt;
  }
  return std::move(*paths);
}

// Runs a naming that nobody awaits to its end: the naming has told the user of its failure, which is only
// logged here.
QCoro::Task<> loggingFailure(QCoro::Task<> naming) {
  // Only exceptions derived from std::exception stop here; others pass on to whoever awaits the
  // task.
  try {
    co_await std::move(naming);
  } catch (const std::exception& error) {
    qDebug().noquote() << QStringLiteral("自动命名失败: ") + QString::fromUtf8(error.what());
  }
}

// The arguments are taken by value so that they live in the coroutine until the naming ends, even
// when the caller's copies are gone.
QCoro::Task<> startReferenceNaming(FcNamingMenuContext context, QString folder, bool namesByOcr, bool fastOcr) {
  if (!context.page) co_return;
  const std::optional<QStringList> paths = folderPhotos(context, folder);
  // The page is tested again after the walk, just before its raw pointer is handed on. A start
  // function that was not set ends the naming silently.
  if (!paths || !context.page || !context.starts.startReferenceBasedAutoNaming) co_return;
  auto naming = loggingFailure(
      context.starts.startReferenceBasedAutoNaming(context.page.data(), *paths, namesByOcr, fastOcr));
  co_await naming;
}

template <class Dialog>
Dialog* openDialog(const FcNamingMenuContext& context, std::unique_ptr<Dialog> dialog) {
  Dialog* view = dialog.get();
  // The raw pointer is taken before the dialog is moved away and is returned only if the route
  // opened. If the page has gone, the unique pointer deletes the unused dialog.
  if (!context.page || !DialogRoute::open(context.page.data(), std::move(dialog))) return nullptr;
  return view;
}

}  // namespace

FcNamingStarts FcNamingStarts::of(QPointer<FcProjectDetailController> controller) {
  FcNamingStarts starts;
  // Captured values live in the function object, not in the coroutine. The controller is therefore
  // read only before the first co_await: the OCR start is not awaited by its caller, and the
  // function object may be gone when the coroutine resumes.
  starts.startOcrAutoNaming = [controller](QWidget* context, bool fastOcr) -> QCoro::Task<> {
    if (!controller) co_return;
    auto naming = controller->ocrNaming().start(FcDetailFlowPage::over(context, controller->context()), fastOcr);
    co_await naming;
  };
  starts.startReferenceBasedAutoNaming = [controller](QWidget* context, QStringList paths, bool namesByOcr,
                                                      bool fastOcr) -> QCoro::Task<> {
    if (!controller) co_return;
    // Held in a local so that the flow page lives at least until the naming has ended.
    const std::shared_ptr<FcDetailFlowPage> page = FcDetailFlowPage::over(context, controller->context());
    auto naming = controller->referenceNaming().start(page, std::move(paths), namesByOcr, fastOcr);
    co_await naming;
  };
  return starts;
}

QCoro::Task<> startFileNameAutoNamingFromFolder(FcNamingMenuContext context, QString folder) {
  auto naming = startReferenceNaming(std::move(context), std::move(folder), false, false);
  co_await naming;
}

QCoro::Task<> startAvatarFolderOcrNaming(FcNamingMenuContext context, QString folder, bool fastOcr) {
  // The same route as naming by file names, but with namesByOcr set, so the user's choice of lane
  // is passed along.
  auto naming = startReferenceNaming(std::move(context), std::move(folder), true, fastOcr);
  co_await naming;
}

AutoNameIntroDialog* showAutoNameIntroDialog(FcNamingMenuContext context) {
  FcAutoNameIntroActions actions;
  actions.pickDirectory = folderChooser(context);
  // The context is copied into the callbacks, not moved, because openDialog() below still needs
  // it. The copied QPointer goes on tracking the page and turns null with it.
  actions.onStartOcr = [context](bool fastOcr) {
    if (!context.page || !context.starts.startOcrAutoNaming) return;
    // Wrapped because nobody awaits this task: an exception from the naming would otherwise go
    // unnoticed.
    loggingFailure(context.starts.startOcrAutoNaming(context.page.data(), fastOcr));  // not awaited
  };
  actions.onStartWithAvatarFolder = [context](QString folder, bool fastOcr) {
    return startAvatarFolderOcrNaming(context, std::move(folder), fastOcr);
  };
  // The view is dereferenced without a test, so the context must carry one.
  return openDialog(context, std::make_unique<AutoNameIntroDialog>(std::move(actions), *context.view));
}

ReferenceAutoNameIntroDialog* showReferenceAutoNameIntroDialog(FcNamingMenuContext context) {
  FcReferenceAutoNameIntroActions actions;
  actions.pickDirectory = folderChooser(context);
  actions.onStartWithFolder = [context](QString folder) {
    return startFileNameAutoNamingFromFolder(context, std::move(folder));
  };
  return openDialog(context, std::make_unique<ReferenceAutoNameIntroDialog>(std::move(actions), *context.view));
}

QMenu* showFcNamingFlyout(AppFlyoutController& flyouts, QWidget* button, FcNamingMenuContext context) {
  // The null test stands before the calls on the button. A hidden button or one without width
  // gives no sensible place for the menu.
  if (!context.page || button == nullptr || !button->isVisible() || button->width() <= 0) return nullptr;
  // An entry may be chosen after this function has returned, so the controller is tracked by a
  // QPointer and not captured by reference.
  const QPointer<AppFlyoutController> menus(&flyouts);
  // Each entry closes the menu before it opens its dialog.
  const auto entry = [menus, context](QString text, std::function<void(const FcNamingMenuContext&)> open) {
    return MenuItem{std::move(text), {}, {}, false, [menus, context, open] {
                      if (menus) menus->dismissIfOpen();
                      open(context);
                    }};
  };
  std::vector<MenuEntry> entries;
  // The submenu's entries are made when the callback is run, which can be after this function has
  // returned; entry is captured by value for that reason.
  entries.push_back(MenuSubItem{QStringLiteral("自动命名"), {}, [entry] {
                                  return std::vector<MenuEntry>{
                                      entry(QStringLiteral("OCR 命名"),
                                            [](const FcNamingMenuContext& c) { showAutoNameIntroDialog(c); }),
                                      entry(QStringLiteral("文件名命名"),
                                            [](const FcNamingMenuContext& c) { showReferenceAutoNameIntroDialog(c); })};
                                }});
  entries.push_back(entry(QStringLiteral("协助命名"), [](const FcNamingMenuContext& c) {
    if (c.page && c.openAssistNaming) c.openAssistNaming(c.page.data());
  }));
  // The point is given in the button's own coordinates and then mapped to the screen: a button 32
  // pixels high puts the menu at (0, 36) below its top left corner.
  const QPoint position = button->mapToGlobal(QPoint(0, button->height() + kMenuGap));
  return flyouts.showMenu(button, position, entries, FlyoutOptions{.barrierColor = QColor::fromRgbF(0, 0, 0, 0.1F)});
}
