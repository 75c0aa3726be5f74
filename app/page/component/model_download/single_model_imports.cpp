/*
 * Collects image paths from drops, the file picker and the folder picker, and hands them to the
 * page through `accept`. The work runs in coroutines that can outlast this object, so they copy
 * `_alive` before waiting and test it before touching a member again. Drops and folders end in
 * `found`, which warns when the list is empty.
 */
#include "page/component/model_download/single_model_imports.h"

#include <QFileInfo>
#include <QMenu>
#include <QWidget>

#include "page/component/common/view_util_loading.h"
#include "page/component/model_download/single_model_readiness.h"
#include "utils/detached_tasks.h"

SingleModelImports::SingleModelImports(SingleModelImportsDeps deps) : _deps(std::move(deps)) {}

SingleModelImports::~SingleModelImports() { *_alive = false; }

bool SingleModelImports::refuse() const {
  if (_deps.readiness.modelsComplete()) return false;
  _deps.notify(InfoBarSeverity::Warning, {}, QString::fromUtf8(SingleModelReadiness::kImportRefused));
  return true;
}

void SingleModelImports::found(const QStringList& paths, SingleModelImportKind kind) const {
  if (paths.isEmpty()) {
    _deps.notify(InfoBarSeverity::Warning, {}, _deps.nothingFound);
    return;
  }
  _deps.accept(paths, kind);
}

QCoro::Task<> SingleModelImports::drop(std::vector<DropItem> items) {
  if (refuse()) co_return;
  // Read before the items are moved away on the next lines.
  const bool folder = dropItemsHaveDirectory(items);
  const std::shared_ptr<bool> alive = _alive;
  auto expanding = expandDropItemsToImagePaths(std::move(items), imageImportExtensions());
  const QStringList paths = co_await expanding;
  if (*alive) found(paths, folder ? SingleModelImportKind::Replace : SingleModelImportKind::DroppedFiles);
}

QCoro::Task<> SingleModelImports::pickFiles(QString typeGroup) {
  const std::shared_ptr<bool> alive = _alive;
  auto picking = _deps.pickers.pickFiles(FilePickerTypeGroup{
      .label = typeGroup, .extensions = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png")}});
  const QStringList picked = co_await picking;
  // An empty list means the picker was cancelled, so it ends quietly without the warning that
  // found() would give.
  if (*alive && !picked.isEmpty()) _deps.accept(picked, SingleModelImportKind::PickedFiles);
}

QCoro::Task<> SingleModelImports::pickFolder() {
  const std::shared_ptr<bool> alive = _alive;
  auto picking = _deps.pickers.pickFolder();
  const std::optional<QString> folder = co_await picking;
  // `_alive` is tested first, since `_deps` is gone with the object; no folder or an empty path
  // ends the import without a message.
  if (!*alive || !folder || folder->isEmpty()) co_return;
  if (!QFileInfo(*folder).isDir()) {
    _deps.notify(InfoBarSeverity::Error, QStringLiteral("目录不存在："), *folder);
    co_return;
  }
  QStringList paths;
  {
    // The inner block ends the overlay's hold before the result is reported.
    LoadingOverlayHold overlay(_deps.folderLoading.isEmpty()
                                   ? QStringLiteral("正在从 ") + *folder + QStringLiteral(" 中加载图片...")
                                   : _deps.folderLoading);
    auto expanding = expandDropItemsToImagePaths({DropItem{.path = *folder, .isDirectory = true}}, imageImportExtensions());
    paths = co_await expanding;
  }
  if (*alive) found(paths, SingleModelImportKind::Replace);
}

void SingleModelImports::showMenu(QWidget* box, QPoint at, std::function<void(QCoro::Task<>)> keep) {
  // The parent is the window and not the box, because the page may rebuild its empty area while
  // the menu is open. The menu deletes itself on closing.
  auto* menu = new QMenu(box->window());
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->setObjectName(QStringLiteral("uploadMenu"));
  const std::shared_ptr<bool> alive = _alive;
  menu->addAction(QStringLiteral("选择文件夹"), menu, [this, alive, keep] {
    // The open menu can outlive the imports, so the flag is asked before `this` is used.
    if (*alive) keep(pickFolder());
  });
  menu->addAction(QStringLiteral("选择照片"), menu, [this, alive, keep] {
    if (*alive) keep(pickFiles(_deps.typeGroup));
  });
  menu->popup(box->mapToGlobal(at));
}

void keepModelRelease(DetachedTasks* endWork, QCoro::Task<QString> release) {
  // Wraps the release in a task without a result, the type that keep() takes. The lambda captures
  // nothing and gets the call as a parameter, which lives in the coroutine's frame after the
  // lambda itself is gone.
  auto released = [](QCoro::Task<QString> call) -> QCoro::Task<> { co_await std::move(call); }(std::move(release));
  if (endWork) endWork->keep(std::move(released));
}
