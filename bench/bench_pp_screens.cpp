// The client selection screens' frames, each beside QPainter drawing one image of the same size in the same
// window and run (limit: p99 at most 2× the peer's p99):
// - the pick gallery's viewer zooming and panning a 2000-wide photo under a tiled text watermark;
// - the slide show's transitions, every effect at every tenth of the way;
// and the making of a tiled raster for a full-screen area beside QPainter drawing one full-screen image (the
// ratio is reported). Frames are painted synchronously (QWidget::repaint) on Qt's offscreen platform and timed on
// the monotonic clock; the load average is printed beside the figures.
#include <QApplication>
#include <QFuture>
#include <QElapsedTimer>
#include <QPainter>
#include <QWheelEvent>
#include <QTemporaryDir>
#include <QVariantAnimation>
#include <QWindow>

#include <stdlib.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <map>
#include <vector>

#include "page/component/common/decoded_image_cache.h"
#include "page/component/watermark/pp_watermark_layer.h"
#include "page/component/watermark/tiled_pattern_raster.h"
#include "pick_photo/page/gallery/pp_gallery_viewer.h"
#include "pick_photo/page/slide_show/pick_slide_play_page.h"
#include "pick_photo/page/slide_show/pp_slide_show_state.h"
#include "support/bench_rounds.h"
#include "support/bench_timing.h"
#include "support/bench_verdicts.h"
#include "utils/app_clock.h"

namespace {

// The gallery run paints this many frames, which is four rounds of its 150-frame cycle. The slide
// show run splits them into 60 transitions of ten frames.
constexpr int kFrames = 600;
constexpr QSize kWindow(1600, 1000);

// The height is two thirds of the width in integer arithmetic, so 2000 gives 2000 x 1333 and 1500
// gives 1500 x 1000. A new QImage holds uninitialised pixels, so the gradient has to cover the
// whole rectangle before the ellipse goes on top.
QImage photoOfWidth(int width) {
  QImage image(width, width * 2 / 3, QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient sky(0, 0, 0, image.height());
  sky.setColorAt(0, QColor(0x4A, 0x7B, 0xB7));
  sky.setColorAt(1, QColor(0xE8, 0xC8, 0x9A));
  painter.fillRect(image.rect(), sky);
  painter.setBrush(QColor(0xF2, 0xD0, 0xB0));
  painter.drawEllipse(QPointF(width * 0.4, width * 0.3), width * 0.08, width * 0.1);
  return image;
}

// The peer: one image drawn to fill the widget.
class PlainImage final : public QWidget {
 public:
  explicit PlainImage(QImage image) : _image(std::move(image)) {}
  // The gallery run sets this before each peer frame to follow the viewer's zoom. The slide show
  // run leaves it as the identity.
  QTransform transform;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setTransform(transform);
    // The target is the widget's rectangle before the transform, and the aspect ratio is not kept:
    // a 2000 x 1333 photo in a 1600 x 1000 widget is resampled even at scale 1.
    painter.drawImage(QRectF(rect()), _image);
  }

 private:
  QImage _image;
};

// Time that moves only when the benchmark says so: each slide transition starts on demand.
class SteppedClock final : public AppClock {
 public:
  // Wall time stays real; only the monotonic time below is stepped.
  QDateTime now() const override { return QDateTime::currentDateTime(); }
  qint64 monotonicMs() const override { return _ms; }
  // The callback is queued under its absolute due time and runs from advanceBy, on the caller's
  // stack. The returned timer holds no link to the queued entry.
  std::unique_ptr<AppTimer> singleShot(qint64 delayMs, std::function<void()> callback) override {
    _due.emplace_back(_ms + delayMs, std::move(callback));
    return std::make_unique<AppTimer>();
  }
  void advanceBy(qint64 ms) {
    _ms += ms;
    std::vector<std::pair<qint64, std::function<void()>>> due;
    // The queue is emptied before any callback runs, because a callback may call singleShot, and
    // growing the vector during the loop would invalidate its iterators. An entry added that way
    // waits for the next advanceBy. For example, a callback due at 100 that asks for another 100
    // ms while the time is 100 is queued for 200.
    std::swap(due, _due);
    for (auto& [at, callback] : due) {
      // An entry due exactly now runs, so advancing by precisely its delay is enough. Entries run
      // in the order they were queued, not by due time.
      if (at <= _ms) {
        callback();
      } else {
        _due.emplace_back(at, std::move(callback));
      }
    }
  }

 private:
  qint64 _ms = 0;
  std::vector<std::pair<qint64, std::function<void()>>> _due;
};

// One window holding the measured widget and its peer side by side, shown and exposed.
class SideBySide final : public QWidget {
 public:
  // Takes ownership of both widgets through setParent, so they must be heap-allocated and are
  // deleted with the window. They are added before show(), because a child added to a window
  // already shown stays hidden until it is shown itself.
  SideBySide(QWidget* ours, QWidget* peer) {
    resize(kWindow.width() * 2, kWindow.height());
    ours->setParent(this);
    peer->setParent(this);
    ours->setGeometry(0, 0, kWindow.width(), kWindow.height());
    peer->setGeometry(kWindow.width(), 0, kWindow.width(), kWindow.height());
    show();
    QElapsedTimer waited;
    waited.start();
    // Exposure arrives through the event loop, so events are pumped for up to five seconds.
    // Painting may be skipped for an unexposed window, and a skipped repaint would be recorded as
    // an almost free frame.
    while ((windowHandle() == nullptr || !windowHandle()->isExposed()) && waited.elapsed() < 5000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (windowHandle() == nullptr || !windowHandle()->isExposed()) throw std::runtime_error("the window was not exposed");
  }
};

double repaintMs(QWidget& widget) {
  const auto start = bench::Clock::now();
  // update() would only queue a paint event, and the figure would then be the cost of queueing.
  widget.repaint();
  return bench::ms_since(start);
}

void printLoad() {
  double load[3] = {0, 0, 0};
  if (getloadavg(load, 3) == 3) std::printf("load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
}

// Only the ratio of the p99 values is judged; the medians and maxima are printed for reading. With
// 6 ms against the peer's 4 ms the ratio is 1.5.
void report(bench::Verdicts& verdicts, const char* name, const bench::Spread& ours, const bench::Spread& peer) {
  std::printf("%-34s p99 %.2f ms (median %.2f, max %.2f)  peer p99 %.2f ms\n", name, ours.p99, ours.median, ours.max,
              peer.p99);
  verdicts.at_most(std::string(name) + ", p99 / one image's p99", ours.p99 / peer.p99, 2.0, "x");
}

void benchGalleryZoom(bench::Verdicts& verdicts, const QImage& photo) {
  auto clock = systemAppClock();
  PpWatermarkPainter watermark(clock);
  PpWatermarkLayerParams params;
  params.config = PpWatermarkVisualConfig{1, 0, 1, 4, 30, QStringLiteral("样片 仅供选片"), 0xFFFFFFFF, {}};
  params.textShadow = true;
  params.edgePadding = 8;
  watermark.setParams(params);
  auto* viewerWidget = new PpGalleryViewer;
  PpGalleryViewer& viewer = *viewerWidget;
  viewer.setPhoto(photo, QSizeF(photo.size()));
  // The overlay holds the watermark painter by reference. The painter is declared before the
  // window, so the window and the viewer in it are destroyed first.
  viewer.setOverlay([&](QPainter& painter, const QRectF& area) { watermark.paint(painter, area, 1); });
  auto* peerWidget = new PlainImage(photo);
  PlainImage& peer = *peerWidget;
  SideBySide window(viewerWidget, peerWidget);
  // The raster is made once, before the frames.
  QElapsedTimer waited;
  waited.start();
  // Both steps are needed: painting the viewer asks for the raster, and processing events lets the
  // finished one arrive.
  while ((watermark.raster() == nullptr || watermark.raster()->image().isNull()) && waited.elapsed() < 10000) {
    viewer.repaint();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  std::vector<double> ours;
  std::vector<double> theirs;
  for (int frame = 0; frame < kFrames; ++frame) {
    // In by wheel notches to 4×, then panned, then out again; the peer draws under the same scale.
    const int phase = frame % 150;
    // The pointer's x steps from 800 to 920 by 20 and starts over every seven frames, so
    // successive wheel events do not share one zoom centre.
    const QPointF at(800 + (frame % 7) * 20, 500);
    QWheelEvent wheel(at, at, QPoint(), QPoint(0, phase < 50 ? 40 : (phase < 100 ? 0 : -40)), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // sendEvent delivers at once, so the viewer's transform is already up to date when it is read
    // below. Frame 310 has phase 10 and zooms in; frame 430 has phase 130 and zooms out.
    if (phase < 50 || phase >= 100) QCoreApplication::sendEvent(&viewer, &wheel);
    if (phase >= 50 && phase < 100) {
      // Each panning frame is a whole drag of 6 right and 3 down, released before the paint, so no
      // button stays held into the next frame. As Qt expects of a move, its button is NoButton and
      // the held one is in the buttons argument.
      QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
      QMouseEvent move(QEvent::MouseMove, at + QPointF(6, 3), at + QPointF(6, 3), Qt::NoButton, Qt::LeftButton,
                       Qt::NoModifier);
      QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
      QCoreApplication::sendEvent(&viewer, &press);
      QCoreApplication::sendEvent(&viewer, &move);
      QCoreApplication::sendEvent(&viewer, &release);
    }
    const PpZoomTransform& zoom = viewer.zoom().transform();
    // A point maps to scale times itself plus the offset. With scale 2 and offset (-800, -500),
    // the window's centre (800, 500) stays where it is.
    peer.transform = QTransform(zoom.scale, 0, 0, zoom.scale, zoom.offset.x(), zoom.offset.y());
    // The two are painted in turn within one frame, so a change in the machine's load falls on
    // both lists alike.
    ours.push_back(repaintMs(viewer));
    theirs.push_back(repaintMs(peer));
  }
  report(verdicts, "gallery zoom and pan", bench::spread_of(ours), bench::spread_of(theirs));
}

void benchSlideTransitions(bench::Verdicts& verdicts, const QImage& photo) {
  QTemporaryDir folder;
  std::vector<LocalPhoto> photos;
  for (int index = 0; index < 2; ++index) {
    LocalPhoto shown;
    shown.imageId = index + 1;
    shown.path = folder.filePath(QStringLiteral("slide_%1.jpg").arg(index));
    // The page is given photos by path, so the generated image has to exist as files, which go
    // when the folder leaves scope.
    if (!photo.save(shown.path, "JPEG", 90)) throw std::runtime_error("cannot write a slide photo");
    photos.push_back(shown);
  }
  DecodedImageCache images;
  // Shared with the page, so advancing it here fires the timers the page has set.
  auto clock = std::make_shared<SteppedClock>();
  PpSlideShowSeams seams;
  seams.photos = [&] { return photos; };
  auto* page = new PickSlidePlayPage(seams, images, clock);
  auto* peerWidget = new PlainImage(photo);
  SideBySide window(page, peerWidget);
  QElapsedTimer waited;
  waited.start();
  // Both photos must be decoded at the page's own decode width before timing starts, or the first
  // transitions would be measured without their pictures.
  while (waited.elapsed() < 10000 && !(images.image(photos[0].path, QSize(PickSlidePlayPage::kDecodeWidth, 0)) &&
                                       images.image(photos[1].path, QSize(PickSlidePlayPage::kDecodeWidth, 0))))
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  // The search is by type alone, so a second QVariantAnimation beneath the page could be picked up
  // instead of the transition's.
  auto* pages = page->findChild<QVariantAnimation*>();
  if (pages == nullptr) throw std::runtime_error("the slide show has no page animation");
  std::vector<double> ours;
  std::vector<double> theirs;
  std::map<QString, std::vector<double>> byEffect;
  for (int transition = 0; transition < kFrames / 10; ++transition) {
    // This has to come before the effect is read, since firing the page's timer is what moves the
    // show on to the next transition.
    clock->advanceBy(PpSlideShowState::kAdvanceMs);
    std::vector<double>& effectFrames = byEffect[page->state().effect()];
    for (int tenth = 0; tenth < 10; ++tenth) {
      // The animation is placed by hand at 0 to 90 percent, so no real time is waited out.
      // Multiplying before dividing matters: tenth / 10 in integers would be 0 throughout.
      pages->setCurrentTime(tenth * PickSlidePlayPage::kTransitionMs / 10);
      ours.push_back(repaintMs(*page));
      effectFrames.push_back(ours.back());
      theirs.push_back(repaintMs(*peerWidget));
    }
    // Reaching the end time finishes the transition, so the next advance starts from a settled
    // page.
    pages->setCurrentTime(PickSlidePlayPage::kTransitionMs);
  }
  // Which effect costs the most, to see where the time goes.
  for (const auto& [effect, frames] : byEffect) {
    const bench::Spread spread = bench::spread_of(frames);
    std::printf("  %-32s p99 %.2f ms (median %.2f)\n", qPrintable(effect), spread.p99, spread.median);
  }
  report(verdicts, "slide show transitions", bench::spread_of(ours), bench::spread_of(theirs));
}

void benchTiledRaster(const QImage& fullScreen) {
  // The layer's own raster job, run where it is asked for so that it can be timed.
  std::vector<double> rasterMs;
  // Stands in for the painter's job runner. It runs the job inside the paint call and returns a
  // finished future, so the recorded time has no thread hand-over in it, and the entry is in
  // rasterMs by the time paint returns.
  auto runTimed = [&](std::function<QImage()> job) {
    const auto start = bench::Clock::now();
    QImage image = job();
    rasterMs.push_back(bench::ms_since(start));
    return QtFuture::makeReadyFuture(std::move(image));
  };
  auto clock = systemAppClock();
  PpWatermarkLayerParams params;
  params.config = PpWatermarkVisualConfig{1, 0, 1, 4, 30, QStringLiteral("样片 仅供选片"), 0xFFFFFFFF, {}};
  params.textShadow = true;
  std::vector<double> peerMs;
  for (int round = 0; round < 10; ++round) {
    // A fresh pattern each round: its first paint makes the raster.
    PpWatermarkPainter watermark(clock, runTimed);
    watermark.setParams(params);
    QImage screen(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&screen);
    // Called to trigger the raster job; the drawing done here is in neither list.
    watermark.paint(painter, QRectF(screen.rect()), 1);
    const auto start = bench::Clock::now();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The 1920 x 1280 image is squeezed into 1920 x 1080, so the peer pays for smooth scaling as
    // well as copying.
    painter.drawImage(QRectF(screen.rect()), fullScreen);
    peerMs.push_back(bench::ms_since(start));
  }
  // Each round must add exactly one raster time. A paint that started no job, or several, would
  // leave the two medians drawn from different numbers of rounds.
  if (rasterMs.size() != peerMs.size()) throw std::runtime_error("not every round made a raster");
  const double ours = bench::median(rasterMs);
  const double peer = bench::median(peerMs);
  std::printf("%-34s median %.2f ms  peer (one full-screen image) median %.2f ms  ratio %.2f\n",
              "tiled raster, 1920 x 1080", ours, peer, ours / peer);
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before QApplication is constructed, as that is when the platform plugin is chosen. A
  // value set by the caller is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  bench::Verdicts verdicts;
  try {
    // Printed again after the runs, so a machine that became busy meanwhile shows in the output.
    printLoad();
    const QImage photo = photoOfWidth(2000);
    benchGalleryZoom(verdicts, photo);
    benchSlideTransitions(verdicts, photoOfWidth(1500));
    benchTiledRaster(photoOfWidth(1920));
    printLoad();
  } catch (const std::exception& error) {
    // An exception skips the benchmarks that had not yet run; verdicts recorded before it stay and
    // are still part of the result.
    std::fprintf(stderr, "bench_pp_screens: %s\n", error.what());
    verdicts.not_measured("the screens' p99 frames / one image's", error.what());
  }
  return verdicts.finish();
}
