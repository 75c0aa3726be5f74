// The copy-to-scenes dialog of the scene editor: tick one or more other groups (in the order ticked; "全选"
// ticks them all in list order, "清空" none) and copy the selected photos into them. "复制" is enabled only
// while a group is ticked.
#pragma once

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "app_export.h"
#include "face_cluster/data/fc_scene_cluster.h"
#include "face_cluster/page/component/fc_tick_list_dialog.h"

class APP_EXPORT FcCopyToScenesDialog : public FcTickListDialog {
  Q_OBJECT

 public:
  explicit FcCopyToScenesDialog(const std::vector<FcSceneClusterRow>& candidates, QWidget* parent = nullptr);

  // The ticked group ids in the order ticked; none when cancelled or dismissed.
  static QCoro::Task<std::optional<std::vector<std::int64_t>>> show(QWidget* context,
                                                                   std::vector<FcSceneClusterRow> candidates);

  const std::vector<std::int64_t>& chosenSceneIds() const { return tickedIds(); }
};
