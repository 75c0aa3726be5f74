// The choice of persons for an export: one tile per confirmed person, in the clustered view's order when
// that view is open, else by photo count. The first opening chooses every person; a later one starts from
// the earlier choice. It answers with the chosen ids in the order they were chosen.
#pragma once

#include <QFrame>
#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "face_cluster/controller/fc_ordered_id_set.h"
#include "face_cluster/data/fc_cluster_model.h"
#include "face_cluster/page/component/fc_dialog_services.h"

class FcBackgroundTasks;
class QLabel;
class QPushButton;
class QStackedWidget;

// One person of the selector: cover avatar, check badge, photo count and name; a click toggles it.
class APP_EXPORT FcPersonSelectorTile : public QFrame {
  Q_OBJECT

 public:
  // `width` fixes the tile's size; a longer name is cut with an ellipsis (the whole name is the tooltip).
  FcPersonSelectorTile(const ClusterModel& person, int width, QWidget* parent = nullptr);

  std::int64_t personId() const { return _personId; }
  void setChosen(bool chosen);
  bool isChosen() const { return _chosen; }
  QLabel* nameLabel() const { return _name; }
  QLabel* countLabel() const { return _count; }

 Q_SIGNALS:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void _restyle();

  std::int64_t _personId = 0;
  bool _chosen = false;
  bool _hovered = false;
  QLabel* _badge = nullptr;
  QLabel* _count = nullptr;
  QLabel* _name = nullptr;
};

class APP_EXPORT PersonSelectorDialog : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMaxWidth = 1000;
  static constexpr int kMaxHeight = 700;
  static constexpr int kColumns = 6;

  PersonSelectorDialog(std::int64_t projectId, std::vector<std::int64_t> initialSelectedIds, FcDialogServices services,
                       QWidget* parent = nullptr);
  ~PersonSelectorDialog() override;
  // As wide as the dialog's bounds allow.
  QSize sizeHint() const override { return {kMaxWidth, QWidget::sizeHint().height()}; }

  // Opens the selector over the window of `context`: the chosen ids, or none when it was closed otherwise.
  static QCoro::Task<std::optional<std::vector<std::int64_t>>> show(QWidget* context, std::int64_t projectId,
                                                                     std::vector<std::int64_t> initialSelectedIds,
                                                                     FcDialogServices services);

  QCoro::Task<> loadPersons();
  void toggleSelection(std::int64_t personId);
  void toggleSelectAll();
  bool isAllSelected() const;

  bool isLoading() const { return _isLoading; }
  const std::vector<ClusterModel>& persons() const { return _persons; }
  std::vector<std::int64_t> selectedIds() const { return _selectedIds.values(); }
  QLabel* countLabel() const { return _count; }
  QPushButton* selectAllButton() const { return _selectAll; }
  QPushButton* cancelButton() const { return _cancel; }
  QPushButton* confirmButton() const { return _confirm; }
  QLabel* emptyLabel() const { return _empty; }
  bool showsEmptyText() const;
  std::vector<FcPersonSelectorTile*> tiles() const { return _tiles; }

 private:
  QWidget* _buildHeader();
  void _redraw();
  void _rebuildGrid();
  void _handleConfirm();

  std::int64_t _projectId;
  std::vector<std::int64_t> _initialSelectedIds;
  FcDialogServices _services;
  std::vector<ClusterModel> _persons;
  FcOrderedIdSet _selectedIds;
  bool _isLoading = true;
  QLabel* _count = nullptr;
  QPushButton* _selectAll = nullptr;
  QStackedWidget* _body = nullptr;
  QLabel* _empty = nullptr;
  QWidget* _gridPage = nullptr;
  std::vector<FcPersonSelectorTile*> _tiles;
  QPushButton* _cancel = nullptr;
  QPushButton* _confirm = nullptr;
  std::unique_ptr<FcBackgroundTasks> _tasks;
};
