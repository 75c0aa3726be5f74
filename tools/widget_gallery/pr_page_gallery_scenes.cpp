/*
 * Shows the portrait retouch page and its preview widget with an engine that paints a fixed
 * picture in place of real retouching. Requests travel as usual: an event on the bus reaches the
 * preview pipeline, which goes through the retouching service to the engine. The pipeline
 * therefore has to be started before a request is emitted, and is run until idle before the scene
 * is handed out. The page scene also seeds a temporary database with generated photos and drives a
 * real page state, while the preview scene emits a single hand-made request.
 */
#include "pr_page_gallery_scenes.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtEndian>

#include "data/app_database.h"
#include "gallery_run_to_end.h"
#include "portrait_retouch/data/pr_image_repository.h"
#include "portrait_retouch/data/pr_project_repository.h"
#include "portrait_retouch/data/pr_xmp_util.h"
#include "portrait_retouch/page/pr_project_detail_page.h"
#include "portrait_retouch/page/state/pr_page_state.h"
#include "utils/app_documents_path.h"
#include "portrait_retouch/page/preview/pr_preview_pipeline.h"
#include "portrait_retouch/page/preview/pr_preview_widget.h"
#include "portrait_retouch/service/pr_retouching_service.h"
#include "utils/event_bus.h"

namespace {

// Renders every preview as a diagonal colour ramp with a white marker in its top-left corner.
class RampEngine final : public PrRetouchEngineCalls {
 public:
  // Lays out the reply as width and height, four little-endian bytes each, followed by four bytes
  // per pixel, row by row. For 600 x 400 that is 8 + 960000 = 960008 bytes.
  static QByteArray ramp(std::uint32_t width, std::uint32_t height) {
    // The width is widened first, so the whole product is computed in qsizetype and not in 32
    // bits.
    QByteArray bytes(8 + static_cast<qsizetype>(width) * height * 4, '\0');
    qToLittleEndian(width, bytes.data());
    qToLittleEndian(height, bytes.data() + 4);
    auto* pixel = reinterpret_cast<uchar*>(bytes.data()) + 8;
    for (std::uint32_t y = 0; y < height; ++y) {
      for (std::uint32_t x = 0; x < width; ++x, pixel += 4) {
        // An eighth of each side: 75 x 50 pixels at 600 x 400. Being in one corner only, it shows
        // how a picture was turned or cropped.
        const bool marker = x < width / 8 && y < height / 8;
        // Rises from left to right: at width 600, column 300 gives 127 and the last column 254.
        pixel[0] = marker ? 255 : static_cast<uchar>(255 * x / width);
        pixel[1] = marker ? 255 : static_cast<uchar>(255 * y / height);
        pixel[2] = marker ? 255 : 160;
        pixel[3] = 255;
      }
    }
    return bytes;
  }
  // The arguments are ignored, so every photo and every setting yields the same picture, and no
  // image file is read.
  QCoro::Task<QByteArray> initPreviewSession(QString, std::int64_t, std::uint32_t, bool) override {
    co_return ramp(600, 400);
  }
  QCoro::Task<QByteArray> updatePreview(std::int64_t, bridge::RetouchValueRun, bool) override { co_return ramp(600, 400); }
  QCoro::Task<QString> savePreviewThumbnail(std::int64_t, QString dir, std::uint32_t, QString) override { co_return dir; }
  QCoro::Task<QString> previewBodyNotice(std::int64_t) override { co_return QString(); }
  QCoro::Task<> releasePreviewSession(std::int64_t) override { co_return; }
  QCoro::Task<> releaseAllPreviewSessions() override { co_return; }
  QCoro::Task<> cleanupDiskCache(QString, std::uint64_t) override { co_return; }
  QCoro::Task<QString> retouchPortraitImage(QString, QString out, bridge::RetouchValueRun, EngineRetouchCrop,
                                            std::uint32_t, std::uint32_t) override {
    co_return out;
  }
};

class PreviewHost : public QWidget {
 public:
  PreviewHost() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The widget is attached before the pipeline starts, so it is there for the first result.
    layout->addWidget(new PrPreviewWidget(pipeline, this));
    pipeline.start();
  }
  ~PreviewHost() override { pipeline.dispose(); }

  // The order matters: the service is built on the engine, and the pipeline on the service and the
  // bus, so each has to be declared after what it refers to.
  RampEngine engine;
  PrRetouchingService service{engine, [](QString) -> QCoro::Task<> { co_return; }};
  EventBus bus;
  PrPreviewPipeline pipeline{PrPreviewPipelineDeps{.service = service, .events = bus, .log = [](const QString&) {}}};
};

// A project with `photos` generated photos, the first one edited, and the page over it.
class PageScene final : public QWidget {
 public:
  PageScene(int photos, int panel) {
    registerAppDocumentsRoot(_root.path());
    const QString dbFolder = _root.path() + QStringLiteral("/vexilo_ai/db");
    QDir().mkpath(dbFolder);
    _database = std::make_unique<AppDatabase>(AppDatabaseConfig::inFolder(dbFolder, QStringLiteral("1.0.0")));
    // Also fills `_project`, which the page state is built from on the next line.
    galleryRunToEnd(seed(photos));
    _state = std::make_unique<PrPageState>(PrPageStateDeps{.database = *_database, .events = _bus}, _project);
    _state->start();
    galleryRunToEnd(_state->idle());
    _pipeline.start();  // before crop mode, so the preview shows its overlay
    // Panel 2 is the crop panel, entered by its own call. Other numbers are cast to PrPanel
    // without a check, so the caller has to pass a valid one.
    if (panel == 2) {
      _state->enterCropMode();
    } else {
      _state->switchAdjustPanel(static_cast<PrPanel>(panel));
    }
    // Asks for the preview once the pipeline is listening and the panel is set; both are then run
    // until idle, so the page is built over finished work.
    _state->emitPreviewUpdate();
    galleryRunToEnd(_pipeline.idle());
    galleryRunToEnd(_state->idle());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _page = new PrProjectDetailPage(*_state, _pipeline, _bus, systemAppClock(), PrPageShell{}, this);
    layout->addWidget(_page);
  }
  // The page goes first, as it holds references to the state, the pipeline and the bus, which are
  // members and would be destroyed before QWidget deletes its children. The last wait lets the
  // state's remaining work end while the database is still open.
  ~PageScene() override {
    delete _page;
    _pipeline.dispose();
    _state->dispose();
    galleryRunToEnd(_state->idle());
  }

 private:
  QCoro::Task<> seed(int photos) {
    PrProjectRepository projects(*_database);
    const std::int64_t id = co_await projects.createProject(QStringLiteral("婚礼跟拍 外景"));
    _project = (co_await projects.getProject(id)).value();
    PrImageRepository images(*_database);
    for (int i = 0; i < photos; ++i) {
      const QString path = _root.path() + QStringLiteral("/IMG_%1.jpg").arg(i + 1);
      QImage photo(600, 400, QImage::Format_RGB32);
      // Each photo gets its own hue: 0, 30 and 60 for three. A hue has to stay below 360, so this
      // serves up to twelve photos, the last at 330.
      photo.fill(QColor::fromHsv(30 * i, 120, 200));
      photo.save(path, "JPEG");
      const std::int64_t imageId = co_await images.addImage(id, path, 1000);
      // Needs the id from addImage, as the edit is saved under the project's path and the image
      // id. Only the first photo gets one, so edited and unedited photos stand side by side.
      if (i == 0) co_await PrXmpUtil::save(_project.path, imageId, PrAdjustState::initial()->copyWith({.skinClarityDegree = 30.0}));
    }
  }

  // Declared first and so removed last, after the database and everything that works on it.
  QTemporaryDir _root;
  std::unique_ptr<AppDatabase> _database;
  PrProject _project;
  EventBus _bus;
  RampEngine _engine;
  PrRetouchingService _service{_engine, [](QString) -> QCoro::Task<> { co_return; }};
  PrPreviewPipeline _pipeline{PrPreviewPipelineDeps{.service = _service, .events = _bus, .log = [](const QString&) {}}};
  std::unique_ptr<PrPageState> _state;
  PrProjectDetailPage* _page = nullptr;
};

}  // namespace

std::unique_ptr<QWidget> prEmptyPageScene() { return std::make_unique<PageScene>(0, 1); }

// Three photos, so the list holds more than the edited one.
std::unique_ptr<QWidget> prPageScene(int panel) { return std::make_unique<PageScene>(3, panel); }

std::unique_ptr<QWidget> prPreviewScene() {
  auto host = std::make_unique<PreviewHost>();
  PrPreviewUpdateEvent request;
  // The path need not exist, because RampEngine never opens it.
  request.path = QStringLiteral("/gallery/IMG_0001.jpg");
  request.imageId = 1;
  request.params = PrRetouchParams::fromState(*PrAdjustState::initial()->copyWith({.skinClarityDegree = 20.0}));
  request.cacheDir = QStringLiteral("/gallery/cache");
  // Keeps 0.8 of each side, 0.9 - 0.1 across and 0.8 - 0.0 down, and adds a quarter turn.
  request.crop = PrCropValues{.left = 0.1, .top = 0.0, .right = 0.9, .bottom = 0.8, .rotation90 = 1};
  // PreviewHost started its pipeline in its constructor, so the request is received; the wait
  // below lets it finish before the widget is returned.
  host->bus.emit(QString::fromLatin1(kPrPreviewUpdate), QVariant::fromValue(request));
  galleryRunToEnd(host->pipeline.idle());
  return host;
}
