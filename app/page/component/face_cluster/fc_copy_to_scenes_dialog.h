// The copy-to-scenes dialog of the scene editor: tick one or more other groups (in the order ticked; "全选"
// ticks them all in list order, "清空" none) and copy the selected photos into them. "复制" is enabled only
// while a group is ticked.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "app_export.h"
#include "data/face_cluster/fc_scene_cluster.h"
#include "page/component/common/content_dialog.h"

class QLabel;
class QPushButton;
class QScrollArea;

class APP_EXPORT FcCopyToScenesDialog : public ContentDialog {
  Q_OBJECT

 public:
  explicit FcCopyToScenesDialog(std::vector<FcSceneClusterRow> candidates, QWidget* parent = nullptr);

  // The ticked group ids in the order ticked; none when cancelled or dismissed.
  static QCoro::Task<std::optional<std::vector<std::int64_t>>> show(QWidget* context,
                                                                   std::vector<FcSceneClusterRow> candidates);

  const std::vector<std::int64_t>& chosenSceneIds() const { return _chosen; }
  // A click on the candidate at `position`: unticks a ticked group, else ticks it last.
  void toggle(int position);
  QPushButton* rowButton(int position) const { return _rows.at(static_cast<std::size_t>(position)); }
  QPushButton* selectAllLink() const { return _selectAll; }
  QPushButton* clearLink() const { return _clear; }
  QLabel* countLabel() const { return _count; }
  QScrollArea* list() const { return _list; }
  QPushButton* copyButton() const { return _copy; }
  QPushButton* cancelButton() const { return _cancel; }

 private:
  std::unique_ptr<QWidget> _buildBody();
  void _refresh();

  std::vector<FcSceneClusterRow> _candidates;
  std::vector<std::int64_t> _chosen;
  std::vector<QPushButton*> _rows;
  QPushButton* _selectAll = nullptr;
  QPushButton* _clear = nullptr;
  QLabel* _count = nullptr;
  QScrollArea* _list = nullptr;
  QPushButton* _copy = nullptr;
  QPushButton* _cancel = nullptr;
};
