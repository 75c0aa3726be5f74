/*
 * Runs the super resolution and face restoration pages over an engine that needs no models: it
 * brightens the photo as the restored preview, and holds an enlargement after one progress report.
 * A scene owns the engine, the download service and a temporary folder, and lends them to its
 * page. Photos are written into the folder after the page has started and reach it when the folder
 * is dropped on it. The functions for a shown scene make that drop, click through the page and
 * process events until the awaited state appears, then bring animations to their end.
 */
#include "single_model_gallery_scenes.h"

#include <QAbstractAnimation>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QUrl>
#include <QVBoxLayout>
#include <QtEndian>

#include <algorithm>

#include <memory>
#include <vector>

#include "gallery_quiet_telemetry.h"
#include "gallery_run_to_end.h"
#include "page/face_restoration/face_restoration_page.h"
#include "page/face_restoration/face_restoration_preview.h"
#include "page/super_resolution/super_resolution_page.h"
#include "service/ai_model/model_download_service.h"
#include "service/ai_model/qt_model_http_client.h"
#include "service/native/single_model_engine.h"
#include "utils/shared_completion.h"

namespace {

// Model files as asked; every enlargement waits until the scene goes, after its first progress report.
class GalleryEnlargeEngine final : public SingleModelEngine {
 public:
  explicit GalleryEnlargeEngine(bool filesMissing) : _filesMissing(filesMissing) {}
  // Releases enlargements still waiting on the hold when the engine goes.
  ~GalleryEnlargeEngine() override { _hold->complete(); }

  QCoro::Task<MissingModelFiles> missingModelFiles(QStringList urls, QString) override {
    MissingModelFiles missing;
    // Reports the first requested file alone as missing. The check for an empty list comes first
    // because front() needs an element.
    if (_filesMissing && !urls.isEmpty()) missing.insert(urls.front(), QDir::temp().filePath(QStringLiteral("x2.onnx")));
    co_return missing;
  }
  QCoro::Task<QString> resolveModelFile(QString relativePath) override { co_return relativePath; }
  QCoro::Task<> loadModel(QString, QString, QString) override { co_return; }
  // The photo brightened and warmed, as a preview buffer.
  QCoro::Task<QByteArray> restoreFacePreview(QString path, bool, bool, float, std::optional<uint32_t>) override {
    // Four bytes per pixel leave no padding at the end of a row, so the image can be copied out
    // below as one block.
    QImage image = QImage(path).convertToFormat(QImage::Format_RGBA8888);
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QColor pixel = image.pixelColor(x, y);
        // Red and green are capped at 255 and blue is kept: (230, 200, 90) becomes (255, 225, 90).
        image.setPixelColor(x, y, QColor(std::min(255, pixel.red() + 40), std::min(255, pixel.green() + 25), pixel.blue()));
      }
    }
    // The buffer starts with width and height as 32-bit little-endian numbers, followed by the
    // RGBA rows: 900 by 600 gives 8 + 2,160,000 bytes. The header may start uninitialised, as the
    // next two lines write all eight bytes.
    QByteArray bytes(8, Qt::Uninitialized);
    qToLittleEndian(quint32(image.width()), bytes.data());
    qToLittleEndian(quint32(image.height()), bytes.data() + 4);
    bytes.append(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
    co_return bytes;
  }
  QCoro::Task<QString> restoreFaceImage(QString, QString, bool, bool, float) override { co_return QString(); }
  QCoro::Task<QString> releaseFaceRestoration() override { co_return QString(); }
  QCoro::Task<> superResolveImageWithProgress(QString, QString, uint32_t, SuperResolutionProgress onProgress,
                                              std::shared_ptr<EngineStreamStop>) override {
    // Reported before the wait, so the page has progress to show while the run is held at 0.4.
    onProgress(bridge::ClusterProgress{.stage = "super_resolution", .progress = 0.4, .message = "正在超分"});
    // Enlargements share this one hold, which is completed in the destructor, so a run stays
    // unfinished for as long as the scene is shown.
    auto waiting = SharedCompletion::wait(_hold);
    co_await waiting;
  }
  QCoro::Task<QString> takeSuperResolveImageResult() override { co_return QStringLiteral("Super resolution completed"); }
  QCoro::Task<QString> releaseSuperResolution() override { co_return QString(); }

 private:
  bool _filesMissing;
  std::shared_ptr<SharedCompletion> _hold = std::make_shared<SharedCompletion>();
};

// What a scene's page uses, owned by the scene; its page goes first. The folder holds the scene's photos.
class SingleModelScene : public QWidget {
 public:
  explicit SingleModelScene(bool filesMissing) : _engine(filesMissing) {}

  // Serves both as the source of the photos and as the folder the picker answers with.
  QTemporaryDir folder;

 protected:
  // The folder picker answers the scene's folder.
  SingleModelPageServices services() {
    // Lends references to this scene's members, and the picker captures the scene itself, so a
    // page must be gone before they are. That is why the derived destructors delete it.
    return SingleModelPageServices{
        .engine = _engine,
        .downloads = _downloads,
        .telemetry = _telemetry,
        .clock = systemAppClock(),
        .view = {},
        .pickers = FilePickers{.pickFolder = [this]() -> QCoro::Task<std::optional<QString>> {
          std::optional<QString> chosen = folder.path();
          co_return chosen;
        }},
        .isTopmost = {},
        .endWork = nullptr,
    };
  }

 private:
  GalleryEnlargeEngine _engine;
  QtModelHttpClient _http;
  // Declared after _http, which it is built from, as members are initialised in the order of
  // declaration.
  ModelDownloadService _downloads{_http};
  QuietTelemetry _telemetry;
};

class SuperResolutionScene final : public SingleModelScene {
 public:
  explicit SuperResolutionScene(bool filesMissing) : SingleModelScene(filesMissing) {
    setObjectName(QStringLiteral("superResolutionScene"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#superResolutionScene { background: #1e1e1e; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    page = new SuperResolutionPage(SuperResolutionPageDeps{.services = services(), .openFolder = {}});
    layout->addWidget(page);
    // Waits for the page's start to finish, so the scene is returned with the model check behind
    // it.
    galleryRunToEnd(page->started());
  }
  // Runs while the base's services still exist. Left to QWidget's destructor, the page would be
  // deleted after them.
  ~SuperResolutionScene() override { delete page; }

  SuperResolutionPage* page = nullptr;
};

// The face restoration page over the same engine, with its photos in a folder of the scene.
class FaceRestorationScene final : public SingleModelScene {
 public:
  FaceRestorationScene() : SingleModelScene(false) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    page = new FaceRestorationPage(FaceRestorationPageDeps{
        .services = services(),
        .readPixelSize = [](QString path) -> QCoro::Task<QSize> { co_return QImage(path).size(); },
        .revealFile = [](const QString&) {},
        .leave = {},
    });
    layout->addWidget(page);
    galleryRunToEnd(page->started());
  }
  ~FaceRestorationScene() override { delete page; }

  FaceRestorationPage* page = nullptr;
};

// Imitates a drag from a file manager: the enter event comes first, as in a real drag, then the
// drop at the same point. Both are sent directly, not posted, because they refer to mime data that
// lives on this function's stack.
void dropFolder(QWidget* page, const QString& folder) {
  auto* target = page->findChild<DesktopImageDropTarget*>();
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(folder)});
  const QPoint centre = target->rect().center();
  QDragEnterEvent enter(centre, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &enter);
  QDropEvent drop(QPointF(centre), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &drop);
}

// Checks the condition before each round and gives up after 200 without reporting it. A round
// lasts about 10 ms at most and ends sooner when no events wait, so the limit is on rounds, not on
// time.
void settleUntil(const std::function<bool()>& done) {
  for (int round = 0; round < 200 && !done(); ++round) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

void finishAnimations(QWidget* widget) {
  // The search covers nested children, so animations owned by widgets deep inside the page are
  // reached too.
  for (QAbstractAnimation* animation : widget->findChildren<QAbstractAnimation*>()) {
    animation->setCurrentTime(animation->totalDuration());
  }
  QCoreApplication::sendPostedEvents();
}

}  // namespace

std::unique_ptr<QWidget> faceRestorationScene(const std::function<QImage(QSize)>& photo) {
  auto scene = std::make_unique<FaceRestorationScene>();
  for (int index = 0; index < 4; ++index) {
    // The widths fall from 900 to 720 in steps of 60, so the photos differ in shape.
    photo(QSize(900 - index * 60, 600)).save(scene->folder.filePath(QStringLiteral("portrait_%1.png").arg(index)));
  }
  return scene;
}

QWidget* faceRestorationPreviewed(QWidget& shown) {
  // An unchecked cast: `shown` must be the widget that faceRestorationScene returned.
  auto& scene = static_cast<FaceRestorationScene&>(shown);
  dropFolder(scene.page, scene.folder.path());
  // The count matches the photos that scene writes, so the two change together. The preview is
  // awaited separately, as it comes after the listing.
  settleUntil([&] { return scene.page->photos().size() == 4; });
  settleUntil([&] { return scene.page->preview().image().has_value() && !scene.page->preview().loading(); });
  finishAnimations(scene.page);
  return &shown;
}

std::unique_ptr<QWidget> superResolutionEmptyScene() { return std::make_unique<SuperResolutionScene>(false); }

// With files reported missing, the page finds at its start that a model has to be fetched.
std::unique_ptr<QWidget> superResolutionPromptScene() { return std::make_unique<SuperResolutionScene>(true); }

std::unique_ptr<QWidget> superResolutionRunScene(const std::function<QImage(QSize)>& photo) {
  auto scene = std::make_unique<SuperResolutionScene>(false);
  for (int index = 0; index < 11; ++index) {
    // Eleven photos from 600 to 1000 wide, in steps of 40; superResolutionRunning waits for the
    // same number.
    photo(QSize(600 + index * 40, 400)).save(scene->folder.filePath(QStringLiteral("photo_%1.png").arg(index)));
  }
  return scene;
}

QWidget* superResolutionRunning(QWidget& shown) {
  // Holds only for a widget made by one of the super resolution scene functions; the run also
  // needs the photos written by superResolutionRunScene.
  auto& scene = static_cast<SuperResolutionScene&>(shown);
  SuperResolutionPage* page = scene.page;
  dropFolder(page, scene.folder.path());
  settleUntil([&] { return page->photos().size() == 11; });
  // Clicks through the window at the widget's centre, so the scene has to be on screen and the
  // widget within view. Events are processed after each click so its effects are in place before
  // the next.
  const auto click = [&](QWidget* widget) {
    QTest::mouseClick(shown.windowHandle(), Qt::LeftButton, {}, widget->mapTo(&shown, widget->rect().center()));
    QCoreApplication::processEvents();
  };
  click(page->scaleButton(4));
  click(page->destinationButton());
  // The picker answers through a coroutine, so the start button is clicked once the destination
  // has arrived.
  settleUntil([&] { return page->destination().has_value(); });
  click(page->startButton());
  // The engine's single report moves the bar above zero; from then on the run is held and the
  // picture stays the same.
  settleUntil([&] { return page->progressBar()->value() > 0; });
  // The thumbnails' fades jump to their end, as the gallery's own do.
  finishAnimations(page);
  return &shown;
}
