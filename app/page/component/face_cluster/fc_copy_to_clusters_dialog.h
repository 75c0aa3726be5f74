// "复制到人物": tick one or more other persons (kept in the order ticked; "全选" ticks all in list order,
// "清空" none) to copy the selected photos to them. "复制" is enabled only while a person is ticked.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "app_export.h"
#include "data/face_cluster/fc_cluster_model.h"
#include "page/component/common/content_dialog.h"

class QLabel;
class QPushButton;
class QScrollArea;

// 50 per person plus 64, within 200 … 380.
APP_EXPORT int fcCopyClusterListHeight(int candidates);

class APP_EXPORT FcCopyToClustersDialog : public ContentDialog {
  Q_OBJECT

 public:
  explicit FcCopyToClustersDialog(std::vector<ClusterModel> candidates, QWidget* parent = nullptr);

  // The ticked person ids in the order ticked; none when cancelled or dismissed.
  static QCoro::Task<std::optional<std::vector<std::int64_t>>> show(QWidget* context, std::vector<ClusterModel> candidates);

  const std::vector<std::int64_t>& tickedIds() const { return _ticked; }
  // A click on the row at `position`: unticks a ticked person, else ticks it last.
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

  std::vector<ClusterModel> _candidates;
  std::vector<std::int64_t> _ticked;
  std::vector<QPushButton*> _rows;
  QPushButton* _selectAll = nullptr;
  QPushButton* _clear = nullptr;
  QLabel* _count = nullptr;
  QScrollArea* _list = nullptr;
  QPushButton* _copy = nullptr;
  QPushButton* _cancel = nullptr;
};
