// The not-yet-clustered view of a face-clustering project: photo import, the photo selection and the
// removal of selected photos. Dropped or picked files become photo rows of the project in place (nothing
// is copied or decoded) under a cancellable progress overlay; afterwards the engine measures the new
// photos. Both steps announce "fc_images_imported". Once the engine has measured them the user is told how
// many of the chosen files could not be read (gone before the import, or refused by the engine); a chosen
// folder without any photo to import is said so. The controller keeps no photo list: operations that
// need one take the list the view shows, in display order.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "face_cluster/service/fc_background_tasks.h"
#include "face_cluster/service/fc_image_size_fill.h"
#include "face_cluster/service/fc_import_file_reads.h"
#include "face_cluster/controller/fc_ordered_id_set.h"
#include "data/face/image_model.h"
#include "face_cluster/data/fc_project.h"
#include "routes/service_registry.h"
#include "utils/app_clock.h"
#include "utils/event_bus.h"
#include "utils/file_pickers.h"

class AppDatabase;
class ViewUtil;

struct FcUnclusterControllerDeps {
  AppDatabase& database;            // outlives the controller
  EventBus& events;                 // likewise
  std::shared_ptr<AppClock> clock;  // required
  FcImportFileRead readFile = &readImportFileFromDisk;
  FcImageDimensionsRead readDimensions{};          // none: the engine
  FcFileExists fileExists{};                       // none: the file system
  std::function<void(const QString&)> debugLog{};  // none: the debug log
  std::optional<FilePickers> pickers{};            // none: the system's dialogs
  std::shared_ptr<ViewUtil> view{};                // required: where the bars go
};

class APP_EXPORT FcUnclusterController : public QObject, public RegisteredController {
  Q_OBJECT

 public:
  // The pause after the overlay appears, so that it is drawn before the files are examined.
  static constexpr qint64 kOverlayPaintDelayMs = 100;

  // Throws std::invalid_argument when `deps` gives no view.
  explicit FcUnclusterController(Project project, FcUnclusterControllerDeps deps, QObject* parent = nullptr);
  ~FcUnclusterController() override;

  const Project& project() const { return _project; }
  bool isImporting() const { return _importing > 0; }

  // Imports the files (absolute paths of JPEG and PNG photos); nothing for an empty list. Failures are
  // logged, never passed on.
  QCoro::Task<> importFromDroppedImagePaths(QStringList paths);
  // Tells the user that a chosen or dropped folder holds no photo to import.
  void reportFolderWithoutPhotos();
  // The overlay's cancel action: no further file is started, nothing of the running import is saved, and
  // the overlay goes at once.
  void cancelImport();

  // Completes once the size filling started so far has ended.
  QCoro::Task<> idle() const;

  // "正在导入照片 (done/total)"
  static QString importProgressMessage(int done, int total);
  // The picker's one type group: "images" with jpg, jpeg and png.
  static FilePickerTypeGroup photoTypeGroup();

  // Photo selection; each change notifies. `images` is the view's list and `position` a place in it.
  bool isSelected(std::int64_t imageId) const { return _selectedImageIds.contains(imageId); }
  const FcOrderedIdSet& selectedImageIds() const { return _selectedImageIds; }
  std::optional<int> lastSelectedIndex() const { return _lastSelectedIndex; }
  void toggleSelection(std::int64_t imageId, int position, const std::vector<ImageModel>& images, bool isMultiSelect,
                       bool isRange);
  void selectAllImages(const std::vector<ImageModel>& images);
  void clearSelection();

  // The file picker, then an import of the chosen files; a cancelled picker does nothing.
  QCoro::Task<> selectPhotos();
  // The folder picker, then an import of the folder's photos (walk order, sub-folders included). A
  // cancelled picker or a missing folder does nothing; a folder without photos shows a warning; a failing
  // walk passes its error on, importing nothing.
  QCoro::Task<> selectFolder();
  // Removes the selected photos of `images` from the project (files stay on disk) and announces
  // "fc_images_deleted". A failure is logged and shown; the selection stays when no row was changed.
  QCoro::Task<> deleteSelectedImages(std::vector<ImageModel> images);

 Q_SIGNALS:
  void importingChanged();
  // The view's photos or the selection changed: redraw.
  void changed();

 private:
  struct Repositories;
  struct ImportRun;
  // What the user is told once the engine has measured an import's photos.
  struct ImportReport {
    QStringList importedPaths;
    int skipped = 0;  // chosen files that were gone or could not be examined
  };
  struct SizeFill {
    std::shared_ptr<Repositories> repositories;
    EventBus* events = nullptr;
    std::int64_t projectId = 0;
    FcImageDimensionsRead readDimensions;
    FcFileExists fileExists;
    std::shared_ptr<ViewUtil> view;
    std::optional<ImportReport> report;  // none after a cancel: the user asked for nothing more
  };

  QCoro::Task<> _importImages(QStringList files);
  QCoro::Task<> _importFromFolder(QString folder);
  QCoro::Task<> _deleteAndAnnounce(std::vector<std::int64_t> imageIds);
  QCoro::Task<> _storeAndAnnounce(std::shared_ptr<ImportRun> run, QStringList files);
  void _startSizeFilling(std::optional<ImportReport> report);
  static QCoro::Task<> _fillSizesAndAnnounce(SizeFill fill);
  // A warning bar "提示" with the content.
  static void _warn(ViewUtil& view, const QString& content);
  static void _reportUnreadable(ViewUtil& view, int count);
  void _setImporting(int importing);
  void _log(const QString& line) const;

  Project _project;
  std::shared_ptr<Repositories> _repositories;
  EventBus& _events;
  std::shared_ptr<AppClock> _clock;
  FcImportFileRead _readFile;
  FcImageDimensionsRead _readDimensions;
  FcFileExists _fileExists;
  std::function<void(const QString&)> _debugLog;
  FilePickers _pickers;
  std::shared_ptr<ViewUtil> _view;

  FcOrderedIdSet _selectedImageIds;
  std::optional<int> _lastSelectedIndex;
  int _importing = 0;
  std::weak_ptr<ImportRun> _currentImport;
  FcBackgroundTasks _background;
};
