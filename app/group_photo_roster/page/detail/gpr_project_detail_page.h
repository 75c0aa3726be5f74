// The page one roster project is worked on: it registers the project's detail controller under the
// project's tag (replacing one left there) and follows it. While the controller loads, a ring; then the
// title bar with the project name, "协助命名" (asking the scope once single photos are bound) and
// "导出名单" and the close button, and below it the square
// that picks the group photo or, once there is one, the zoomable group photo with its face layer beside the
// single photos' panel (the import guide and the import menu: by file name or recognised text, of chosen
// photos or a folder, or a filled-in naming workbook). Space
// switches the row lines. Photos dropped for a new project are imported once the page is up.
#pragma once

#include <qcoro/qcorotask.h>

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "app_export.h"
#include "group_photo_roster/controller/gpr_project_detail_controller.h"
#include "group_photo_roster/data/gpr_project.h"
#include "group_photo_roster/page/transparent/gpr_transparent_roster_export_dialog.h"
#include "group_photo_roster/service/gpr_roster_id_list.h"
#include "page/component/window/window_chrome.h"
#include "utils/file_pickers.h"

class AppFlyoutController;
class AppKeyValueStore;
class GprEmptyIdImportGuide;
class GprGroupPhotoImageLayer;
class GprGroupPhotoZoomablePreview;
class GprPickGroupPhotoButton;
class GprRosterIdGrid;
class ProgressRing;
class QPushButton;
class QStackedWidget;
class ServiceRegistry;
class ViewUtil;

struct GprProjectDetailPageDeps {
  ServiceRegistry* registry = nullptr;  // required; outlives the page
  // The project's controller; the page is the context its dialogs and bars go over.
  std::function<std::unique_ptr<GprProjectDetailController>(const GprProject& project, QWidget& page)> makeController;
  WindowChrome chrome;  // its popRoute closes the page
  FilePickers pickers;  // members left out are the system's
  std::shared_ptr<ViewUtil> view;  // the page's warnings; none: bars in the page's overlay
  std::shared_ptr<AppClock> clock;  // required
  // Asks before an export; none: the app's confirmation dialog.
  std::function<QCoro::Task<bool>(QWidget& page)> confirmExport;
  // Shows a saved file in the file manager; none: the app's.
  std::function<void(const QString& path)> revealFile;
  // Where the transparent roster's style is kept; none: the app's settings store.
  AppKeyValueStore* settingsStore = nullptr;
  // The transparent roster dialog's fonts; members left out are the process's font loader.
  GprTransparentRosterFonts transparentRosterFonts{};
};

// The export menu's items.
enum class GprRosterExportKind { excel, image, transparent };

class APP_EXPORT GprProjectDetailPage : public QWidget {
  Q_OBJECT

 public:
  GprProjectDetailPage(GprProjectDetailPageDeps deps, GprProject project,
                       std::optional<QStringList> initialImagePaths = std::nullopt, QWidget* parent = nullptr);
  ~GprProjectDetailPage() override;

  // The controller registered under the project's tag, if any.
  GprProjectDetailController* controller() const;

  ProgressRing* loadingRing() const { return _ring; }
  QWidget* content() const { return _content; }
  QPushButton* assistNamingButton() const { return _assistNaming; }
  QPushButton* exportRosterButton() const { return _exportRoster; }
  GprPickGroupPhotoButton* pickSquare() const { return _pick; }
  GprGroupPhotoZoomablePreview* preview() const { return _preview; }
  GprGroupPhotoImageLayer* imageLayer() const;
  AppFlyoutController& exportMenu() const { return *_exportMenu; }
  // The single photos' panel beside the group photo: the import guide and its button while there are none,
  // the toolbar's import button once there are some.
  QWidget* rightPanel() const { return _right; }
  GprEmptyIdImportGuide* importGuide() const { return _guide; }
  QPushButton* importButton() const { return _importButton; }
  QPushButton* toolbarImportButton() const { return _toolbarImport; }
  AppFlyoutController& importMenu() const { return *_importMenu; }
  AppFlyoutController& toolbarImportMenu() const { return *_toolbarImportMenu; }
  // The toolbar's filter (all or unmatched, with counts) and the grid it filters.
  // The name search: its button while no keyword is set, else the keyword's chip and its clear button.
  QPushButton* nameSearchButton() const { return _searchButton; }
  QPushButton* nameSearchChip() const { return _searchChip; }
  QPushButton* nameSearchClearButton() const { return _searchClear; }
  QPushButton* clearRosterButton() const { return _clearRoster; }
  QPushButton* rosterFilterButton() const { return _filterButton; }
  AppFlyoutController& rosterFilterMenu() const { return *_rosterFilterMenu; }
  GprRosterIdGrid* rosterGrid() const { return _grid; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void _buildFrame();
  void _sync();
  void _syncPreview(const GprProjectDetailController& controller);
  void _scheduleRowConnectPromptIfNeeded(GprProjectDetailController& controller);
  QCoro::Task<> _pickGroupPhoto();
  void _openExportRosterMenu();
  QCoro::Task<> _runRosterExport(GprRosterExportKind kind);
  QCoro::Task<std::optional<QString>> _exportTransparentRoster();
  QCoro::Task<> _exportAssistNaming();
  QWidget* _buildRight(QWidget* parent);
  void _syncRight(const GprProjectDetailController& controller);
  void _openRosterFilterMenu();
  QCoro::Task<> _showClearRosterDialog();
  QCoro::Task<> _showRosterNameSearchDialog();
  QCoro::Task<> _showIdImageRenameDialog(GprIdImage image);
  QCoro::Task<> _confirmDeleteIdImage(GprIdImage image);
  QCoro::Task<> _confirmDeleteGroupFace(std::int64_t faceId);
  QCoro::Task<> _showGroupFaceNameDialog(GprGroupFace face);
  QCoro::Task<> _confirmRestoreRecycledGroupFace(std::int64_t recycledFaceId);
  QCoro::Task<> _showGprRemedyRowsDialog();
  void _setRosterNameQuery(const QString& query);
  void _showIdImportMenu(AppFlyoutController& flyout, QWidget& anchor);
  QCoro::Task<> _importIdPhotos(GprIdImportNamingMode mode);
  QCoro::Task<> _importIdFolder(GprIdImportNamingMode mode);
  QCoro::Task<> _importIdPaths(QStringList paths, GprIdImportNamingMode mode);
  QCoro::Task<> _importNamingExcel();
  QCoro::Task<> _startInitialImport(QStringList paths);

  GprProjectDetailPageDeps _deps;
  GprProject _project;
  QString _tag;
  std::optional<QStringList> _initialImagePaths;
  std::unique_ptr<AppFlyoutController> _exportMenu;
  std::unique_ptr<AppFlyoutController> _importMenu;
  std::unique_ptr<AppFlyoutController> _toolbarImportMenu;
  std::unique_ptr<AppFlyoutController> _rosterFilterMenu;
  std::array<std::unique_ptr<AppFlyoutController>, 3> _guideMenus;
  QStackedWidget* _stack = nullptr;
  ProgressRing* _ring = nullptr;
  QWidget* _content = nullptr;
  QPushButton* _assistNaming = nullptr;
  QPushButton* _exportRoster = nullptr;
  QStackedWidget* _body = nullptr;
  GprPickGroupPhotoButton* _pick = nullptr;
  GprGroupPhotoZoomablePreview* _preview = nullptr;
  QWidget* _right = nullptr;
  QStackedWidget* _rightStates = nullptr;
  QWidget* _emptyRight = nullptr;
  GprEmptyIdImportGuide* _guide = nullptr;
  QPushButton* _importButton = nullptr;
  QWidget* _toolbar = nullptr;
  QPushButton* _toolbarImport = nullptr;
  QPushButton* _filterButton = nullptr;
  QPushButton* _clearRoster = nullptr;
  QPushButton* _searchButton = nullptr;
  QWidget* _searchChipHost = nullptr;
  QPushButton* _searchChip = nullptr;
  QPushButton* _searchClear = nullptr;
  GprRosterIdGrid* _grid = nullptr;
  GprRosterFilterMode _rosterFilterMode = GprRosterFilterMode::all;
  QString _rosterNameQuery;
  std::vector<QCoro::Task<>> _flows;
};
