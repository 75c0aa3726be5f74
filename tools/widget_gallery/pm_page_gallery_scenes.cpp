#include "pm_page_gallery_scenes.h"

#include <qcoro/qcorotask.h>

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QtEndian>

#include <optional>

#include "data/app_database.h"
#include "gallery_quiet_telemetry.h"
#include "gallery_run_to_end.h"
#include "portrait_matting/controller/pm_project_controller.h"
#include "portrait_matting/data/pm_image_repository.h"
#include "portrait_matting/data/pm_project_repository.h"
#include "portrait_matting/page/detail/pm_preview_panel.h"
#include "portrait_matting/page/detail/pm_project_detail_page.h"
#include "page/component/common/zoomable_viewport.h"
#include "portrait_matting/page/pane/pm_project_pane.h"
#include "portrait_matting/service/pm_matting_engine.h"
#include "portrait_matting/service/portrait_matting_service.h"
#include "utils/app_clock.h"
#include "utils/app_documents_path.h"
#include "utils/event_bus.h"
#include "utils/view_util.h"

namespace {

// A drawn head and shoulders on transparency, as a preview buffer.
QByteArray cutOutBuffer(int width, int height) {
  QImage image(width, height, QImage::Format_RGBA8888);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0xE0, 0xB0, 0x90));
  // For 600 by 400 the head is centred at (300, 132) and reaches from y 52 to 212. It therefore
  // covers the middle of the image, (300, 200), where selectPerson() clicks.
  painter.drawEllipse(QPointF(width / 2.0, height * 0.33), width * 0.16, height * 0.2);
  painter.setBrush(QColor(0x30, 0x40, 0x60));
  painter.drawRoundedRect(QRectF(width * 0.2, height * 0.58, width * 0.6, height * 0.42), 40, 40);
  // Painting must be over before the pixels are read below.
  painter.end();
  QByteArray bytes(8, Qt::Uninitialized);
  // The header is width, then height, both little-endian on any host. The 8 bytes start
  // uninitialized, and these two writes fill them completely.
  qToLittleEndian(quint32(width), bytes.data());
  qToLittleEndian(quint32(height), bytes.data() + 4);
  // RGBA rows have no padding, so the pixels can go in as one block: 600 by 400 gives 8 + 960,000
  // bytes.
  bytes.append(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
  return bytes;
}

// The model is present, previews are the drawn cut-out and compositions are left to the page.
class GalleryMattingEngine final : public PmMattingEngine {
 public:
  QCoro::Task<MissingModelFiles> missingModelFiles(QStringList, QString) override { co_return MissingModelFiles{}; }
  QCoro::Task<QString> resolveModelFile(QString relativePath) override { co_return relativePath; }
  QCoro::Task<> loadModel(QString, QString, QString) override { co_return; }
  QCoro::Task<> warmupPortraitMatting() override { co_return; }
  QCoro::Task<> trimMemory() override { co_return; }
  QCoro::Task<QByteArray> portraitMattingPreview(QString, std::uint32_t, std::optional<std::uint32_t>,
                                                 bridge::MattingBackground, std::optional<float>) override {
    // Ignores the path and the requested size. 600 by 400 agrees with getImageDimensions() and
    // with the first sample photo, so changing one means changing all three.
    co_return cutOutBuffer(600, 400);
  }
  QCoro::Task<QByteArray> portraitMattingCompositePreviewFromRgba(QByteArray, std::uint32_t, std::uint32_t,
                                                                  bridge::MattingBackground,
                                                                  bridge::SubjectPlacement) override {
    co_return QByteArray();
  }
  QCoro::Task<QString> portraitMattingImage(QString, QString, std::uint32_t, bridge::MattingBackground,
                                            std::optional<float>, bridge::SubjectPlacement, bridge::CropRect,
                                            std::optional<std::uint32_t>) override {
    co_return QString();
  }
  QCoro::Task<bridge::ImageDimensions> getImageDimensions(QString) override {
    co_return bridge::ImageDimensions{.width = 600, .height = 400};
  }
  QCoro::Task<QString> portraitMattingLayoutExport(QString, QString, std::optional<float>, bridge::SubjectPlacement,
                                                   bridge::CropRect, bridge::MattingBackground,
                                                   MattingSheetLayout) override {
    co_return QString();
  }
  QCoro::Task<QByteArray> portraitMattingRenderIdPhotoTileJpegFromRgba(QByteArray, std::uint32_t, std::uint32_t,
                                                                       bridge::SubjectPlacement, bridge::CropRect,
                                                                       bridge::MattingBackground, std::uint32_t,
                                                                       std::uint32_t) override {
    co_return QByteArray();
  }
  QCoro::Task<QString> releasePortraitMatting() override { co_return QString(); }
};

// Takes the page's notices and drops them, so none of them lies over the picture.
class SilentBars final : public ViewUtil {
 public:
  void showInfoBar(const InfoBarOptions&) override {}
  void releaseAllLoading() override {}
};

// The id "one_inch" is also what addProject() stores on the first photo; if the two differ, the
// stored crop names a specification the page does not have.
IdPhotoSpecsConfig gallerySpecs() {
  return IdPhotoSpecsConfig::parseConfigPayload(QJsonArray{QJsonObject{
      {"id", "one_inch"}, {"name", "一寸"}, {"category", "standard"}, {"widthPx", 295}, {"heightPx", 413}}});
}

// A sample database in a temporary documents root, for as long as the scene shows.
class PmSampleData {
 public:
  PmSampleData() {
    registerAppDocumentsRoot(_root.path());
    const QString dbFolder = _root.path() + QStringLiteral("/vexilo_ai/db");
    QDir().mkpath(dbFolder);
    database = std::make_unique<AppDatabase>(AppDatabaseConfig::inFolder(dbFolder, QStringLiteral("1.0.0")));
  }
  // A project of `count` sample photos; its id.
  std::int64_t addProject(const QString& name, int count, const std::function<QImage(QSize)>& photo) {
    std::int64_t id = 0;
    // The lambda captures nothing and gets all it needs as parameters, which live in the coroutine
    // frame. `data` and `created` are references, valid because this call waits for the coroutine.
    galleryRunToEnd([](PmSampleData& data, QString projectName, int photos, std::function<QImage(QSize)> draw,
                       std::int64_t& created) -> QCoro::Task<> {
      PmProjectRepository projects(*data.database);
      PmImageRepository images(*data.database);
      auto creating = projects.createProject(projectName);
      created = co_await creating;
      for (int i = 0; i < photos; ++i) {
        const QString path = data._root.path() + QStringLiteral("/%1_%2.jpg").arg(created).arg(i);
        // Widths grow by 40 per photo, so five photos run from 600 to 760. The new project id in
        // the file name keeps the files of different projects apart.
        draw(QSize(600 + 40 * i, 400)).save(path);
        auto adding = images.addImage(created, path, std::nullopt);
        const std::int64_t imageId = co_await adding;
        // Later photos keep the settings they were added with.
        if (i > 0) continue;
        // The first photo on a blue background, cropped to one inch.
        PmImage settings{.id = imageId, .projectId = created, .path = path, .backgroundIndex = 3};
        settings.idPhotoCropEnabled = true;
        settings.idPhotoSpecId = QStringLiteral("one_inch");
        auto storing = images.updateImageSettings(settings);
        co_await storing;
      }
      // Comes after the loop, so the stats are taken with all photos stored. An empty project
      // passes here too.
      auto counting = projects.updateProjectStats(created);
      co_await counting;
    }(*this, name, count, photo, id));
    return id;
  }
  // Reads the project back from the database, so the result includes the updated stats. It is
  // empty if no project has this id.
  std::optional<PmProject> project(std::int64_t id) {
    std::optional<PmProject> found;
    galleryRunToEnd([](AppDatabase& db, std::int64_t projectId, std::optional<PmProject>& out) -> QCoro::Task<> {
      PmProjectRepository projects(db);
      auto reading = projects.getProject(projectId);
      out = co_await reading;
    }(*database, id, found));
    return found;
  }

  std::unique_ptr<AppDatabase> database;
  EventBus events;

 private:
  QTemporaryDir _root;
};

class PmPaneScene final : public QWidget {
 public:
  // `photo` must be callable, since the second and third project draw with it; the first has no
  // photos and never calls it.
  explicit PmPaneScene(const std::function<QImage(QSize)>& photo) {
    _data.addProject(QStringLiteral("空项目"), 0, photo);
    _data.addProject(QStringLiteral("证件照 三张"), 3, photo);
    _data.addProject(QStringLiteral("客户A 毕业季证件照 第一批"), 5, photo);
    _controller = std::make_unique<PmProjectController>(
        PmProjectControllerDeps{.database = *_data.database, .events = _data.events});
    galleryRunToEnd(_controller->loadProjects());
    // Waits for work that loading may have left running, so the pane starts on a controller at
    // rest.
    galleryRunToEnd(_controller->idle());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _pane = new PmProjectPane(PmPaneDeps{.controller = _controller.get(), .view = nullptr, .clock = systemAppClock(),
                                         .openHelpDocument = {}, .isTopmost = {}, .debugLog = {}},
                              this);
    layout->addWidget(_pane);
  }
  ~PmPaneScene() override {
    delete _pane;  // before the controller it reads
    // The controller may still have work under way that uses the database, so that work ends
    // before the members go.
    galleryRunToEnd(_controller->idle());
  }

 private:
  PmSampleData _data;
  std::unique_ptr<PmProjectController> _controller;
  PmProjectPane* _pane = nullptr;
};

class PmPageScene final : public QWidget {
 public:
  PmPageScene(int photos, const std::function<QImage(QSize)>& photo) {
    const std::int64_t id = _data.addProject(QStringLiteral("客户A"), photos, photo);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The page gets references to the database, bus and engine and a pointer to the telemetry, all
    // members of this scene, so it must be deleted before them. Dereferencing the project is fine
    // because it was created just above. `keepEndWork` parks the page's last task in `_endWork`
    // for the destructor to run.
    _page = new PmProjectDetailPage(
        PmProjectDetailPageDeps{
            .database = *_data.database,
            .events = _data.events,
            .engine = _engine,
            .mattingState = std::make_shared<PmMattingServiceState>(),
            .loadSpecs = []() -> QCoro::Task<std::optional<IdPhotoSpecsConfig>> { co_return gallerySpecs(); },
            .downloads = nullptr,
            .view = std::make_shared<SilentBars>(),
            .readImageSize = {},
            .pickFiles = {},
            .pickFolder = {},
            .pickExportFolder = {},
            .openFolder = {},
            .telemetry = &_telemetry,
            .settingsStore = nullptr,
            .popRoute = {},
            .keepEndWork = [this](QCoro::Task<> ending) { _endWork = std::move(ending); },
            .clock = systemAppClock(),
        },
        *_data.project(id), {}, this);
    layout->addWidget(_page);
    // The constructor returns once the page's start is over; the first preview may still be on its
    // way, which is what settlePreview() is for.
    galleryRunToEnd(_page->started());
  }
  // Waits a bounded while for the first preview, so that the picture shows the matted photo.
  void settlePreview() {
    // Stops as soon as the preview image is there, or at once for a project without photos, where
    // none would come. The 200 rounds keep a preview that never arrives from hanging the gallery.
    for (int i = 0; i < 200 && !_page->logic().images().empty() && _page->logic().previews().previewImage().isNull(); ++i) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    // Delivers the layout and repaint requests that the new preview has posted, so that they are
    // done before the picture is taken.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
  // Selects the person with a click on the middle of the view.
  void selectPerson() {
    ZoomableViewport* viewport = _page->previewPanel()->viewport();
    // The click goes to the native window, so the viewport's centre is mapped to window
    // coordinates first. windowHandle() is null until the window has been created, so the scene
    // must be on show by now.
    QTest::mouseClick(window()->windowHandle(), Qt::LeftButton, {}, viewport->mapTo(window(), viewport->rect().center()));
    // Handling one posted event can post another, so several rounds let the selection reach the
    // screen.
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::sendPostedEvents();
      QCoreApplication::processEvents();
    }
  }
  ~PmPageScene() override {
    // Closing comes first, while the page is still whole, and then the page is deleted. `_endWork`
    // is looked at after both, since either step may hand over the task.
    galleryRunToEnd(_page->tryClose());
    delete _page;
    // The page's end work (its last save and the engine's release) ends before the database and the event
    // bus go, however long it takes.
    if (_endWork) galleryRunToEnd(std::move(*_endWork));
  }

 private:
  PmSampleData _data;
  GalleryMattingEngine _engine;
  QuietTelemetry _telemetry;
  PmProjectDetailPage* _page = nullptr;
  // Stays empty if the page hands over no end work, and the destructor then has nothing to wait
  // for.
  std::optional<QCoro::Task<>> _endWork;
};

}  // namespace

std::unique_ptr<QWidget> pmProjectPaneScene(const std::function<QImage(QSize)>& photo) {
  return std::make_unique<PmPaneScene>(photo);
}

std::unique_ptr<QWidget> pmEmptyProjectPageScene() {
  // With 0 photos the drawing function is never called; it just fills the parameter.
  return std::make_unique<PmPageScene>(0, [](QSize size) { return QImage(size, QImage::Format_RGB32); });
}

std::unique_ptr<QWidget> pmProjectPageScene(const std::function<QImage(QSize)>& photo) {
  return std::make_unique<PmPageScene>(2, photo);
}

// The cast is unchecked: `scene` must come from pmProjectPageScene() or pmEmptyProjectPageScene(),
// and another widget would be undefined behaviour. The returned pointer is the same widget, still
// owned by the caller.
QWidget* pmSettledPage(QWidget& scene) {
  static_cast<PmPageScene&>(scene).settlePreview();
  return &scene;
}

QWidget* pmPageWithSelectedPerson(QWidget& scene) {
  auto& page = static_cast<PmPageScene&>(scene);
  // The click needs the matted person on show, so the preview is settled before it. The same rule
  // for `scene` holds as in pmSettledPage().
  page.settlePreview();
  page.selectPerson();
  return &scene;
}
