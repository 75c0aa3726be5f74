// The client selection pane with 300 projects whose covers (three photos each, 900 files) are decoded lazily
// 660 pixels wide, beside the same project grid holding 300 plain cells, in one window and run (limit: at most
// 2× the peer for the first paint and for the p99 paint while scrolling). Frames are painted synchronously
// (QWidget::repaint) on Qt's offscreen platform; decodes finished between frames are delivered as they come,
// as they would be while the user scrolls. The peer's scroll area fills nothing, as the pane's grid does not
// (the pane's background shows between its cards): with its own opaque fill Qt paints none of its cells in a
// repaint of the window. Both views must have painted a cell per cell in view in the first frame, or the run
// fails rather than report figures of a view that painted nothing. The load average is printed beside them.
#include <qcoro/qcorotask.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWindow>

#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <stdexcept>
#include <vector>

#include "data/app_database.h"
#include "page/component/common/app_theme.h"
#include "page/component/common/lazy_project_list_grid.h"
#include "pick_photo/controller/pp_project_controller.h"
#include "pick_photo/data/pp_image_repository.h"
#include "pick_photo/data/pp_project_repository.h"
#include "pick_photo/page/pane/pp_project_card.h"
#include "pick_photo/page/pane/pp_project_pane.h"
#include "server/server.h"
#include "support/bench_rounds.h"
#include "support/bench_timing.h"
#include "support/bench_verdicts.h"
#include "utils/app_clock.h"
#include "utils/app_documents_path.h"
#include "utils/event_bus.h"

namespace {

constexpr int kProjects = 300;
constexpr int kCoversPerProject = 3;
constexpr int kScrollFrames = 400;
constexpr QSize kHalf(1400, 900);

void runToEnd(QCoro::Task<> task) {
  QEventLoop loop;
  bool done = false;
  std::exception_ptr failure;
  auto watch = [&]() -> QCoro::Task<> {
    try {
      co_await task;
    } catch (...) {
      failure = std::current_exception();
    }
    done = true;
    loop.quit();
  };
  auto watching = watch();
  if (!done) loop.exec();
  if (failure) std::rethrow_exception(failure);
}

QImage samplePhoto(int index) {
  QImage image(1200, 800, QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient sky(0, 0, 0, image.height());
  sky.setColorAt(0, QColor::fromHsv((index * 37) % 360, 120, 200));
  sky.setColorAt(1, QColor(0xE8, 0xC8, 0x9A));
  painter.fillRect(image.rect(), sky);
  painter.setBrush(QColor(0xF2, 0xD0, 0xB0));
  painter.drawEllipse(QPointF(400 + index % 300, 300), 90, 110);
  return image;
}

QCoro::Task<> seed(AppDatabase& database, QString root) {
  PpProjectRepository projects(database);
  PpImageRepository images(database);
  for (int p = 0; p < kProjects; ++p) {
    const QString folder = root + QStringLiteral("/project_%1").arg(p);
    QDir().mkpath(folder);
    const std::int64_t id = co_await projects.createProject(QStringLiteral("项目 %1").arg(p), folder, std::nullopt);
    for (int i = 0; i < kCoversPerProject; ++i) {
      PpImage image;
      image.projectId = id;
      image.name = QStringLiteral("%1.jpg").arg(i);
      image.path = folder + u'/' + image.name;
      image.createdAt = i + 1;
      if (!samplePhoto(p * kCoversPerProject + i).save(image.path, "JPEG", 85)) throw std::runtime_error("photo");
      co_await images.insertImage(image);
    }
    co_await projects.updateProjectStats(id);
  }
}

// The peer's cell: a plain filled card, counting its paints.
class PlainCell final : public QWidget {
 public:
  explicit PlainCell(int& paints) : _paints(paints) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    ++_paints;
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x2A, 0x2A, 0x2E));
  }

 private:
  int& _paints;
};

// Counts the paints of one class of widget anywhere in the application.
class PaintCounter final : public QObject {
 public:
  explicit PaintCounter(const char* className) : _className(className) {}
  int paints = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched->inherits(_className)) ++paints;
    return false;
  }

 private:
  const char* _className;
};

// The cells wholly or partly in a view of `height` whose rows are `rowHeight` apart, in `columns`.
int cellsInView(double height, double rowHeight, int columns) {
  return static_cast<int>(std::ceil(height / rowHeight)) * columns;
}

void waitExposed(QWidget& window) {
  QElapsedTimer waited;
  waited.start();
  while ((window.windowHandle() == nullptr || !window.windowHandle()->isExposed()) && waited.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  if (window.windowHandle() == nullptr || !window.windowHandle()->isExposed())
    throw std::runtime_error("the window was not exposed");
}

double repaintMs(QWidget& widget) {
  const auto start = bench::Clock::now();
  widget.repaint();
  return bench::ms_since(start);
}

// A repaint of one widget paints every update pending anywhere in its window. While one view's first frame is
// timed, the other's updates wait (its scroll bar, laid out at show, would otherwise be painted and counted
// as this view's); turned on again, they repaint the whole view.
double repaintAloneMs(QWidget& widget, QWidget& other) {
  other.setUpdatesEnabled(false);
  const double ms = repaintMs(widget);
  other.setUpdatesEnabled(true);
  return ms;
}

void report(bench::Verdicts& verdicts, const char* name, double ours, double peer) {
  std::printf("%-28s %.2f ms  peer %.2f ms\n", name, ours, peer);
  verdicts.at_most(std::string(name) + ", the pane / plain cells", ours / peer, 2.0, "x");
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setPalette(appPalette());  // the window's ground is the app's, which the cards stand on
  QTemporaryDir root;
  registerAppDocumentsRoot(root.path());
  const QString dbFolder = root.path() + QStringLiteral("/vexilo_ai/db");
  QDir().mkpath(dbFolder);
  AppDatabase database(AppDatabaseConfig::inFolder(dbFolder, QStringLiteral("1.0.0")));
  runToEnd(seed(database, root.path()));
  EventBus events;
  PpProjectController controller(
      PpProjectControllerDeps{.database = database, .events = events, .clock = systemAppClock(), .debugLog = {}});
  controller.onInit();
  runToEnd(controller.idle());

  int peerPaints = 0;
  QWidget window;
  window.resize(kHalf.width() * 2, kHalf.height());
  auto* pane = new PpProjectPane(
      PpProjectPaneDeps{.controller = &controller,
                        .database = &database,
                        .events = &events,
                        .clock = systemAppClock(),
                        .server = nullptr,
                        .view = nullptr,
                        .retouchPresets = {},
                        .pickFolder = {},
                        .isTopmost = {},
                        .debugLog = {},
                        .hooks = {}},
      &window);
  pane->setGeometry(0, 0, kHalf.width(), kHalf.height());
  auto* peer = new LazyProjectListGrid(
      kProjects + 1, 200 * kPpCardDesignHeight / kPpCardDesignWidth,
      [&peerPaints](int, QSizeF) -> std::unique_ptr<QWidget> { return std::make_unique<PlainCell>(peerPaints); },
      &window);
  peer->scrollArea()->viewport()->setAutoFillBackground(false);
  peer->scrollArea()->widget()->setAutoFillBackground(false);
  peer->setGeometry(kHalf.width(), 0, kHalf.width(), kHalf.height());
  window.show();
  waitExposed(window);
  QCoreApplication::processEvents();

  PaintCounter ourPaints("ProjectCard");
  app.installEventFilter(&ourPaints);
  const double firstOurs = repaintAloneMs(*pane, *peer);
  app.removeEventFilter(&ourPaints);
  peerPaints = 0;
  const double firstPeer = repaintAloneMs(*peer, *pane);
  const int columns = peer->currentLayout() ? peer->currentLayout()->columns : 1;
  // The pane's header takes a row's worth at most; its "create" card is no project card.
  const int expected = cellsInView(kHalf.height(), peer->rowHeight(), columns) - 2 * columns;
  std::printf("cells painted in the first frame: ours %d, peer %d\n", ourPaints.paints, peerPaints);
  bench::Verdicts verdicts;
  if (ourPaints.paints < expected || peerPaints < expected) {
    verdicts.not_measured("the pane / plain cells",
                          "a view painted fewer than " + std::to_string(expected) + " cells in its first frame");
    return verdicts.finish();
  }

  std::vector<double> ours;
  std::vector<double> theirs;
  QScrollBar* ourBar = pane->grid()->scrollArea()->verticalScrollBar();
  QScrollBar* peerBar = peer->scrollArea()->verticalScrollBar();
  for (int frame = 0; frame < kScrollFrames; ++frame) {
    // Down through the whole wall and back up, 1/200 of it per frame.
    const int step = frame < kScrollFrames / 2 ? frame : kScrollFrames - frame;
    ourBar->setValue(ourBar->maximum() * step / (kScrollFrames / 2));
    peerBar->setValue(peerBar->maximum() * step / (kScrollFrames / 2));
    QCoreApplication::processEvents();
    ours.push_back(repaintMs(*pane));
    theirs.push_back(repaintMs(*peer));
  }
  double load[3] = {0, 0, 0};
  if (getloadavg(load, 3) == 3) std::printf("load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
  const bench::Spread scroll = bench::spread_of(ours);
  const bench::Spread peerScroll = bench::spread_of(theirs);
  report(verdicts, "first paint", firstOurs, firstPeer);
  report(verdicts, "scrolling p99", scroll.p99, peerScroll.p99);
  std::printf("scrolling median %.2f ms (peer %.2f), max %.2f ms (peer %.2f)\n", scroll.median, peerScroll.median,
              scroll.max, peerScroll.max);
  delete pane;  // before the controller it reads
  runToEnd(controller.idle());
  controller.onClose();
  return verdicts.finish();
}
