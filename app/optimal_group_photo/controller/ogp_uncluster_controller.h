// Adds photos to one open best-group project: dropped paths, picked files or a picked folder become one
// import under its dialog; a successful import announces "ogp_images_imported" with the project id.
#pragma once

#include <QObject>
#include <QStringList>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

#include "app_export.h"
#include "optimal_group_photo/data/ogp_project.h"
#include "optimal_group_photo/service/import/ogp_image_import_service.h"
#include "routes/service_registry.h"
#include "utils/app_clock.h"
#include "utils/event_bus.h"
#include "utils/file_pickers.h"

class AppDatabase;

struct OgpUnclusterControllerDeps {
  using RunImport = std::function<QCoro::Task<OgpImageImportOutcome>(QWidget* context, QStringList paths,
                                                                     std::function<void()> stopEngine,
                                                                     OgpImageImportService& service)>;
  AppDatabase& database;              // outlives the controller
  EventBus& events;                   // likewise
  OgpImportEngine& engine;            // outlives the controller, or is held by `engineOwner`
  std::shared_ptr<AppClock> clock;    // required
  RunImport runImport;                // the import under its dialog (the page's runner)
  std::function<QWidget*()> overlayContext{};  // none: the app's overlay context
  std::optional<FilePickers> pickers{};        // none: the system's dialogs
  // What `engine` lives in, held by a running import: an import the page's closing cancelled still ends
  // its engine calls after the controller has gone.
  std::shared_ptr<void> engineOwner{};
};

class APP_EXPORT OgpUnclusterController : public QObject, public RegisteredController {
  Q_OBJECT

 public:
  OgpUnclusterController(OgpProject project, OgpUnclusterControllerDeps deps, QObject* parent = nullptr);

  const OgpProject& project() const { return _project; }
  bool isImporting() const { return _importing > 0; }

  QCoro::Task<> importFromDroppedImagePaths(QStringList paths);
  QCoro::Task<> selectPhotos();
  QCoro::Task<> selectFolder();
  // A chosen or dropped folder without a photo to import: the user is told so.
  void reportFolderWithoutPhotos();
  // Listens for the app's quit ("app_exiting"), which cancels a running import.
  void onInit() override;
  // Cancels a running import and stops the engine's import and face tasks, but only while an import of this
  // controller runs: another tool's job must not end with this page.
  void onClose() override;

 Q_SIGNALS:
  void changed();
  // A notice for the user (the page shows it as a warning bar).
  void warned(const QString& text);

 private:
  QCoro::Task<> _importFromFolder(QString folder);
  QCoro::Task<> _importImages(QStringList paths);

  OgpProject _project;
  OgpUnclusterControllerDeps _deps;
  FilePickers _pickers;
  void _cancelRunningImport();

  int _importing = 0;
  OgpImageImportService* _runningService = nullptr;  // while `_importing`
  EventSubscription _exiting;
};
