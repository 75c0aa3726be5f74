// The photos of one open matting project and what the detail page does with them: loading with the stored
// current photo, importing without duplicates, selecting with the photo left written first, the debounced
// save of the current photo's settings, removal, and the project row's current photo. Previews go through the
// preview pipeline, which this controller hosts.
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
#include "portrait_matting/data/pm_project.h"
#include "portrait_matting/data/pm_sync_matting_settings.h"
#include "portrait_matting/flow/pm_preview_pipeline.h"
#include "portrait_matting/service/id_photo_specs_config.h"
#include "utils/app_clock.h"

class AppTimer;
class EventBus;
class PmEditStore;
class PmImageRepository;
class PmProjectRepository;
class PortraitMattingService;

// What the controller asks of the page.
class APP_EXPORT PmDetailView {
 public:
  enum class Severity { Success, Warning, Error };

  virtual ~PmDetailView() = default;
  virtual bool isMounted() const = 0;
  virtual qreal devicePixelRatio() const = 0;
  virtual void showInfoBar(Severity severity, const QString& title, const QString& content) = 0;
  // The import's progress overlay: the message with done "/" total; ended by endProgress.
  virtual std::function<void(int done, int total)> beginProgress(const QString& message) = 0;
  virtual void endProgress() = 0;
  // Something the page shows changed.
  virtual void stateChanged() = 0;
};

struct PmProjectDetailDeps {
  PmDetailView& view;
  PmProject project;
  std::shared_ptr<PmProjectRepository> projects;
  std::shared_ptr<PmImageRepository> images;
  std::shared_ptr<PmEditStore> store;
  PortraitMattingService& matting;
  EventBus& events;
  std::shared_ptr<AppClock> clock = systemAppClock();
};

class APP_EXPORT PmProjectDetailController final : private PmPreviewHost {
 public:
  static constexpr qint64 kSaveDelayMs = 300;
  static constexpr int kProgressFrom = 5;    // new photos from which the import shows its overlay
  static constexpr int kYieldEvery = 24;     // photos between two yields to the event loop

  explicit PmProjectDetailController(PmProjectDetailDeps deps);
  ~PmProjectDetailController() override;

  const std::vector<PmImage>& images() const { return _images; }
  int currentIndex() const { return _currentIndex; }
  PmImage* current();
  bool loading() const { return _loading; }
  bool modelsReady() const { return _modelsReady; }
  void setModelsReady(bool ready) { _modelsReady = ready; }
  const std::optional<IdPhotoSpecsConfig>& specsConfig() const { return _specsConfig; }
  // Every photo's specification id is made selectable under the new configuration.
  void setSpecsConfig(std::optional<IdPhotoSpecsConfig> config);
  PmPreviewPipeline& previews() { return *_pipeline; }

  // Reads the project's photos; the stored current photo becomes current (the first when it is gone).
  QCoro::Task<> loadImages();
  // Imports the paths not yet in the project (by normalised path; letter case counts).
  QCoro::Task<> importPaths(QStringList paths);
  // Writes the photo being left, then shows the photo from a cache or starts its matting.
  QCoro::Task<> selectImage(int index);
  // Writes the current photo's settings 300 ms after the last call.
  void scheduleSaveCurrent();
  QCoro::Task<> flushSaveCurrent();
  QCoro::Task<> removeImage(int index);
  // Copies the chosen settings of the source photo to every other photo, one photo at a time: drops the
  // previews a copied edge adjustment makes stale, writes the photo, and only then changes it in memory; the
  // source itself is left as it is. A failed deletion or write ends the copying with an error bar naming the
  // photo and what failed; the photos written so far keep the copy. The project counts as changed whether
  // or not the page is still shown.
  QCoro::Task<> syncSettingsToAllPhotos(std::int64_t sourceId, PmSyncMattingSettings settings);
  // Before the page goes: a pending save is still written.
  QCoro::Task<> close();
  // The page has gone: an import overlay it shows ends, and nothing is reported to it any more.
  void detachView();

 private:
  // PmPreviewHost
  bool isMounted() const override;
  qreal devicePixelRatio() const override;
  PmImage* photo(std::int64_t imageId) override;
  std::optional<std::int64_t> currentImageId() const override;
  void makeCurrent(std::int64_t imageId) override;
  void previewChanged() override;

  QCoro::Task<> persistCurrentImage();
  QCoro::Task<> syncProjectState();
  QStringList newPaths(const QStringList& paths) const;
  void emitEvent(const char* event);
  void warn(const QString& text);

  struct ProgressHold;
  void endProgressHold();

  PmProjectDetailDeps _deps;
  PmDetailView* _view;  // the deps' view until it is detached
  int _progressHolds = 0;
  std::shared_ptr<bool> _alive;
  std::unique_ptr<PmPreviewPipeline> _pipeline;
  std::vector<PmImage> _images;
  int _currentIndex = 0;
  bool _loading = true;
  bool _modelsReady = false;
  std::optional<IdPhotoSpecsConfig> _specsConfig;
  std::unique_ptr<AppTimer> _saveTimer;
  std::vector<QCoro::Task<>> _pending;
};
