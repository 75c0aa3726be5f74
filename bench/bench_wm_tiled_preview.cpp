// The watermark tool's preview of a 24-MP photo (6000 × 4000) with a tiled text watermark at its 400-copy
// limit, in a 1000 × 700 view at the fit, panned a little each frame, beside QPainter drawing one image of the
// photo's size into a viewport of the same size in the same run. Limit: the preview's 99th percentile frame at
// most 2× the peer's.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImageReader>
#include <QPainter>

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "page/component/common/zoomable_viewport.h"
#include "page/component/watermark/tiled_pattern_raster.h"
#include "page/component/watermark/tiled_watermark_lattice.h"
#include "photo_tools/controller/watermark_tool_controller.h"
#include "photo_tools/page/watermark_tool_preview.h"
#include "support/bench_app_sandbox.h"
#include "support/bench_rounds.h"
#include "support/bench_silent_telemetry.h"
#include "support/bench_temp_dir.h"
#include "support/bench_verdicts.h"

namespace {

constexpr QSize kPhoto(6000, 4000);
constexpr QSize kView(1000, 700);
constexpr int kFrames = 300;

// A new QImage has undefined contents, so the gradient must cover the whole picture before the
// ellipse is drawn. The ellipse is 1800 × 2400 pixels, centred in the photo.
QImage samplePhoto() {
  QImage photo(kPhoto, QImage::Format_RGB32);
  QPainter painter(&photo);
  QLinearGradient sky(0, 0, kPhoto.width(), kPhoto.height());
  sky.setColorAt(0, QColor(0x30, 0x60, 0x90));
  sky.setColorAt(1, QColor(0xC0, 0x90, 0x60));
  painter.fillRect(photo.rect(), sky);
  painter.setBrush(QColor(0xF0, 0xD0, 0xB0));
  painter.drawEllipse(QPointF(3000, 2000), 900, 1200);
  return photo;
}

// Runs the event loop while waiting, because work that reports back to this thread could not
// finish otherwise. It gives up after 60 seconds, and the last call of `done` decides the result,
// so the condition must bear being asked repeatedly.
bool waitFor(const std::function<bool()>& done) {
  QElapsedTimer waited;
  waited.start();
  while (!done() && waited.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

double elapsedMs(const std::function<void()>& work) {
  QElapsedTimer timer;
  timer.start();
  work();
  return double(timer.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Declared before the controller and the preview, so the folder is removed only after both are
  // gone.
  const bench::TempDir root("bench_wm_tiled_preview");
  const QString rootPath = QString::fromStdString(root.root().string());
  const QImage photo = samplePhoto();
  const QString photoPath = QDir(rootPath).filePath(QStringLiteral("IMG_0001.jpg"));
  // The controller is given a path, so the photo has to exist as a file; the peer draws the image
  // from memory.
  if (!photo.save(photoPath, "JPG", 90)) throw std::runtime_error("cannot write the photo");

  bench::PrintingViewUtil viewUtil;
  bench::SilentTelemetry telemetry;
  PtToolEnv env;
  // The environment holds plain pointers to these two locals, which are declared ahead of the
  // controller so that they outlive it.
  env.viewUtil = &viewUtil;
  env.telemetry = &telemetry;
  env.clock = systemAppClock();
  WatermarkToolDeps deps;
  deps.exportImage = [](QString, QString, QString) -> QCoro::Task<> { co_return; };
  deps.imageDimensions = [](QString path) -> QCoro::Task<bridge::ImageDimensions> {
    // For a JPEG the reader takes the size from the header, without decoding 24 million pixels.
    const QSize size = QImageReader(path).size();
    co_return bridge::ImageDimensions{uint32_t(size.width()), uint32_t(size.height())};
  };
  deps.systemTempFolder = rootPath;
  WatermarkToolController controller(env, std::move(deps));
  controller.onInit();
  controller.addPhotos({photoPath});
  controller.setWmText(QStringLiteral("样片"));
  controller.setTextScalePercent(10);  // small marks: the lattice is held at its 400 copies
  controller.setWmLayout(1);
  controller.setOpacity(60);

  WatermarkToolPreview preview(controller, env.clock);
  preview.resize(kView.width(), kView.height() + 47);
  preview.show();
  // Without this wait the first frames could be timed before the photo or the lattice is there to
  // draw. The raster pointer is tested before it is used.
  if (!waitFor([&] {
        TiledPatternRaster* raster = preview.watermark().raster();
        return preview.photoCurrent() && preview.viewport()->isVisible() && raster && !raster->busy() &&
               !raster->image().isNull();
      }))
    throw std::runtime_error("the preview did not get its photo and lattice");
  ZoomableViewport peer;
  peer.setContentSize(kPhoto);
  peer.setContentPainter([&](QPainter& painter, QSizeF size) {
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(), size), photo);
  });
  // Matches the preview's inner viewport, not the whole preview widget, so both sides repaint the
  // same area.
  peer.resize(preview.viewport()->size());
  peer.show();
  peer.fitToViewport();
  QApplication::processEvents();

  std::vector<double> previewMs;
  std::vector<double> peerMs;
  for (int frame = 0; frame < kFrames; ++frame) {
    // A step of at most 6 in each direction, the same for both sides: frame 0 moves by (6, 0). The
    // two rates differ, so the path doesn't simply repeat one circle.
    const QPointF pan(6 * std::cos(frame * 0.1), 6 * std::sin(frame * 0.13));
    previewMs.push_back(elapsedMs([&] {
      preview.viewport()->applyPanDelta(pan);
      // repaint() paints before it returns, so the drawing falls inside the timer; update() would
      // only queue it.
      preview.viewport()->repaint();
    }));
    peerMs.push_back(elapsedMs([&] {
      peer.applyPanDelta(pan);
      peer.repaint();
    }));
  }
  const bench::Spread drawn = bench::spread_of(previewMs);
  const bench::Spread image = bench::spread_of(peerMs);
  // Each side's percentile comes from its own 300 frames, so the two slow frames compared need not
  // be the same frame.
  const double ratio = drawn.p99 / image.p99;
  const double extent = tiled_watermark::halfExtent(QSizeF(kPhoto), 0);
  std::printf("scale %.3f, lattice raster %dx%d (half extent %.0f)\n", preview.viewport()->state().scale(),
              preview.watermark().raster()->image().width(), preview.watermark().raster()->image().height(), extent);
  std::printf("tiled preview frame median %.2f ms p99 %.2f ms; one image median %.2f ms p99 %.2f ms\n", drawn.median,
              drawn.p99, image.median, image.p99);
  bench::Verdicts verdicts;
  verdicts.at_most("p99 preview / p99 image", ratio, 2.0, "x");
  controller.onClose();
  return verdicts.finish();
}
