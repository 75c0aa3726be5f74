// The not-yet-clustered view of a face-clustering project: photo import. Dropped or picked files become
// photo rows of the project in place (nothing is copied or decoded) under a cancellable progress overlay;
// afterwards the engine measures the new photos. Both steps announce "fc_images_imported".
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "app_export.h"
#include "controller/face_cluster/fc_background_tasks.h"
#include "controller/face_cluster/fc_image_size_fill.h"
#include "controller/face_cluster/fc_import_file_reads.h"
#include "data/face_cluster/fc_project.h"
#include "utils/app_clock.h"
#include "utils/event_bus.h"

class AppDatabase;

struct FcUnclusterControllerDeps {
  AppDatabase* database = nullptr;  // none: the process-wide database
  EventBus* events = nullptr;       // none: the process-wide bus
  std::shared_ptr<AppClock> clock;  // none: the system clock
  FcImportFileRead readFile = &readImportFileFromDisk;
  FcImageDimensionsRead readDimensions;  // none: the engine
  FcFileExists fileExists;               // none: the file system
  std::function<void(const QString&)> debugLog;  // none: the debug log
};

class APP_EXPORT FcUnclusterController : public QObject {
  Q_OBJECT

 public:
  // The pause after the overlay appears, so that it is drawn before the files are examined.
  static constexpr qint64 kOverlayPaintDelayMs = 100;

  explicit FcUnclusterController(Project project, FcUnclusterControllerDeps deps = {}, QObject* parent = nullptr);
  ~FcUnclusterController() override;

  const Project& project() const { return _project; }
  bool isImporting() const { return _importing > 0; }

  // Imports the files (absolute paths of JPEG and PNG photos); nothing for an empty list. Failures are
  // logged, never passed on.
  QCoro::Task<> importFromDroppedImagePaths(QStringList paths);
  // The overlay's cancel action: no further file is started, nothing of the running import is saved, and
  // the overlay goes at once.
  void cancelImport();

  // Completes once the size filling started so far has ended.
  QCoro::Task<> idle() const;

  // "正在导入照片 (done/total)"
  static QString importProgressMessage(int done, int total);

 Q_SIGNALS:
  void importingChanged();
  // The view's photos changed: redraw.
  void changed();

 private:
  struct Repositories;
  struct ImportRun;

  QCoro::Task<> _importImages(QStringList files);
  QCoro::Task<> _storeAndAnnounce(std::shared_ptr<ImportRun> run, QStringList files);
  void _startSizeFilling();
  static QCoro::Task<> _fillSizesAndAnnounce(std::shared_ptr<Repositories> repositories, EventBus* events,
                                            std::int64_t projectId, FcImageDimensionsRead readDimensions,
                                            FcFileExists fileExists);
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

  int _importing = 0;
  std::weak_ptr<ImportRun> _currentImport;
  FcBackgroundTasks _background;
};
