/*
 * Offers cover, move, copy and delete for the photos selected in the clustered view. Menu actions
 * share the view's scope and test its controller again when they run, because it may be gone
 * between opening the menu and clicking. The work itself is handed to the scope as a task. While
 * unclassified photos are shown, the cover and copy entries are left out and moving takes a
 * different controller call.
 */
#include "face_cluster/page/view/clustered_photo_actions.h"

#include <QPointer>
#include <QStyle>

#include "page/component/common/view_util_dialogs.h"
#include "face_cluster/page/component/editable_cluster_name_widget.h"
#include "face_cluster/page/component/fc_copy_to_clusters_dialog.h"
#include "face_cluster/page/view/fc_uncluster_tiles.h"

namespace {

using Scope = std::shared_ptr<const FcClusteredViewScope>;

// Needs a non-null controller, which the menu action tests right before calling. If the
// controller's task throws, the success bar is skipped.
QCoro::Task<> setCover(Scope scope) {
  auto setting = scope->controller->setRepresentativeFaceFromSelectedImage();
  co_await setting;
  scope->showInfoBar(QStringLiteral("成功"), QStringLiteral("已设为封面"), InfoBarSeverity::Success);
}

QCoro::Task<> copyToPersons(Scope scope, QPointer<QWidget> context, std::vector<ClusterModel> candidates) {
  auto asking = FcCopyToClustersDialog::show(context, std::move(candidates));
  const std::optional<std::vector<std::int64_t>> ticked = co_await asking;
  // No answer and an empty choice both end here. The controller is tested after the await because
  // it may have gone while the dialog was open.
  if (!ticked || ticked->empty() || !scope->controller) co_return;
  scope->runShowingError(scope->controller->copyImagesToClusters(*ticked));
}

}  // namespace

std::vector<MenuEntry> fcMoveToEntries(Scope scope) {
  std::vector<MenuEntry> entries;
  if (!scope->controller) return entries;
  const FcClusteredController& controller = *scope->controller;
  const bool unclassified = controller.showUnclassified();
  // Empty when no person was selected last; the comparison below then matches nobody and the whole
  // list is offered.
  const std::optional<std::int64_t> shown = controller.lastSelectedClusterId();
  for (const ClusterModel& person : controller.clusters()) {
    // Leaves out the person whose photos are shown: with 7 shown, 7 is no target. Unclassified
    // photos can go to anyone, even if a selected id is still set.
    if (!unclassified && shown == person.id) continue;
    const std::int64_t targetId = person.id;
    // Holds the id and the mode by value, so a click acts on what the menu showed and needs no
    // reference into the controller's list.
    auto move = [scope, unclassified, targetId] {
      if (!scope->controller) return;
      // A failed move is not caught here: it goes to the app's handling of uncaught errors.
      scope->run(unclassified ? scope->controller->moveUnclassifiedToCluster(targetId)
                              : scope->controller->moveImagesToCluster(targetId));
    };
    entries.push_back(MenuItem{fcClusterDisplayName(person.id, person.name), {}, {}, false, move});
  }
  return entries;
}

std::vector<MenuEntry> fcClusteredPhotoMenu(Scope scope, QWidget* context) {
  std::vector<MenuEntry> entries;
  if (!scope->controller) return entries;
  const bool unclassified = scope->controller->showUnclassified();
  // Copy and delete may be clicked after the widget is gone, so they test this guarded pointer
  // before using it as a dialog's parent.
  const QPointer<QWidget> anchor(context);
  QStyle* style = context->style();
  if (!unclassified) {
    auto cover = [scope] {
      if (scope->controller) scope->runShowingError(setCover(scope));
    };
    entries.push_back(MenuItem{QStringLiteral("设为封面"), style->standardIcon(QStyle::SP_DialogApplyButton), {}, false, cover});
  }
  // The targets are read when the menu opens.
  std::vector<MenuEntry> targets = fcMoveToEntries(scope);
  entries.push_back(MenuSubItem{QStringLiteral("移动到"), style->standardIcon(QStyle::SP_ArrowRight),
                                [targets] { return targets; }});
  if (!unclassified) {
    auto copy = [scope, anchor] {
      if (anchor) fcCopyPhotosToPersons(scope, anchor);
    };
    entries.push_back(MenuItem{QStringLiteral("复制到…"), style->standardIcon(QStyle::SP_FileDialogNewFolder), {}, false, copy});
  }
  auto remove = [scope, anchor] {
    if (anchor) fcConfirmDeletePhotos(scope, anchor);
  };
  entries.push_back(MenuItem{QStringLiteral("删除"), style->standardIcon(QStyle::SP_TrashIcon), {}, false, remove});
  return entries;
}

void fcConfirmDeletePhotos(Scope scope, QWidget* context) {
  if (!scope->controller) return;
  auto onConfirm = [scope] {
    if (scope->controller) scope->runShowingError(scope->controller->deleteSelectedImages(), QStringLiteral("删除照片失败: "));
  };
  ConfirmDialogOptions options;
  // Counted when the dialog opens; the confirm action itself passes no ids to the controller.
  options.content = fcDeletePhotosConfirmText(static_cast<int>(scope->controller->selectedImageIds().size()));
  scope->run(ViewUtilDialogs::showConfirmDialog(context, std::move(onConfirm), QStringLiteral("确认删除"), std::move(options)));
}

void fcCopyPhotosToPersons(Scope scope, QWidget* context) {
  if (!scope->controller) return;
  std::vector<ClusterModel> candidates;
  // With persons 1, 2 and 3 and 2 shown, the candidates are 1 and 3.
  const std::optional<std::int64_t> shown = scope->controller->lastSelectedClusterId();
  for (const ClusterModel& person : scope->controller->clusters())
    if (person.id != shown) candidates.push_back(person);
  // Happens when the shown person is the only one; a notice replaces a dialog with nothing to
  // tick.
  if (candidates.empty()) {
    scope->showInfoBar(QStringLiteral("提示"), QStringLiteral("没有其他人物可复制"), InfoBarSeverity::Info);
    return;
  }
  // The context is wrapped in a QPointer because the coroutine keeps its parameters for as long as
  // the dialog is awaited.
  scope->run(copyToPersons(scope, QPointer<QWidget>(context), std::move(candidates)));
}
