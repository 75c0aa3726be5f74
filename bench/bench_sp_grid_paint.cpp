// The smart pick photo grid over 5,000 photos (a fifth of them marked, the information bar on), beside the
// same view painting its 5,000 cells plain (a filled tile and its number), in the same window and run: the time to the first
// painted frame of a view just made (the median of fresh pairs, the one shown first taking turns), then a scroll
// walk over the whole list with the thumbnails already decoded. A frame is one
// scroll step and the paint of the viewport it causes; the two views take their frames in turn at the same
// positions, so the load of a shared machine falls on both alike. A step that does not move the list or
// paints no cell fails the run. Limit: the grid's first frame and its p99 frame at most 2× the plain view's.
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

#include "data/app_database.h"
#include "page/component/common/decoded_image_cache.h"
#include "smart_pick/controller/sp_project_detail_controller.h"
#include "smart_pick/data/sp_image_repository.h"
#include "smart_pick/data/sp_project_repository.h"
#include "smart_pick/page/grid/sp_photo_grid_view.h"
#include "smart_pick/service/sp_analysis_engine.h"
#include "support/bench_temp_dir.h"
#include "support/bench_timing.h"
#include "support/bench_verdicts.h"
#include "utils/app_documents_path.h"
#include "utils/event_bus.h"

namespace {

constexpr int kPhotos = 5000;
constexpr int kFrames = 600;
constexpr int kViewWidth = 1300;
constexpr int kViewHeight = 900;
constexpr int kFirstFrames = 5;  // fresh pairs of views, the one shown first taking turns

class IdleEngine final : public SpAnalysisEngine {
 public:
  QCoro::Task<bool> basicModelsReady() override { co_return false; }
  QCoro::Task<> ensureEyeModelLoaded() override { co_return; }
  QCoro::Task<bridge::SpSmartPickAnalysisOutput> analyze(QString, bridge::SpSmartPickAnalysisParams) override {
    throw std::runtime_error("the benchmark does not pick");
  }
};

class NoView final : public SpDetailContext {
 public:
  bool isMounted() const override { return false; }
  void showInfoBar(const InfoBarOptions&) override {}
};

void runToEnd(QCoro::Task<> task) {
  QEventLoop loop;
  bool done = false;
  auto watch = [&]() -> QCoro::Task<> {
    co_await task;
    done = true;
    loop.quit();
  };
  auto watching = watch();
  if (!done) loop.exec();
}

void turnFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// Plain cells: a filled tile and its number, in the sizes the grid's own cells take.
class PlainCell final : public QStyledItemDelegate {
 public:
  PlainCell(QAbstractItemDelegate* sizes, QObject* parent) : QStyledItemDelegate(parent), _sizes(sizes) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    painter->fillRect(option.rect.adjusted(5, 5, -5, -5), QColor(48, 48, 52));
    painter->setPen(Qt::white);
    painter->drawText(option.rect, Qt::AlignCenter, QString::number(index.row()));
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return _sizes->sizeHint(option, index);
  }

 private:
  QAbstractItemDelegate* _sizes;
};

// Hands every cell to the view's own delegate and counts the cells painted, so that a frame that painted
// nothing is seen.
class CountedCells final : public QStyledItemDelegate {
 public:
  CountedCells(QAbstractItemDelegate* cells, QObject* parent) : QStyledItemDelegate(parent), _cells(cells) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    ++_painted;
    _cells->paint(painter, option, index);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return _cells->sizeHint(option, index);
  }
  int painted() const { return _painted; }

 private:
  QAbstractItemDelegate* _cells;
  mutable int _painted = 0;
};

struct MeasuredView {
  QAbstractScrollArea* view;
  CountedCells* cells;
};

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(std::ceil(p * static_cast<double>(values.size()))) - 1;
  return values[std::min(at, values.size() - 1)];
}

// The positions of a walk down the whole list and back up, one step a frame.
std::vector<int> walkPositions(const QScrollBar& bar) {
  const int step = std::max(1, (bar.maximum() - bar.minimum()) * 2 / kFrames);
  std::vector<int> positions;
  int value = bar.minimum();
  int direction = 1;
  for (int frame = 0; frame < kFrames; ++frame) {
    if (value + direction * step > bar.maximum() || value + direction * step < bar.minimum()) direction = -direction;
    value += direction * step;
    positions.push_back(value);
  }
  return positions;
}

// One frame: the scroll bar moved to `position`, then the viewport painted at once. Throws when the list did
// not move there or no cell was painted.
double scrollFrame(const MeasuredView& measured, int position) {
  QScrollBar* bar = measured.view->verticalScrollBar();
  const int before = measured.cells->painted();
  const auto start = bench::Clock::now();
  bar->setValue(position);
  measured.view->viewport()->repaint();
  const double ms = bench::ms_since(start);
  if (bar->value() != position) throw std::runtime_error("a scroll step did not move the list");
  if (measured.cells->painted() == before) throw std::runtime_error("a scroll step painted no cell");
  QCoreApplication::sendPostedEvents();
  return ms;
}

struct WalkFrames {
  std::vector<double> grid;
  std::vector<double> plain;
};

// Both views walk the same positions, a frame of one, then a frame of the other.
WalkFrames scrollWalk(const MeasuredView& grid, const MeasuredView& plain) {
  WalkFrames frames;
  for (int position : walkPositions(*grid.view->verticalScrollBar())) {
    frames.grid.push_back(scrollFrame(grid, position));
    frames.plain.push_back(scrollFrame(plain, position));
  }
  return frames;
}

double firstFrame(QAbstractScrollArea& view) {
  const auto start = bench::Clock::now();
  view.show();
  view.viewport()->repaint();
  return bench::ms_since(start);
}

}  // namespace

void runBenchmark(int argc, char** argv, bench::Verdicts& verdicts) {
  QApplication app(argc, argv);
  bench::TempDir folder("sp_grid_paint");
  const QString root = QString::fromStdString(folder.path(""));
  registerAppDocumentsRoot(root);
  QDir().mkpath(root + QStringLiteral("/vexilo_ai/db"));
  AppDatabase database(AppDatabaseConfig::inFolder(root + QStringLiteral("/vexilo_ai/db"), QStringLiteral("1.0.0")));
  EventBus events;
  IdleEngine engine;

  // The photo files exist (a gone file shows its placeholder instead); their pixels come from the cache.
  QList<QVariantMap> rows;
  for (int k = 0; k < kPhotos; ++k) {
    const QString path = root + QStringLiteral("/IMG_%1.jpg").arg(10000 + k);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("a photo file could not be written");
    file.write("x");
    const bool upright = k % 3 == 0;
    rows.append({{QStringLiteral("path"), path},
                 {QStringLiteral("width"), upright ? 4000 : 6000},
                 {QStringLiteral("height"), upright ? 6000 : 4000},
                 {QStringLiteral("file_size"), 8 * 1024 * 1024}});
  }
  std::int64_t projectId = 0;
  runToEnd([](AppDatabase& db, QList<QVariantMap> photos, std::int64_t& id) -> QCoro::Task<> {
    SpProjectRepository projects(db);
    auto creating = projects.createProject(QStringLiteral("婚礼外景"), SpSmartPickSettings{});
    id = co_await creating;
    SpImageRepository images(db);
    auto inserting = images.batchInsertImages(photos, id);
    co_await inserting;
    auto reading = images.getProjectImages(id);
    const std::vector<SpImage> stored = co_await reading;
    for (std::size_t k = 0; k < stored.size(); k += 5) {
      auto marking = images.updateImageAiAnalysis(stored[k].id, k % 2 == 0, k % 2 == 1, false, false);
      co_await marking;
    }
  }(database, rows, projectId));
  std::optional<SpProject> project;
  runToEnd([](AppDatabase& db, std::int64_t id, std::optional<SpProject>& read) -> QCoro::Task<> {
    SpProjectRepository projects(db);
    auto reading = projects.getProject(id);
    read = co_await reading;
  }(database, projectId, project));
  if (!project) throw std::runtime_error("the project could not be read");

  SpProjectDetailController controller(SpProjectDetailDeps{
      .project = *project,
      .database = database,
      .events = events,
      .engine = engine,
      .imageDimensions = {},
      .rootContext = std::make_shared<NoView>(),
  });
  runToEnd(controller.initData());
  controller.setPickShowPhotoInfo(1);

  // Every thumbnail decodes to one 300 × 200 picture, so the walk measures painting, not decoding.
  QImage thumbnail(300, 200, QImage::Format_RGB32);
  thumbnail.fill(QColor(90, 120, 160));
  // Kept whole: the walk measures the grid with every thumbnail cached (the one picture is shared, so this
  // costs no more memory than one).
  DecodedImageCache cache([thumbnail](const QString&, QSize) { return QtConcurrent::run([thumbnail] { return thumbnail; }); },
                          {.decodeWidth = SpPhotoGridView::kThumbnailDecodeWidth,
                           .capacityKiB = std::int64_t{kPhotos} * (thumbnail.sizeInBytes() / 1024 + 1),
                           .maxEntries = kPhotos});

  QWidget window;
  window.resize(kViewWidth * 2, kViewHeight);
  auto* row = new QHBoxLayout(&window);
  auto* grid = new SpPhotoGridView(controller, cache, systemAppClock(), {}, &window);
  auto* plain = new SpPhotoGridView(controller, cache, systemAppClock(), {}, &window);
  auto* plainCells = new PlainCell(plain->itemDelegate(), plain);
  const MeasuredView gridMeasured{grid, new CountedCells(grid->itemDelegate(), grid)};
  const MeasuredView plainMeasured{plain, new CountedCells(plainCells, plain)};
  grid->setItemDelegate(gridMeasured.cells);
  plain->setItemDelegate(plainMeasured.cells);
  grid->setFixedSize(kViewWidth, kViewHeight);
  plain->setFixedSize(kViewWidth, kViewHeight);
  grid->hide();
  plain->hide();
  row->addWidget(grid);
  row->addWidget(plain);
  window.show();
  turnFor(50);

  // The first frame of a view just made, for fresh pairs of views: which of the two is shown first takes
  // turns, so that neither alone pays for what the process does once at its first paint.
  std::vector<double> gridFirsts;
  std::vector<double> plainFirsts;
  for (int pair = 0; pair < kFirstFrames; ++pair) {
    auto* freshGrid = new SpPhotoGridView(controller, cache, systemAppClock(), {}, &window);
    auto* freshPlain = new SpPhotoGridView(controller, cache, systemAppClock(), {}, &window);
    freshPlain->setItemDelegate(new PlainCell(freshPlain->itemDelegate(), freshPlain));
    for (SpPhotoGridView* fresh : {freshGrid, freshPlain}) {
      fresh->setFixedSize(kViewWidth, kViewHeight);
      fresh->hide();
      row->addWidget(fresh);
    }
    if (pair % 2 == 0) {
      gridFirsts.push_back(firstFrame(*freshGrid));
      plainFirsts.push_back(firstFrame(*freshPlain));
    } else {
      plainFirsts.push_back(firstFrame(*freshPlain));
      gridFirsts.push_back(firstFrame(*freshGrid));
    }
    delete freshGrid;
    delete freshPlain;
    QCoreApplication::sendPostedEvents();
  }
  const double gridFirst = percentile(gridFirsts, 0.5);
  const double plainFirst = percentile(plainFirsts, 0.5);
  grid->show();
  plain->show();

  // One pass a page at a time to decode every thumbnail into the cache, then the measured walk.
  QScrollBar* gridBar = grid->verticalScrollBar();
  for (int position = gridBar->minimum();; position = std::min(gridBar->maximum(), position + kViewHeight / 2)) {
    gridBar->setValue(position);
    grid->viewport()->repaint();
    for (int turn = 0; turn < 400 && cache.pendingCount() > 0; ++turn) turnFor(2);
    if (position == gridBar->maximum()) break;
  }
  if (cache.entryCount() < kPhotos) throw std::runtime_error("the thumbnails are not all cached");
  grid->verticalScrollBar()->setValue(0);
  plain->verticalScrollBar()->setValue(0);
  turnFor(50);
  const WalkFrames walk = scrollWalk(gridMeasured, plainMeasured);
  const std::vector<double>& gridFrames = walk.grid;
  const std::vector<double>& plainFrames = walk.plain;

  std::printf("%-44s %8.2f ms (median of %d)\n", "smart pick grid, first frame", gridFirst, kFirstFrames);
  std::printf("%-44s %8.2f ms (median of %d)\n", "plain cells, first frame", plainFirst, kFirstFrames);
  std::printf("%-44s p50 %7.2f ms  p99 %7.2f ms\n", "smart pick grid, scrolling", percentile(gridFrames, 0.5),
              percentile(gridFrames, 0.99));
  std::printf("%-44s p50 %7.2f ms  p99 %7.2f ms\n", "plain cells, scrolling", percentile(plainFrames, 0.5),
              percentile(plainFrames, 0.99));
  const double firstRatio = gridFirst / std::max(plainFirst, 1e-6);
  const double p99Ratio = percentile(gridFrames, 0.99) / std::max(percentile(plainFrames, 0.99), 1e-6);
  verdicts.at_most("smart pick grid / plain cells, first frame", firstRatio, 2.0, "x");
  verdicts.at_most("smart pick grid / plain cells, p99 scroll frame", p99Ratio, 2.0, "x");
  controller.onClose();
  delete grid;
  delete plain;
}

int main(int argc, char** argv) {
  bench::Verdicts verdicts;
  try {
    runBenchmark(argc, argv, verdicts);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "the benchmark failed: %s\n", error.what());
    verdicts.not_measured("smart pick grid / plain cells", error.what());
  }
  return verdicts.finish();
}
