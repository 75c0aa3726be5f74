/*
 * Offers scene groups in the shared tick-list dialog, which handles the ticking and returns the
 * chosen ids.
 */
#include "face_cluster/page/component/fc_copy_to_scenes_dialog.h"

#include "face_cluster/page/component/fc_scene_editor_rules.h"

namespace {

// The row's id is that of the nested `scene`, and the ticked ids come back from these rows. The
// display name is built from id and name together, and the order of the candidates is kept.
std::vector<FcTickRow> tickRows(const std::vector<FcSceneClusterRow>& candidates) {
  std::vector<FcTickRow> rows;
  rows.reserve(candidates.size());
  for (const FcSceneClusterRow& candidate : candidates)
    rows.push_back(FcTickRow{candidate.scene.id, fcSceneDisplayName(candidate.scene.id, candidate.scene.name)});
  return rows;
}

}  // namespace

FcCopyToScenesDialog::FcCopyToScenesDialog(const std::vector<FcSceneClusterRow>& candidates, QWidget* parent)
    : FcTickListDialog(FcTickListTexts{QStringLiteral("复制到场景"),
                                       QStringLiteral("勾选一个或多个场景，当前选中的照片将同时加入这些场景（已存在的关联不会重复添加）。"),
                                       QStringLiteral("🖼 目的场景")},
                       tickRows(candidates), fcCopySceneListHeight(static_cast<int>(candidates.size())), parent) {}

QCoro::Task<std::optional<std::vector<std::int64_t>>> FcCopyToScenesDialog::show(QWidget* context,
                                                                                 std::vector<FcSceneClusterRow> candidates) {
  // The rows are filled while the dialog is constructed, before anything is awaited, so the dialog
  // does not refer back to `candidates`.
  return showTicks(context, std::make_unique<FcCopyToScenesDialog>(candidates));
}
