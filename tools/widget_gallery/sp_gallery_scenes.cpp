/*
 * Seeds a temporary database with eight photos and fixed pick results, then builds the grid, the
 * project page and the dialogs that show them. The grid and page scenes each own their sample and
 * make controllers from it that work on its database, event bus and engine. Coroutines go through
 * galleryRunToEnd, so stored data is in place before the code that reads it goes on. The functions
 * that open something take a scene already built and click its title bar buttons; a widget of
 * another type comes back untouched.
 */
#include "sp_gallery_scenes.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImageReader>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <qcoro/qcorotask.h>

#include <stdexcept>

#include "data/app_database.h"
#include "gallery_run_to_end.h"
#include "page/component/common/decoded_image_cache.h"
#include "smart_pick/controller/sp_project_detail_controller.h"
#include "smart_pick/data/sp_image_repository.h"
#include "smart_pick/data/sp_project_repository.h"
#include "page/component/common/dialog_route.h"
#include "page/component/project_card/project_name_dialog.h"
#include "routes/service_registry.h"
#include "smart_pick/page/dialogs/sp_collapsible_settings.h"
#include "smart_pick/page/dialogs/sp_settings_form.h"
#include "smart_pick/page/detail/sp_project_detail_page.h"
#include "smart_pick/page/detail/sp_project_detail_title_bar.h"
#include "smart_pick/page/grid/sp_photo_grid_view.h"
#include "smart_pick/service/sp_analysis_engine.h"
#include "utils/app_documents_path.h"
#include "utils/event_bus.h"

namespace {

// The scene never picks: nothing here is called.
class IdleEngine final : public SpAnalysisEngine {
 public:
  QCoro::Task<bool> basicModelsReady() override { co_return false; }
  QCoro::Task<> ensureEyeModelLoaded() override { co_return; }
  // Without co_await or co_return this is an ordinary function, so the exception leaves at the
  // call itself and not when the returned task is awaited.
  QCoro::Task<bridge::SpSmartPickAnalysisOutput> analyze(QString, bridge::SpSmartPickAnalysisParams) override {
    throw std::runtime_error("the gallery does not pick");
  }
};

// The controller's view side with nothing mounted: info bars it asks for are dropped.
class NoView final : public SpDetailContext {
 public:
  bool isMounted() const override { return false; }
  void showInfoBar(const InfoBarOptions&) override {}
};

// The pick results of one photo; a value made with {} leaves it unmarked.
struct SampleMarks {
  bool closedEye = false, blur = false, overexposure = false, underexposure = false, duplicate = false;
};

// A sample project of eight photos after a pick on a sample database: issue marks on four of them and one
// photo whose file has gone.
class SpSampleProject {
 public:
  // The order matters: documents root, database, project row, import, sizes, removal of one file,
  // marks, and last the project read again.
  explicit SpSampleProject(const std::function<QImage(QSize)>& samplePhoto) {
    registerAppDocumentsRoot(_root.path());
    const QString dbFolder = _root.path() + QStringLiteral("/vexilo_ai/db");
    QDir().mkpath(dbFolder);
    _database = std::make_unique<AppDatabase>(AppDatabaseConfig::inFolder(dbFolder, QStringLiteral("1.0.0")));
    // The data comes in as parameters, which a coroutine keeps in its own frame, while captures
    // would live in the closure. The reference parameter is bound to the project member, so the
    // result is there once the run ends.
    galleryRunToEnd([](AppDatabase& db, std::optional<SpProject>& made) -> QCoro::Task<> {
      SpProjectRepository projects(db);
      auto creating = projects.createProject(QStringLiteral("婚礼外景"), SpSmartPickSettings{});
      const std::int64_t id = co_await creating;
      auto reading = projects.getProject(id);
      made = co_await reading;
    }(*_database, project));
    // Nothing can be seeded without a project; the scenes test the same member and stay empty.
    if (!project) return;
    // This controller serves the import and goes at the end of the constructor; the scenes make
    // their own over the finished rows.
    std::unique_ptr<SpProjectDetailController> filling = makeController(*project);
    galleryRunToEnd(filling->initData());
    QStringList files;
    for (int k = 1; k <= 8; ++k) {
      const QString path = _root.path() + QStringLiteral("/IMG_%1.jpg").arg(1000 + k);
      // Photos 3 and 6 are upright and the other six lie flat, which gives the masonry cells of
      // different heights.
      samplePhoto(k % 3 == 0 ? QSize(600, 800) : QSize(900, 600)).save(path, "JPEG", 90);
      files << path;
    }
    galleryRunToEnd(filling->importImages(files));
    // The sizes are read from the files, so this has to end before one of them is removed.
    galleryRunToEnd(filling->dimensionsFilled());
    // Index 6 is the seventh photo, IMG_1007.jpg. Only the file goes; its database row stays,
    // without issue marks.
    QFile::remove(files[6]);  // its cell shows the placeholder
    // Matched by position with filling->images(), so there must be at least one entry for each
    // image. Photo 2 is blurred, 4 has closed eyes and is a duplicate, 6 is overexposed and 8
    // underexposed.
    const SampleMarks marks[] = {{}, {.blur = true}, {}, {.closedEye = true, .duplicate = true}, {},
                                 {.overexposure = true}, {}, {.underexposure = true}};
    galleryRunToEnd([](AppDatabase& db, std::int64_t projectId, std::vector<SpImage> photos,
                       const SampleMarks* wanted) -> QCoro::Task<> {
      SpImageRepository images(db);
      for (std::size_t k = 0; k < photos.size(); ++k) {
        const SampleMarks& mark = wanted[k];
        auto storing = images.updateImageAiAnalysis(photos[k].id, mark.closedEye, mark.blur, mark.overexposure,
                                                    mark.underexposure);
        co_await storing;
        auto flagging = images.setAiDuplicateFlag(photos[k].id, mark.duplicate);
        co_await flagging;
      }
      SpProjectRepository projects(db);
      // The session is completed and the stats are updated after the marks are stored, so both
      // come on top of the final rows.
      auto completing = projects.completePickSession(projectId);
      co_await completing;
      auto counting = projects.updateProjectStats(projectId);
      co_await counting;
    }(*_database, project->id, filling->images(), marks));
    auto reading = [](AppDatabase& db, std::int64_t id, std::optional<SpProject>& read) -> QCoro::Task<> {
      SpProjectRepository projects(db);
      auto getting = projects.getProject(id);
      read = co_await getting;
    };
    // The copy read at the start dates from before the import and the pick; the scenes need the
    // row as it is now.
    galleryRunToEnd(reading(*_database, project->id, project));
  }

  // The controller works on this sample's database, bus and engine, so the sample must outlive it.
  std::unique_ptr<SpProjectDetailController> makeController(const SpProject& shown) {
    return std::make_unique<SpProjectDetailController>(SpProjectDetailDeps{
        .project = shown,
        .database = *_database,
        .events = _events,
        .engine = _engine,
        .imageDimensions = [](QString path) -> QCoro::Task<bridge::ImageDimensions> {
          // QImageReader takes the size from the file without decoding the whole picture. A
          // missing or unreadable file gives an invalid size, which reaches the awaiting code as
          // an exception.
          const QSize size = QImageReader(path).size();
          if (!size.isValid()) throw std::runtime_error("unreadable");
          co_return bridge::ImageDimensions{.width = static_cast<std::uint32_t>(size.width()),
                                            .height = static_cast<std::uint32_t>(size.height())};
        },
        .rootContext = std::make_shared<NoView>(),
    });
  }
  // Decodes the thumbnails of every photo before the picture is taken.
  void decodeThumbnails(const std::vector<SpImage>& photos) {
    for (const SpImage& photo : photos) images.image(photo.path);
    // The local event loop lets finished decodes be delivered. At 5 ms a turn, 500 turns bound the
    // wait to about 2.5 seconds, so a decode that never ends cannot hang the scene.
    for (int turn = 0; turn < 500 && images.pendingCount() > 0; ++turn) {
      QEventLoop loop;
      QTimer::singleShot(5, &loop, &QEventLoop::quit);
      loop.exec();
    }
  }

  // Empty if the project could not be made; users must test it before reading.
  std::optional<SpProject> project;
  DecodedImageCache images;

 private:
  // Declared before the database and so destroyed after it: the database is closed before its
  // folder is deleted.
  QTemporaryDir _root;
  std::unique_ptr<AppDatabase> _database;
  EventBus _events;
  IdleEngine _engine;
};

// The bare grid over a controller of its own. The sample is declared before the controller, so it
// is built first and destroyed last.
class SpGridScene final : public QWidget {
 public:
  SpGridScene(const std::function<QImage(QSize)>& samplePhoto, bool masonry) : _sample(samplePhoto) {
    setStyleSheet(QStringLiteral("background: #18181A;"));
    if (!_sample.project) return;
    _controller = _sample.makeController(*_sample.project);
    galleryRunToEnd(_controller->initData());
    // 1 turns the information bar on; in the next call 0 is the masonry and 1 the square cells.
    _controller->setPickShowPhotoInfo(1);
    _controller->setPickListLayout(masonry ? 0 : 1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _grid = new SpPhotoGridView(*_controller, _sample.images, systemAppClock(), {}, this);
    column->addWidget(_grid);
    _sample.decodeThumbnails(_controller->images());
  }
  // As a child widget the grid would be deleted by the QWidget destructor, after the controller
  // and the image cache it uses have gone. It is deleted here first, then the controller is closed
  // while the database still exists.
  ~SpGridScene() override {
    delete _grid;
    if (_controller) _controller->onClose();
  }

 private:
  SpSampleProject _sample;
  std::unique_ptr<SpProjectDetailController> _controller;
  SpPhotoGridView* _grid = nullptr;
};

// The whole project page over the sample project: the title bar with the filter, the slider and the
// completed session's actions above the grid.
class SpPageScene final : public QWidget {
 public:
  explicit SpPageScene(const std::function<QImage(QSize)>& samplePhoto) : _sample(samplePhoto) {
    if (!_sample.project) return;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    page = new SpProjectDetailPage(
        SpProjectDetailPageDeps{
            .registry = &_registry,
            .makeController = [this](const SpProject& shown) { return _sample.makeController(shown); },
            .images = &_sample.images,
            .chrome = {},
            .clock = systemAppClock(),
            .isTopmost = {},
            .extractRawPreview = {},
            .view = {},
        },
        *_sample.project, {}, this);
    column->addWidget(page);
    // Run to its end so that the controller has its images before their thumbnails are asked for.
    galleryRunToEnd(page->controller()->refreshProject());
    _sample.decodeThumbnails(page->controller()->images());
  }
  // The page uses the sample and the registry, which are gone by the time QWidget deletes its
  // children.
  ~SpPageScene() override { delete page; }

  // Null if the sample project could not be made.
  SpProjectDetailPage* page = nullptr;

 private:
  SpSampleProject _sample;
  ServiceRegistry _registry;
};

}  // namespace

std::unique_ptr<QWidget> spPhotoGridScene(const std::function<QImage(QSize)>& samplePhoto, bool masonry) {
  return std::make_unique<SpGridScene>(samplePhoto, masonry);
}

std::unique_ptr<QWidget> spProjectPageScene(const std::function<QImage(QSize)>& samplePhoto) {
  return std::make_unique<SpPageScene>(samplePhoto);
}

std::unique_ptr<QWidget> spCreateProjectDialogScene() {
  auto page = std::make_unique<QWidget>();
  auto dialog = std::make_unique<ProjectNameDialog>(ProjectNameDialogOptions{
      .title = QStringLiteral("创建新项目"),
      .confirmText = QStringLiteral("创建"),
      .initialName = QStringLiteral("毕业照"),
      .enterConfirms = true,
      .checkBoxText = {},
      .extra = spCollapsibleSettings(
          std::make_unique<SpSmartPickSettingsForm>(SpSmartPickSettings{}, systemAppClock())),
      .maxWidth = kSpCreateDialogWidth,
  });
  DialogRoute::open(page.get(), std::move(dialog));
  return page;
}

QWidget* spOpenDetectionSettings(QWidget& shown) {
  auto* scene = dynamic_cast<SpPageScene*>(&shown);
  if (!scene || !scene->page) return &shown;
  QMetaObject::invokeMethod(scene->page->titleBar()->settingsButton(), &QPushButton::click);
  return &shown;
}

QWidget* spOpenExportDialog(QWidget& shown) {
  auto* scene = dynamic_cast<SpPageScene*>(&shown);
  if (!scene || !scene->page) return &shown;
  // The title bar may have no export button; then nothing is clicked and the scene comes back as
  // it is.
  if (QPushButton* button = scene->page->titleBar()->actionButton(SpTitleAction::exportPhotos)) {
    QMetaObject::invokeMethod(button, &QPushButton::click);
  }
  return &shown;
}

QWidget* spOpenDisplayFlyout(QWidget& shown) {
  auto* scene = dynamic_cast<SpPageScene*>(&shown);
  if (!scene || !scene->page) return &shown;
  QPushButton* button = scene->page->titleBar()->displayButton();
  QMetaObject::invokeMethod(button, &QPushButton::click);
  // Asked for after the click: invokeMethod calls directly within one thread, so the button's
  // handler has already run. With no panel open the scene itself is returned.
  QWidget* panel = scene->page->titleBar()->flyout().openPanel();
  return panel ? panel->window() : &shown;
}
