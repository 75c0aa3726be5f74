// The page of one open matting project: the title bar (name, photo count, close), the central area (the
// ring while the photos load; the photo list and the preview of the current photo; for an empty project the
// model check, the download prompt or its progress, or the upload box) taking dropped photos and folders,
// and the right panel (backgrounds, the edge slider, the ID-photo crop, "同步到全部照片"). It is rebuilt
// from the page logic after every change; closing writes a pending change first, and the page's end
// releases the matting engine.
#pragma once

#include <qcoro/qcorotask.h>

#include <QPointer>
#include <QSet>
#include <QSizeF>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "portrait_matting/controller/pm_project_detail_controller.h"
#include "portrait_matting/data/pm_project.h"
#include "portrait_matting/page/detail/pm_detail_photo_list.h"
#include "portrait_matting/service/id_photo_specs_config.h"
#include "utils/app_clock.h"
#include "utils/drop_import_paths.h"
#include "utils/file_pickers.h"

class AppDatabase;
class AppKeyValueStore;
class AppTelemetry;
class PmBatchExport;
class PmSheetExport;
struct PmExportSources;
class CustomSlider;
class EventBus;
class ModelDownloadService;
class PmDetailBootstrap;
class PmIdPhotoCropSection;
class PmMattingEngine;
class PmPreviewPanel;
class PortraitMattingService;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class ViewUtil;
struct PmMattingServiceState;

struct PmProjectDetailPageDeps {
  AppDatabase& database;  // all three outlive the page
  EventBus& events;
  PmMattingEngine& engine;
  std::shared_ptr<PmMattingServiceState> mattingState;  // the process's one
  std::function<QCoro::Task<std::optional<IdPhotoSpecsConfig>>()> loadSpecs;
  ModelDownloadService* downloads = nullptr;  // none: no download offered
  std::shared_ptr<ViewUtil> view;             // required: the info bars
  // The logical size of a photo; none when it cannot be read.
  std::function<QCoro::Task<std::optional<QSizeF>>(QString path)> readImageSize;
  // The multi-file picker and the folder picker; empty: nothing picked.
  std::function<QStringList()> pickFiles;
  std::function<QString()> pickFolder;
  // Where the exports go; none: nothing picked.
  FilePickers::PickFolder pickExportFolder;
  // Shows a written folder, true when the file manager showed it; empty: the system's file manager.
  std::function<QCoro::Task<bool>(QString folder)> openFolder;
  AppTelemetry* telemetry = nullptr;  // none: the app's tracking service
  AppKeyValueStore* settingsStore = nullptr;  // none: the app's settings store
  std::function<void()> popRoute;  // leaves the page
  // Keeps the page's end work (its last save, the engine's release) until it ends; none: it runs on its own.
  std::function<void(QCoro::Task<>)> keepEndWork;
  std::shared_ptr<AppClock> clock = systemAppClock();
};

class APP_EXPORT PmProjectDetailPage : public QWidget, private PmDetailView {
  Q_OBJECT

 public:
  PmProjectDetailPage(PmProjectDetailPageDeps deps, PmProject project, QStringList initialImportPaths = {},
                      QWidget* parent = nullptr);
  ~PmProjectDetailPage() override;

  // Completes once photos, specifications and the model state are in (and the warm-up and pending import ran).
  QCoro::Task<> started();
  // Writes a pending change, then leaves the page.
  QCoro::Task<> tryClose();
  QCoro::Task<> importPaths(QStringList paths);

  PmProjectDetailController& logic() { return *_detail; }
  QLabel* titleLabel() const { return _title; }
  QLabel* countLabel() const { return _count; }
  QPushButton* closeButton() const { return _close; }
  QPushButton* layoutExportButton() const { return _layoutExportButton; }
  QPushButton* exportButton() const { return _exportButton; }
  PmBatchExport& batchExport() { return *_batch; }
  PmSheetExport& sheetExport() { return *_sheets; }
  QWidget* currentCentral() const;
  QWidget* loadingRing() const { return _ringPage; }
  QWidget* emptyState() const { return _emptyPage; }
  PmPhotoList* photoList() const { return _list; }
  PmPreviewPanel* previewPanel() const { return _preview; }
  QPushButton* syncButton() const { return _sync; }
  CustomSlider* edgeSlider() const { return _edge; }
  PmIdPhotoCropSection* cropSection() const { return _crop; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // PmDetailView
  bool isMounted() const override { return !_disposed; }
  qreal devicePixelRatio() const override { return devicePixelRatioF(); }
  void showInfoBar(Severity severity, const QString& title, const QString& content) override;
  std::function<void(int done, int total)> beginProgress(const QString& message) override;
  void endProgress() override;
  void stateChanged() override;

  QWidget* _buildTitleBar();
  void _rebuildTitleBar();
  // No export starts while one runs.
  bool _exportsIdle() const;
  PmExportSources _exportSources() const;
  std::function<QCoro::Task<>(QString folder)> _openFolderOrSay();
  // Checks the models and the eligible photos, then shows the print-sheet dialog until it closes.
  QCoro::Task<> _showLayoutExportDialog();
  void _rebuild();
  void _rebuildEmptyState();
  void _rebuildSidePanel();
  // Asks which settings of the current photo go to the other photos, then copies them.
  void _showSyncToAllDialog();
  void _showPreview();
  void _readSizeOf(const PmImage& photo);
  void _connectSubject();
  QCoro::Task<> _onDrop(std::vector<DropItem> items);
  void _addFiles();
  void _showUploadMenu(QPoint at);
  QCoro::Task<> _importFolder(QString folder);
  // Photos found in a drop or a folder; a warning when there are none.
  QCoro::Task<> _importFound(QStringList paths);
  void _run(QCoro::Task<> task);

  PmProjectDetailPageDeps _deps;
  PmProject _project;
  std::unique_ptr<PortraitMattingService> _service;
  std::unique_ptr<PmProjectDetailController> _detail;
  std::unique_ptr<PmDetailBootstrap> _bootstrap;
  std::unique_ptr<PmBatchExport> _batch;
  std::unique_ptr<PmSheetExport> _sheets;
  std::vector<QCoro::Task<>> _tasks;
  std::optional<QCoro::Task<>> _starting;
  std::map<std::int64_t, QSizeF> _imageSizes;
  QSet<std::int64_t> _unreadableSizeIds;
  QSet<std::int64_t> _sizeReads;
  std::map<std::int64_t, bool> _subjectSelectedById;
  bool _subjectDragActive = false;
  bool _disposed = false;
  bool _rebuildQueued = false;

  QLabel* _title = nullptr;
  QLabel* _count = nullptr;
  QPushButton* _close = nullptr;
  QPushButton* _layoutExportButton = nullptr;
  QPushButton* _exportButton = nullptr;
  QStackedWidget* _central = nullptr;
  QWidget* _ringPage = nullptr;
  QWidget* _photosPage = nullptr;
  QWidget* _emptyPage = nullptr;
  QPointer<PmPhotoList> _list;
  PmPreviewPanel* _preview = nullptr;
  QVBoxLayout* _side = nullptr;
  QWidget* _sideContent = nullptr;
  QPushButton* _sync = nullptr;
  CustomSlider* _edge = nullptr;
  PmIdPhotoCropSection* _crop = nullptr;
};
