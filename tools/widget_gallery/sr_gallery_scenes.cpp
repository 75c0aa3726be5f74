/*
 * Shows the enlargement page over an engine that reports a missing model file or holds each run
 * open after one progress report. superResolutionRunning then works a built scene as a user would,
 * with a folder drop and mouse clicks, and waits for the page where the next step depends on it.
 * The scene must already hold its photos and be shown in a window before that call.
 */
#include "sr_gallery_scenes.h"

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

#include <memory>
#include <vector>

#include "gallery_quiet_telemetry.h"
#include "gallery_run_to_end.h"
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
  // Ends the wait of every enlargement still held, so that their coroutines can finish. The scene
  // has deleted the page by then.
  ~GalleryEnlargeEngine() override { _hold->complete(); }

  QCoro::Task<MissingModelFiles> missingModelFiles(QStringList urls, QString) override {
    MissingModelFiles missing;
    // Only the first file asked for is reported missing, as its URL with a local path. An empty
    // request has no first entry and reports nothing.
    if (_filesMissing && !urls.isEmpty()) missing.insert(urls.front(), QDir::temp().filePath(QStringLiteral("x2.onnx")));
    co_return missing;
  }
  QCoro::Task<QString> resolveModelFile(QString relativePath) override { co_return relativePath; }
  QCoro::Task<> loadModel(QString, QString, QString) override { co_return; }
  QCoro::Task<QByteArray> restoreFacePreview(QString, bool, bool, float, std::optional<uint32_t>) override {
    co_return QByteArray();
  }
  QCoro::Task<QString> restoreFaceImage(QString, QString, bool, bool, float) override { co_return QString(); }
  QCoro::Task<QString> releaseFaceRestoration() override { co_return QString(); }
  // Reports 0.4 once and then waits on the hold, which leaves the page part-way through for as
  // long as the scene lives. All runs share one hold, so a single complete() releases them
  // together.
  QCoro::Task<> superResolveImageWithProgress(QString, QString, uint32_t, SuperResolutionProgress onProgress) override {
    onProgress(bridge::ClusterProgress{.stage = "super_resolution", .progress = 0.4, .message = "正在超分"});
    auto waiting = SharedCompletion::wait(_hold);
    co_await waiting;
  }
  QCoro::Task<QString> takeSuperResolveImageResult() override { co_return QStringLiteral("Super resolution completed"); }
  QCoro::Task<QString> releaseSuperResolution() override { co_return QString(); }

 private:
  bool _filesMissing;
  std::shared_ptr<SharedCompletion> _hold = std::make_shared<SharedCompletion>();
};

// The scene owns what the page uses; the page goes first.
class SuperResolutionScene final : public QWidget {
 public:
  explicit SuperResolutionScene(bool filesMissing) : _engine(filesMissing) {
    setObjectName(QStringLiteral("superResolutionScene"));
    // A QWidget subclass paints a style sheet background only with this attribute. The object name
    // in the selector keeps the colour off the child widgets.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#superResolutionScene { background: #1e1e1e; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    page = new SuperResolutionPage(SuperResolutionPageDeps{
        .engine = _engine,
        .downloads = _downloads,
        .telemetry = _telemetry,
        .clock = systemAppClock(),
        .view = {},
        .pickers = FilePickers{.pickFolder = [this]() -> QCoro::Task<std::optional<QString>> {
          std::optional<QString> chosen = folder.path();
          co_return chosen;
        }},
        .openFolder = {},
        .isTopmost = {},
        .endWork = nullptr,
    });
    layout->addWidget(page);
    // Waits for the page's start to end, so the import box or the first-use prompt is settled when
    // the constructor returns.
    galleryRunToEnd(page->started());
  }
  // The engine, downloads and telemetry are members and go before QWidget deletes its children, so
  // the page has to be deleted by hand.
  ~SuperResolutionScene() override { delete page; }

  // Both the source of the dropped photos and the folder the picker answers with.
  QTemporaryDir folder;
  SuperResolutionPage* page = nullptr;

 private:
  GalleryEnlargeEngine _engine;
  QtModelHttpClient _http;
  // Built on _http, so it must stay declared after it.
  ModelDownloadService _downloads{_http};
  QuietTelemetry _telemetry;
};

}  // namespace

std::unique_ptr<QWidget> superResolutionEmptyScene() { return std::make_unique<SuperResolutionScene>(false); }

std::unique_ptr<QWidget> superResolutionPromptScene() { return std::make_unique<SuperResolutionScene>(true); }

std::unique_ptr<QWidget> superResolutionRunScene(const std::function<QImage(QSize)>& photo) {
  auto scene = std::make_unique<SuperResolutionScene>(false);
  // Eleven photos 400 high, from 600 to 1000 wide in steps of 40. They are only saved here;
  // superResolutionRunning drops them and waits for exactly this count, so the two numbers must
  // change together.
  for (int index = 0; index < 11; ++index) {
    photo(QSize(600 + index * 40, 400)).save(scene->folder.filePath(QStringLiteral("photo_%1.png").arg(index)));
  }
  return scene;
}

QWidget* superResolutionRunning(QWidget& shown) {
  // The cast is unchecked: the widget must come from superResolutionRunScene.
  auto& scene = static_cast<SuperResolutionScene&>(shown);
  SuperResolutionPage* page = scene.page;
  auto* target = page->findChild<DesktopImageDropTarget*>();
  QMimeData mime;
  // One URL, the folder itself; the page finds the photos in it.
  mime.setUrls({QUrl::fromLocalFile(scene.folder.path())});
  const QPoint centre = target->rect().center();
  QDragEnterEvent enter(centre, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  // The enter event goes before the drop, as in a real drag. sendEvent returns after delivery, so
  // the events and their mime data can live on the stack.
  QCoreApplication::sendEvent(target, &enter);
  QDropEvent drop(QPointF(centre), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &drop);
  // At most 200 rounds of up to 10 ms each, about two seconds, and then it returns whether or not
  // the condition holds.
  const auto settleUntil = [](const std::function<bool()>& done) {
    for (int round = 0; round < 200 && !done(); ++round) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  };
  settleUntil([&] { return page->photos().size() == 11; });
  const auto click = [&](QWidget* widget) {
    // The click goes to the native window, so the widget's centre is mapped to the scene's
    // coordinates and the scene must be a top-level window that has been shown.
    QTest::mouseClick(shown.windowHandle(), Qt::LeftButton, {}, widget->mapTo(&shown, widget->rect().center()));
    QCoreApplication::processEvents();
  };
  click(page->scaleButton(4));
  click(page->destinationButton());
  // The folder comes back through a coroutine, and the run needs it before the start button is
  // clicked.
  settleUntil([&] { return page->destination().has_value(); });
  click(page->startButton());
  // The engine's one report of 0.4 moves the bar off zero, and the hold then keeps the run there.
  settleUntil([&] { return page->progressBar()->value() > 0; });
  // The thumbnails' fades jump to their end, as the gallery's own do.
  for (QAbstractAnimation* animation : page->findChildren<QAbstractAnimation*>()) {
    // An endless animation has a total duration of -1, which setCurrentTime takes as 0, so it
    // returns to its start.
    animation->setCurrentTime(animation->totalDuration());
  }
  // Delivers what the final animation steps have posted before the scene is handed back.
  QCoreApplication::sendPostedEvents();
  return &shown;
}
