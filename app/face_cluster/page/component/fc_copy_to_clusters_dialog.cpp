/*
 * Turns persons into the rows of the shared tick-list dialog and supplies its texts and height;
 * ticking and the result are left to the base class.
 */
#include "face_cluster/page/component/fc_copy_to_clusters_dialog.h"

#include <algorithm>

#include "face_cluster/page/component/editable_cluster_name_widget.h"

namespace {

std::vector<FcTickRow> tickRows(const std::vector<ClusterModel>& candidates) {
  std::vector<FcTickRow> rows;
  rows.reserve(candidates.size());
  for (const ClusterModel& candidate : candidates)
    rows.push_back(FcTickRow{candidate.id, fcClusterDisplayName(candidate.id, candidate.name)});
  return rows;
}

}  // namespace

// The limits show at both ends: 2 persons give 164, raised to 200; 4 give 264; 7 give 414, cut to
// 380.
int fcCopyClusterListHeight(int candidates) { return std::min(380, std::max(200, 50 * candidates + 64)); }

FcCopyToClustersDialog::FcCopyToClustersDialog(const std::vector<ClusterModel>& candidates, QWidget* parent)
    : FcTickListDialog(FcTickListTexts{QStringLiteral("复制到人物"),
                                       QStringLiteral("勾选一个人物或多个人物，当前选中的照片将复制到这些人物下。"),
                                       QStringLiteral("👥 目标人物")},
                       tickRows(candidates), fcCopyClusterListHeight(static_cast<int>(candidates.size())), parent) {}

QCoro::Task<std::optional<std::vector<std::int64_t>>> FcCopyToClustersDialog::show(QWidget* context,
                                                                                   std::vector<ClusterModel> candidates) {
  // This is a plain function, not a coroutine, so the dialog has copied ids and names into its
  // rows before the call returns and `candidates` need not live longer.
  return showTicks(context, std::make_unique<FcCopyToClustersDialog>(candidates));
}
