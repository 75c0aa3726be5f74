/*
 * Opens the photo tools' dialogs over real controllers whose outside work is replaced: pickers
 * answer with a fixed folder, and the export, compression and PDF functions finish at once without
 * output. A host widget draws sample photos into a temporary folder and keeps the environment,
 * while a subclass for each tool adds the controller. A scene function puts the controller into
 * the wanted state and then lays the dialog over it. Further functions take the shown scene and
 * move it on with events, waiting a limited time for decoding, rasterising or animation.
 */
#include "pt_tools_gallery_scenes.h"

#include <QElapsedTimer>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "gallery_quiet_telemetry.h"
#include "gallery_run_to_end.h"
#include "photo_tools/page/batch_compress_dialog.h"
#include "photo_tools/page/exif_viewer_dialog.h"
#include "photo_tools/page/image_to_pdf_dialog.h"
#include "photo_tools/page/pt_image_preview.h"
#include "photo_tools/page/raw_embedded_jpg_dialog.h"
#include "photo_tools/page/tools_pane.h"
#include "photo_tools/page/watermark_tool_dialog.h"
#include "photo_tools/page/watermark_tool_preview.h"
#include "page/component/watermark/tiled_pattern_raster.h"
#include "page/component/common/app_style.h"
#include "page/component/common/zoomable_viewport.h"
#include "service/tracking/app_telemetry.h"
#include "utils/view_util.h"

namespace {

// Drops messages and loading requests, so neither puts anything over the pictured dialog.
class QuietViewUtil final : public ViewUtil {
 public:
  void showInfoBar(const InfoBarOptions&) override {}
  void releaseAllLoading() override {}
};

// Owns what the dialog shows: sample photos, the doubles and the controller, and shows the dialog filling it.
class ToolHost : public QWidget {
 public:
  // Fills env before a subclass builds its controller from it, since the base class is constructed
  // first. env and its copies point at this host's members and may be used only while the host
  // lives.
  ToolHost() {
    env.viewUtil = &viewUtil;
    env.telemetry = &telemetry;
    env.clock = systemAppClock();
    env.openFolder = [](QString) -> QCoro::Task<> { co_return; };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setStyleSheet(appStyleSheet() + QStringLiteral("QWidget#ptGalleryHost { background: #101012; }"));
    setObjectName(QStringLiteral("ptGalleryHost"));
  }

  // Names depend on the index alone, so a second call writes the same files again: a count of 4
  // gives IMG_1000.jpg to IMG_1003.jpg.
  QStringList samplePhotos(int count) {
    QStringList paths;
    for (int i = 0; i < count; ++i) {
      QImage image(320, 240, QImage::Format_RGB888);
      // Steps of 57 degrees give neighbouring photos clearly different hues and wrap at 360: photo
      // 7 gets 399 - 360 = 39.
      image.fill(QColor::fromHsv(i * 57 % 360, 120, 200));
      QPainter painter(&image);
      painter.setBrush(QColor(250, 230, 210));
      painter.drawEllipse(QPoint(160, 120), 60 + i * 6, 70);
      // The painter has to let go of the image before it is saved.
      painter.end();
      const QString path = folder.filePath(QStringLiteral("IMG_%1.jpg").arg(1000 + i));
      image.save(path, "JPEG");
      paths.append(path);
    }
    return paths;
  }

  QTemporaryDir folder;
  QuietViewUtil viewUtil;
  QuietTelemetry telemetry;
  PtToolEnv env;
};

// Takes the environment by value, so the picker is set in the copy the controller receives and the
// host's own env stays as it was.
PtToolEnv choosingDeliveryFolder(PtToolEnv env) {
  env.pickers.pickFolder = []() -> QCoro::Task<std::optional<QString>> {
    std::optional<QString> folder = QStringLiteral("/home/photographer/Pictures/交付");
    co_return folder;
  };
  return env;
}

class CompressHost final : public ToolHost {
 public:
  // The compression function returns an empty result, so a started run would produce no files.
  CompressHost()
      : controller(choosingDeliveryFolder(env), [](QString, QString, uint32_t, uint32_t, uint8_t, uint64_t)
                            -> QCoro::Task<bridge::BatchCompressResult> { co_return bridge::BatchCompressResult{}; }) {}
  BatchCompressToolController controller;
};

class PdfHost final : public ToolHost {
 public:
  PdfHost()
      : controller(env, [](QStringList, QString, bridge::ImageToPdfParams, PtPdfProgress) -> QCoro::Task<> { co_return; }) {}
  ImageToPdfToolController controller;
};

class RawHost final : public ToolHost {
 public:
  RawHost() : controller(env, [](QString) -> QCoro::Task<QByteArray> { co_return QByteArray(); }) {}
  RawEmbeddedJpgToolController controller;
};

// The coroutine lambdas take their strings by value and capture nothing: parameters live in the
// coroutine's frame, whereas captures would live in the lambda object and need it to outlast the
// call.
WatermarkToolDeps wmToolGalleryDeps(const QString& tempFolder) {
  WatermarkToolDeps deps;
  deps.exportImage = [](QString, QString, QString) -> QCoro::Task<> { co_return; };
  deps.imageDimensions = [](QString path) -> QCoro::Task<bridge::ImageDimensions> {
    // Asks the reader for the size alone, without decoding the photo into an image.
    const QSize size = QImageReader(path).size();
    co_return bridge::ImageDimensions{uint32_t(size.width()), uint32_t(size.height())};
  };
  // The host's own temporary folder, which is removed together with the host.
  deps.systemTempFolder = tempFolder;
  return deps;
}


class WmToolHost final : public ToolHost {
 public:
  // onInit is paired with onClose in the destructor's body, where the controller and the folder
  // still exist.
  WmToolHost() : controller(choosingDeliveryFolder(env), wmToolGalleryDeps(folder.path())) { controller.onInit(); }
  ~WmToolHost() override { controller.onClose(); }
  WatermarkToolController controller;
};

}  // namespace

// `layout` has an effect only with photos; without them the controller keeps its initial settings.
std::unique_ptr<QWidget> ptWatermarkScene(int layout, bool withPhotos) {
  auto host = std::make_unique<WmToolHost>();
  if (withPhotos) {
    host->controller.addPhotos(host->samplePhotos(4));
    host->controller.setWmText(QStringLiteral("样片 仅供预览"));
    host->controller.setOpacity(60);
    host->controller.setAngleDeg(-20);
    host->controller.setWmLayout(layout);
    // Cells count from 0, so 8 is the last of the nine; it is set whichever layout is chosen.
    host->controller.setGridIndex(8);
    galleryRunToEnd(host->controller.pickOutputDirectory());
  }
  host->layout()->addWidget(new WatermarkToolDialog(host->controller, host->env, host.get()));
  return host;
}

QWidget* ptWatermarkPreviewReady(QWidget& shown) {
  auto* preview = shown.findChild<WatermarkToolPreview*>();
  QElapsedTimer waited;
  waited.start();
  // The photo decodes and the tiled lattice rasterises on workers.
  const auto ready = [preview] {
    TiledPatternRaster* raster = preview->watermark().raster();
    // Without a raster there is no lattice to wait for and the photo alone decides. With one, an
    // idle raster is not enough: it may not have started, so its image must exist too. After five
    // seconds the wait ends either way.
    return preview->photoCurrent() && (!raster || (!raster->busy() && !raster->image().isNull()));
  };
  while (!ready() && waited.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  preview->update();
  QCoreApplication::processEvents();
  return &shown;
}

std::unique_ptr<QWidget> ptToolsPaneScene() {
  auto host = std::make_unique<ToolHost>();
  // The callback for opening a tool does nothing, so a click on a card opens no dialog.
  host->layout()->addWidget(new ToolsPane(host->telemetry, [](const QString&, QWidget*) {}, host.get()));
  return host;
}

QWidget* ptToolsPaneCardHovered(QWidget& shown) {
  auto* pane = shown.findChild<ToolsPane*>();
  PtToolEntryCard* card = pane->cards().at(2);
  // The same point in the card's, the window's and the screen's coordinates. Sending the event
  // directly leaves the real pointer where it is.
  QEnterEvent enter(QPointF(20, 20), card->mapTo(&shown, QPointF(20, 20)), card->mapToGlobal(QPointF(20, 20)));
  QCoreApplication::sendEvent(card, &enter);
  // The hover look is animated, so events are processed until it reaches 1.0 or two seconds have
  // passed.
  QElapsedTimer waited;
  waited.start();
  while (card->hoverProgress() < 1.0 && waited.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return &shown;
}

std::unique_ptr<QWidget> ptRawEmbeddedJpgScene(bool withFolders) {
  auto host = std::make_unique<RawHost>();
  if (withFolders) host->controller.setRawSourceDir(QStringLiteral("/home/photographer/Pictures/2026-03-07 婚礼 RAW"));
  host->layout()->addWidget(new RawEmbeddedJpgDialog(host->controller, host.get()));
  return host;
}

std::unique_ptr<QWidget> ptExifViewerScene(bool withPhoto) {
  auto host = std::make_unique<ToolHost>();
  auto* dialog = new ExifViewerDialog(host->viewUtil, host->env.pickers, ptExifReadingOnWorker(), host.get());
  host->layout()->addWidget(dialog);
  if (withPhoto) {
    // The tags of a photo written by the test fixture's script (Pillow).
    const QString path = host->folder.filePath(QStringLiteral("DSC_0412.jpg"));
    // Blocks until the script exits, so the reading below starts after the photo was written. The
    // script's path is a string literal set by the build, as QStringLiteral requires.
    QProcess::execute(QStringLiteral("/usr/bin/python3"), {QStringLiteral(PT_EXIF_FIXTURE_SCRIPT), path});
    galleryRunToEnd(dialog->load(path));
  }
  return host;
}

std::unique_ptr<QWidget> ptImageToPdfScene(bool withImages) {
  auto host = std::make_unique<PdfHost>();
  if (withImages) host->controller.addFiles(host->samplePhotos(8));
  // Set with or without images, so the empty dialog shows landscape as well.
  host->controller.setOrientation(1);
  host->layout()->addWidget(new ImageToPdfDialog(host->controller, host.get()));
  return host;
}

std::unique_ptr<QWidget> ptBatchCompressScene(int mode, bool withPhotos) {
  auto host = std::make_unique<CompressHost>();
  if (withPhotos) {
    host->controller.addFiles(host->samplePhotos(5));
    // Run to its end before the dialog is built, so the dialog opens with the folder already
    // chosen.
    galleryRunToEnd(host->controller.pickOutputDirectory());
  }
  host->controller.setCompressMode(mode);
  host->layout()->addWidget(new BatchCompressDialog(host->controller, host->env.clock, host.get()));
  return host;
}

QWidget* ptBatchCompressStartBusy(QWidget& shown) {
  // Changes the button alone; no run is started, so nothing in the controller ends the busy look.
  shown.findChild<BatchCompressDialog*>()->startButton()->setBusy(true);
  return &shown;
}

std::unique_ptr<QWidget> ptExifViewerReadingScene() {
  // Starts from the viewer with its tags loaded, so they stay visible behind the busy button.
  std::unique_ptr<QWidget> host = ptExifViewerScene(true);
  host->findChild<ExifViewerDialog*>()->repickButton()->setBusy(true);
  return host;
}

std::unique_ptr<QWidget> ptImagePreviewScene() {
  auto host = std::make_unique<ToolHost>();
  const QString photo = host->samplePhotos(1).front();
  host->layout()->addWidget(new PtImagePreview(photo, nullptr, host.get()));
  return host;
}

QWidget* ptImagePreviewZoomedIn(QWidget& shown) {
  auto* view = shown.findChild<ZoomableViewport*>();
  const QPointF middle = QRectF(view->rect()).center();
  // Turns the wheel notch by notch until the scale reaches 1.6 times the fit, which it may
  // overshoot: at 1.25 per notch it would stop after three, at about 1.95. The loop ends only
  // through the scale, so a notch must enlarge the view.
  while (view->state().scale() < 1.6 * view->state().fitScale()) {
    // A delta of 120 is one standard wheel notch, and the pointer is at the middle so the zoom
    // keeps to it.
    QWheelEvent notch(middle, view->mapToGlobal(middle), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view, &notch);
  }
  // Asks for far more than the room there is and relies on the viewport to stop at its margin.
  view->applyPanDelta({1000, 0});
  return &shown;
}
