// The target persons of a project. Before clustering the list can be cleared, re-imported, thinned out one
// person at a time and used to start a run against the persons; after clustering it shows which persons
// were matched, with their photo counts and person names, in three tabs, and leads to a matched person.
// Every opening, deletion, clear-all and finished re-import reloads the lists.
#pragma once

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "face_cluster/data/fc_target_person_models.h"
#include "face_cluster/page/component/fc_dialog_services.h"

class AppTimer;
class DialogRoute;
class FcBackgroundTasks;
class FcProjectDetailController;
class ProgressRing;
class QGridLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class FcTargetPersonTile;

class APP_EXPORT TargetPersonListDialog : public QWidget {
  Q_OBJECT

 public:
  static constexpr qint64 kLoadDelayMs = 300;
  static constexpr int kMaxWidth = 1200;
  static constexpr int kMaxHeight = 800;
  static constexpr int kColumns = 8;
  static constexpr int kSpacing = 15;
  static constexpr double kClusteredTileAspect = 0.78;  // width to height: room for the name line

  enum Tab { kAll = 0, kMatched = 1, kUnmatched = 2 };

  // `pageContext` is where a run started from the list opens its progress dialog.
  TargetPersonListDialog(QPointer<FcProjectDetailController> controller, QPointer<QWidget> pageContext,
                         FcDialogServices services, QWidget* parent = nullptr);
  ~TargetPersonListDialog() override;
  // As large as the dialog's bounds allow.
  QSize sizeHint() const override { return {kMaxWidth, kMaxHeight}; }

  QCoro::Task<> loadTargetPersons();
  void onTabChanged(int tab);
  // The name line's rename: stores the name and announces it; the list is not reloaded.
  QCoro::Task<> renameMatchedPerson(std::int64_t clusterId, std::optional<QString> name);

  bool isLoading() const { return _isLoading; }
  int currentTab() const { return _currentTab; }
  bool isClustered() const;
  // The persons may be edited: not clustered, and no clustering run goes on.
  bool isEditable() const;
  double tileAspectRatio() const { return isClustered() ? kClusteredTileAspect : 1.0; }
  const std::vector<TargetPersonModel>& allPersons() const { return _allPersons; }
  const std::vector<TargetPersonModel>& displayedPersons() const { return _displayedPersons; }
  QLabel* countLabel() const { return _count; }
  QPushButton* clearAllButton() const { return _clearAll; }
  QPushButton* reimportButton() const { return _reimport; }
  QPushButton* startButton() const { return _start; }
  QWidget* tabRow() const { return _tabRow; }
  QPushButton* tabChip(int tab) const { return _tabs.at(static_cast<std::size_t>(tab)); }
  QLabel* emptyLabel() const { return _empty; }
  ProgressRing* progressRing() const { return _ring; }
  std::vector<FcTargetPersonTile*> tiles() const { return _tiles; }
  bool showsProgressRing() const;
  bool showsEmptyText() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* _buildHeader();
  QWidget* _buildTabs();
  void _redraw();
  void _rebuildGrid();
  void _layoutTiles();
  std::vector<TargetPersonModel> _personsOfTab(int tab) const;
  std::unique_ptr<QWidget> _nameLine(const TargetPersonModel& person);
  void _run(QCoro::Task<> task);

  QCoro::Task<> _handleClearAll();
  QCoro::Task<> _clearAllConfirmed();
  QCoro::Task<> _handleReimport();
  QCoro::Task<> _handleStartClustering();
  QCoro::Task<> _handleDelete(std::int64_t targetPersonId);
  QCoro::Task<> _deleteConfirmed(std::int64_t targetPersonId);
  QCoro::Task<> _handleMatchedPersonTap(TargetPersonModel person);
  void _announceTargetPersonsUpdated() const;

  QPointer<FcProjectDetailController> _controller;
  QPointer<QWidget> _pageContext;
  FcDialogServices _services;
  std::int64_t _projectId = 0;
  std::vector<TargetPersonModel> _allPersons;
  std::vector<TargetPersonModel> _matchedPersons;
  std::vector<TargetPersonModel> _unmatchedPersons;
  std::vector<TargetPersonModel> _displayedPersons;
  bool _isLoading = true;
  int _currentTab = kAll;
  std::uint64_t _loadGeneration = 0;

  QLabel* _count = nullptr;
  QWidget* _actions = nullptr;
  QPushButton* _clearAll = nullptr;
  QPushButton* _reimport = nullptr;
  QPushButton* _start = nullptr;
  QWidget* _tabRow = nullptr;
  std::array<QPushButton*, 3> _tabs{};
  QStackedWidget* _body = nullptr;
  ProgressRing* _ring = nullptr;
  QLabel* _empty = nullptr;
  QScrollArea* _scroll = nullptr;
  std::vector<FcTargetPersonTile*> _tiles;
  struct GridKey {
    bool isLoading = true;
    bool editable = false;
    bool clustered = false;
    std::vector<std::int64_t> personIds;
    bool operator==(const GridKey&) const = default;
  };
  std::optional<GridKey> _builtGrid;  // what the tiles show now
  std::unique_ptr<AppTimer> _loadTimer;
  std::unique_ptr<FcBackgroundTasks> _tasks;
};

// Opens the list for the controller's project as a modal dialog over the window of `context` (the page);
// null without a context or controller.
APP_EXPORT QPointer<DialogRoute> openTargetPersonListDialog(QWidget* context,
                                                            QPointer<FcProjectDetailController> controller,
                                                            FcDialogServices services);
// The page's import entry: the import dialog over `page`; an import that then ends without being cancelled
// opens the list. Null without a page or controller.
APP_EXPORT QPointer<DialogRoute> openTargetPersonImportFromPage(QWidget* page,
                                                                QPointer<FcProjectDetailController> controller,
                                                                FcDialogServices services);
// Goes to a person of the clustered view of the project, as a plain click on it would, and scrolls the
// person list to it; an error bar when the view or the person cannot be found.
APP_EXPORT QCoro::Task<> switchToFcCluster(FcDialogServices services, std::int64_t projectId, std::int64_t clusterId);
