// "复制到人物": tick one or more other persons (kept in the order ticked; "全选" ticks all in list order,
// "清空" none) to copy the selected photos to them. "复制" is enabled only while a person is ticked.
#pragma once

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "app_export.h"
#include "face_cluster/data/fc_cluster_model.h"
#include "face_cluster/page/component/fc_tick_list_dialog.h"

// 50 per person plus 64, within 200 … 380.
APP_EXPORT int fcCopyClusterListHeight(int candidates);

class APP_EXPORT FcCopyToClustersDialog : public FcTickListDialog {
  Q_OBJECT

 public:
  explicit FcCopyToClustersDialog(const std::vector<ClusterModel>& candidates, QWidget* parent = nullptr);

  // The ticked person ids in the order ticked; none when cancelled or dismissed.
  static QCoro::Task<std::optional<std::vector<std::int64_t>>> show(QWidget* context, std::vector<ClusterModel> candidates);
};
