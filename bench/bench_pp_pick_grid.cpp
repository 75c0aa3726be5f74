// The pick page's photo grid over 5,000 photos (masonry of landscape and portrait shots, a tiled text watermark
// on every cell, thumbnails decoded), beside the same grid view painting its 5,000 cells plain (a filled tile
// and its number) in the same window and run: the time to the first painted frame, then a scroll walk over the
// whole list with the thumbnails already decoded, one step before each synchronous repaint. Limit: the page's
// first frame and its p99 frame at most 2× the plain view's. The page runs on its real controller over a
// database in a temporary folder; its thumbnails come from a cache that hands out one prepared picture, so the
// walk measures painting, not decoding. `--first-frame` stops after the page's first frame (for a profiler).
#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QScrollBar>
#include <QStackedLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorotask.h>

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

#include "data/app_database.h"
#include "page/component/common/decoded_image_cache.h"
#include "pick_photo/controller/pick_photo_controller.h"
#include "pick_photo/data/pp_image_repository.h"
#include "pick_photo/data/pp_project_repository.h"
#include "pick_photo/data/pp_settings_repository.h"
#include "pick_photo/page/grid/pp_pick_photo_grid.h"
#include "pick_photo/page/pick_photo_page.h"
#include "routes/service_registry.h"
#include "support/bench_pp_quiet_seams.h"
#include "support/bench_temp_dir.h"
#include "support/bench_timing.h"
#include "support/bench_verdicts.h"
#include "utils/app_documents_path.h"
#include "utils/event_bus.h"

namespace {

constexpr int kPhotos = 5000;
constexpr int kFrames = 600;
constexpr QSize kWindow(1600, 1000);
constexpr double kRatioLimit = 2.0;  // the page's first frame and p99 frame beside the plain view's

using Quiet = bench::PpQuietSeams;

// A project of 5,000 photo rows with a tiled text watermark; its id.
std::int64_t makeProject(AppDatabase& database) {
  const std::int64_t projectId = QCoro::waitFor(
      PpProjectRepository(database).createProject(QStringLiteral("婚礼外景"), QStringLiteral("/bench/shoot"), std::nullopt));
  QCoro::waitFor(PpSettingsRepository(database).ensureDefaultPickPresetIfEmpty());
  QCoro::waitFor(PpSettingsRepository(database).createProjectSettingsFromDefaultPickPreset(projectId));
  QCoro::waitFor(database.runWrite([projectId](SqliteConnection& db) {
    db.execute(("UPDATE pp_project_settings SET wm_enabled = 1, wm_type = 0, wm_layout = 1, wm_opacity = 40, "
                "wm_text = '样片 仅供选片' WHERE project_id = " + std::to_string(projectId)).c_str());
    return true;
  }));
  std::vector<PpImage> rows(kPhotos);
  for (int i = 0; i < kPhotos; ++i) {
    PpImage& row = rows[static_cast<std::size_t>(i)];
    const bool upright = i % 3 == 0;
    row.projectId = projectId;
    row.name = QStringLiteral("IMG_%1.JPG").arg(10000 + i);
    row.path = QStringLiteral("/bench/shoot/") + row.name;
    row.width = upright ? 4000 : 6000;
    row.height = upright ? 6000 : 4000;
    row.createdAt = i;
  }
  QCoro::waitFor(PpImageRepository(database).insertImages(rows));
  return projectId;
}

// Plain cells: a filled tile and its number.
class PlainCell final : public QWidget {
 public:
  explicit PlainCell(int number) : _number(number) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(48, 48, 52));
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, QString::number(_number));
  }

 private:
  int _number;
};

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(std::ceil(p * static_cast<double>(values.size()))) - 1;
  return values[std::min(at, values.size() - 1)];
}

// One scroll step, then a synchronous repaint of the viewport; the walk goes down and back up.
std::vector<double> scrollWalk(QAbstractScrollArea& view) {
  QScrollBar* bar = view.verticalScrollBar();
  const int step = std::max(1, (bar->maximum() - bar->minimum()) * 2 / kFrames);
  std::vector<double> frames;
  int direction = 1;
  for (int frame = 0; frame < kFrames; ++frame) {
    if (bar->value() >= bar->maximum()) direction = -1;
    bar->setValue(bar->value() + direction * step);
    QCoreApplication::sendPostedEvents();
    const auto start = bench::Clock::now();
    view.viewport()->repaint();
    frames.push_back(bench::ms_since(start));
  }
  return frames;
}

// Where a first frame went: bringing the view to the front (showing and polishing what it holds), the
// posted events that follow (layouts, arrived thumbnails and the window's own paint), and the view's repaint.
struct FirstFrameParts {
  double show = 0;
  double posted = 0;
  double paint = 0;
  double total() const { return show + posted + paint; }
};

// From the view brought to the front of the window to its first painted frame.
FirstFrameParts firstFrame(QStackedLayout& stack, QWidget& shown, QAbstractScrollArea& view) {
  FirstFrameParts parts;
  auto start = bench::Clock::now();
  stack.setCurrentWidget(&shown);
  parts.show = bench::ms_since(start);
  start = bench::Clock::now();
  QCoreApplication::sendPostedEvents();
  parts.posted = bench::ms_since(start);
  start = bench::Clock::now();
  view.viewport()->repaint();
  parts.paint = bench::ms_since(start);
  return parts;
}

void printParts(const char* name, const FirstFrameParts& parts) {
  std::printf("%-48s show %6.2f  posted %6.2f  paint %6.2f ms\n", name, parts.show, parts.posted, parts.paint);
}

void settle(int turns) {
  for (int turn = 0; turn < turns; ++turn) QCoreApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  bench::TempDir folder("pp_pick_grid");
  const QString root = QString::fromStdString(folder.path(""));
  registerAppDocumentsRoot(root);
  QDir().mkpath(root + QStringLiteral("/vexilo_ai/db"));
  AppDatabase database(AppDatabaseConfig::inFolder(root + QStringLiteral("/vexilo_ai/db"), QStringLiteral("bench")));
  EventBus events;
  Quiet quiet;
  const std::int64_t projectId = makeProject(database);
  const std::optional<PpProject> project = QCoro::waitFor(PpProjectRepository(database).getProject(projectId));
  if (!project) throw std::runtime_error("the project could not be read");

  // Every thumbnail decodes to one 500-wide picture; the cache keeps all of them.
  QImage thumbnail(500, 333, QImage::Format_RGB32);
  thumbnail.fill(QColor(90, 120, 160));
  DecodedImageCache cache([thumbnail](const QString&, QSize) { return QtConcurrent::run([thumbnail] { return thumbnail; }); },
                          {.decodeWidth = 500, .capacityKiB = 64LL * 1024 * 1024, .maxEntries = 2 * kPhotos});
  ServiceRegistry registry;

  QWidget window;
  window.resize(kWindow);
  auto* stack = new QStackedLayout(&window);
  auto* blank = new QWidget(&window);
  stack->addWidget(blank);
  auto* page = new PickPhotoPage(
      PickPhotoPageDeps{
          .registry = registry,
          .images = cache,
          .clock = systemAppClock(),
          .makeController =
              [&](PpProject shown, std::optional<QSet<QString>> pickOnly) {
                return std::make_unique<PickPhotoController>(
                    PickPhotoControllerDeps{.database = database, .events = events, .viewUtil = quiet, .telemetry = quiet,
                                            .sizes = quiet, .preRetouch = quiet, .watcher = quiet, .server = quiet,
                                            .imageCache = &cache, .detachedTasks = nullptr, .clock = systemAppClock(),
                                            .shuffleSeed = 1, .ask = {}, .debugLog = [](const QString&) {}},
                    std::move(shown), std::move(pickOnly));
              },
          .pushPage = [](std::unique_ptr<QWidget>) {},
          .popPage = [] {},
          .confirm = {},
          .showSuccess = {},
          .showError = {},
          .isTopmost = [](const QWidget*) { return true; },
          .titleBar = {},
      },
      *project);
  stack->addWidget(page);
  window.show();
  settle(10);
  if (page->controller() == nullptr) throw std::runtime_error("the page made no controller");
  QCoro::waitFor(page->controller()->idle());
  settle(10);
  if (std::ssize(page->controller()->photos()) != kPhotos) throw std::runtime_error("the page missed photos");

  // The plain view: the same grid class over the same list and geometry, with cells that paint a tile.
  std::vector<LocalPhoto> photos;
  for (const auto& photo : page->controller()->photos()) photos.push_back(*photo);
  auto* plain = new PpPickPhotoGrid(
      [](const LocalPhoto&, int index, QSizeF) { return std::make_unique<PlainCell>(index + 1); },
      [](QWidget&, const LocalPhoto&, int, QSizeF) {}, &window);
  plain->setInput({.photos = std::move(photos),
                   .geometry = PpPickGridGeometry::of(kWindow.width(), 300, false),
                   .listLayout = 0,
                   .identityKey = QStringLiteral("plain")});
  stack->addWidget(plain);

  const int pageCellsBefore = page->grid()->builtCellCount();
  const FirstFrameParts pageParts = firstFrame(*stack, *page, *page->grid());
  const int pageCellsAfter = page->grid()->builtCellCount();
  // `--grab FILE`: the window as the first frame left it, and once its thumbnails and watermarks have come.
  if (argc == 3 && QString::fromLocal8Bit(argv[1]) == QStringLiteral("--grab")) {
    const QString grabbed = QString::fromLocal8Bit(argv[2]);
    window.grab().save(grabbed);
    const auto arriving = bench::Clock::now();
    while (bench::seconds_since(arriving) < 1) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    window.grab().save(QString(grabbed).replace(QStringLiteral(".png"), QStringLiteral("-settled.png")));
  }
  // `--first-frame`: only the page's first frame, for a profile of it.
  if (argc == 2 && QString::fromLocal8Bit(argv[1]) == QStringLiteral("--first-frame")) {
    printParts("pick page grid, first frame parts", pageParts);
    delete page;
    delete plain;
    settle(50);
    return 0;
  }
  stack->setCurrentWidget(blank);
  // What the page's first frame left to its picture threads (scaled thumbnails, watermark rasters, the fades
  // they start) comes back as posted events: they run out before the plain view's frame, which would
  // otherwise count them.
  const auto leftOver = bench::Clock::now();
  while (bench::seconds_since(leftOver) < 1.5) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  const FirstFrameParts plainParts = firstFrame(*stack, *plain, *plain);
  const double pageFirst = pageParts.total();
  const double plainFirst = plainParts.total();

  // One pass to decode every thumbnail into the cache (and let the cells fade them in), then the measured walks.
  stack->setCurrentWidget(page);
  scrollWalk(*page->grid());
  const auto decoding = bench::Clock::now();
  while (cache.pendingCount() > 0 && bench::seconds_since(decoding) < 60) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  if (cache.pendingCount() > 0) throw std::runtime_error("the thumbnails did not decode");
  const auto fading = bench::Clock::now();  // the last cells' fade-in
  while (bench::seconds_since(fading) < 0.5) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  page->grid()->verticalScrollBar()->setValue(0);
  const std::vector<double> pageFrames = scrollWalk(*page->grid());
  stack->setCurrentWidget(plain);
  const std::vector<double> plainFrames = scrollWalk(*plain);

  double load[3] = {0, 0, 0};
  if (getloadavg(load, 3) < 0) load[0] = -1;
  std::printf("pick grid of %d photos in a %d x %d window, %d frames a walk (load average %.1f)\n", kPhotos,
              kWindow.width(), kWindow.height(), kFrames, load[0]);
  std::printf("%-48s %8.2f ms\n", "pick page grid, first frame", pageFirst);
  std::printf("%-48s %8.2f ms\n", "plain cells, first frame", plainFirst);
  printParts("  pick page grid, first frame parts", pageParts);
  printParts("  plain cells, first frame parts", plainParts);
  std::printf("  pick page grid cells built: %d before the first frame, %d after\n", pageCellsBefore, pageCellsAfter);
  std::printf("%-48s p50 %7.2f ms  p99 %7.2f ms\n", "pick page grid, scrolling", percentile(pageFrames, 0.5),
              percentile(pageFrames, 0.99));
  std::printf("%-48s p50 %7.2f ms  p99 %7.2f ms\n", "plain cells, scrolling", percentile(plainFrames, 0.5),
              percentile(plainFrames, 0.99));
  const double firstRatio = pageFirst / std::max(plainFirst, 1e-6);
  const double p99Ratio = percentile(pageFrames, 0.99) / std::max(percentile(plainFrames, 0.99), 1e-6);
  bench::Verdicts verdicts;
  verdicts.at_most("first frame, page / plain view", firstRatio, kRatioLimit, "x");
  verdicts.at_most("p99 scroll frame, page / plain view", p99Ratio, kRatioLimit, "x");
  delete page;  // before the cache and registry it uses
  delete plain;
  settle(50);  // the closed controller's last writes
  return verdicts.finish();
}
