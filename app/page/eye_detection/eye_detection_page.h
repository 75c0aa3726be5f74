// The closed-eye check page: on the left the title, the filter ("全部", "睁眼", "闭眼") once a check has
// started, and the photos (dropped from the desktop or imported), or while there are none the model check, the
// first-use download in its dialog or the import box; on the right the counts and, by phase, the strictness
// with "开始检测", the progress, or the export of the photos without closed eyes. A right click on a photo
// corrects its verdict. Nothing of the page is kept when it closes.
#pragma once

#include <QList>
#include <QPointer>
#include <QSize>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "page/component/model_download/single_model_page_parts.h"
#include "page/component/common/desktop_image_drop_target.h"
#include "page/component/common/menu_entry.h"
#include "page/eye_detection/eye_detection_gallery.h"
#include "page/eye_detection/eye_detection_photo.h"
#include "service/ai_model/missing_model_files.h"
#include "service/native/eye_detection_service.h"
#include "utils/app_clock.h"
#include "utils/file_pickers.h"
#include "utils/view_util.h"

class AppTelemetry;
class DecodedImageCache;
class EyeClosedStrictnessStrip;
class EyeDetectionExport;
class EyeDetectionPhotoGrid;
class EyeDetectionRun;
class ModelDownloadService;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class SingleModelImports;
class SingleModelReadiness;

struct EyeDetectionPageDeps {
  EyeDetectionService service;
  ModelDownloadService& downloads;  // both outlive the page
  AppTelemetry& telemetry;
  std::shared_ptr<AppClock> clock = systemAppClock();
  std::shared_ptr<ViewUtil> view;  // none: the bars over the page itself
  FilePickers pickers;             // empty members: the system's choosers
  DesktopImageDropTarget::TopmostProbe isTopmost;  // none: on top while no dialog covers it
  // The modal download of the missing files under the title; true when every file arrived.
  std::function<QCoro::Task<bool>(QWidget* context, QString title, MissingModelFiles files)> downloadModels;
  // The photo's pixel size; throws the reason for a file that cannot be read. None: the engine's.
  std::function<QCoro::Task<QSize>(QString path)> readPixelSize;
  // A copy of the source at the target, replacing a file there; none: a copy of the app's own (a clone of the
  // blocks where the file system offers one), never a link that would let an edit reach the source.
  std::function<QCoro::Task<>(QString source, QString target)> exportCopy;
  // Shows the export folder (false: it could not, and the page says where the photos are); none: the system's
  // file browser.
  std::function<QCoro::Task<bool>(QString folder)> openFolder;
  std::function<void(const std::exception& error)> trackEngineError;
  std::function<void()> leave;  // takes the page off the screen
  // Decoded thumbnails; none: the page keeps its own.
  DecodedImageCache* images = nullptr;
};

class APP_EXPORT EyeDetectionPage final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSidePanelWidth = 300;
  static constexpr const char* kResultFolder = "闭眼检测结果";

  explicit EyeDetectionPage(EyeDetectionPageDeps deps, QWidget* parent = nullptr);
  // Stops the check after its photo in work; the eye-state model stays loaded.
  ~EyeDetectionPage() override;

  // Completes once the entry check has answered.
  QCoro::Task<> started();

  const EyePhotoList& photos() const { return _photos; }
  EyeDetectionPhase phase() const;
  EyePhotoFilter filter() const { return _filter; }
  EyeClosedStrictness strictness() const { return _strictness; }
  const std::optional<QString>& exportDir() const { return _exportDir; }
  const EyeDetectionRun& run() const { return *_run; }
  const SingleModelReadiness& readiness() const { return *_readiness; }

  QWidget* emptyArea() const { return _emptyArea; }
  EyeDetectionPhotoGrid* grid() const { return _grid; }
  QWidget* filterRow() const { return _filterRow; }
  QRadioButton* filterButton(EyePhotoFilter filter) const;
  QLabel* infoValue(const QString& label) const;
  EyeClosedStrictnessStrip* strictnessStrip() const { return _strip; }
  QPushButton* closeButton() const { return _close; }
  QPushButton* startButton() const { return _start; }
  QProgressBar* progressBar() const { return _bar; }
  QLabel* progressLabel() const { return _progressText; }
  QPushButton* exportField() const { return _exportField; }
  QPushButton* exportFolderButton() const { return _exportFolderButton; }
  QPushButton* exportButton() const { return _export; }
  // The full-size viewer while it is open.
  EyeDetectionGallery* gallery() const { return _gallery; }

  // Asks first while a check is in work, then leaves.
  QCoro::Task<> requestClose();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* _buildLeft();
  QWidget* _buildSidePanel();
  QWidget* _buildExportSection(QWidget* parent);
  void _redraw();
  void _rebuildEmptyArea();
  void _keep(QCoro::Task<> task);
  void _notify(InfoBarSeverity severity, const QString& title, const QString& text);

  void _append(const QStringList& paths);
  // Reads the size of each newly added photo and names those that cannot be read, with the reason.
  QCoro::Task<> _nameUnreadable(std::vector<int> ids);
  void _remove(int photoIndex);
  std::vector<MenuEntry> _menuOf(int photoIndex);
  void _openGallery(int photoIndex);
  QCoro::Task<> _downloadMissingModels();
  void _loadInBackground();
  QCoro::Task<> _startDetection();
  QCoro::Task<> _selectDesPath();
  QCoro::Task<> _exportNormalPhotos();

  EyeDetectionPageDeps _deps;
  std::unique_ptr<DecodedImageCache> _ownImages;
  std::unique_ptr<SingleModelReadiness> _readiness;
  std::unique_ptr<SingleModelImports> _imports;
  std::unique_ptr<EyeDetectionRun> _run;
  std::unique_ptr<EyeDetectionExport> _exporter;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
  SingleModelPageTasks _tasks;
  std::optional<QCoro::Task<>> _entry;

  EyePhotoList _photos;
  int _nextPhotoId = 1;
  EyePhotoFilter _filter = EyePhotoFilter::All;
  EyeClosedStrictness _strictness = EyeClosedStrictness::Medium;
  std::optional<QString> _exportDir;

  QWidget* _filterRow = nullptr;
  QRadioButton* _filterAll = nullptr;
  QRadioButton* _filterOpen = nullptr;
  QRadioButton* _filterClosed = nullptr;
  QStackedWidget* _leftStack = nullptr;
  QWidget* _emptyHolder = nullptr;
  QWidget* _emptyArea = nullptr;
  EyeDetectionPhotoGrid* _grid = nullptr;
  QPushButton* _close = nullptr;
  QList<QWidget*> _runRows;  // the rows shown from the first check on
  QLabel* _totalValue = nullptr;
  QLabel* _detectedValue = nullptr;
  QLabel* _closedValue = nullptr;
  QLabel* _normalValue = nullptr;
  QStackedWidget* _runStack = nullptr;
  EyeClosedStrictnessStrip* _strip = nullptr;
  QPushButton* _start = nullptr;
  QProgressBar* _bar = nullptr;
  QLabel* _progressText = nullptr;
  QPushButton* _exportField = nullptr;
  QPushButton* _exportFolderButton = nullptr;
  QPushButton* _export = nullptr;
  QPointer<EyeDetectionGallery> _gallery;
};
