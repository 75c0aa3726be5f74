// The face-clustering views under load: a project of 5,000 photos not clustered yet, and a clustered project
// of 200 persons, both stored through the repositories in a temporary data folder over generated 1200 × 800
// JPEG files (eight distinct pictures behind hard links; 1200 is the width the views decode photos at, so
// drawing a photo costs what it costs with camera photos). For each view:
// - the first paint: from reading the project to the first frame painted with its content (limit 500 ms);
// - the paint time of each frame while scrolling at a steady 40 px a frame, down and back up three times,
//   with every photo on the way decoded in the view's cache (p99 limit 16 ms; the maximum beside it). The
//   scrolled photo range is what the cache holds at once (512 MiB: about 130 photos at 1200 × 800).
// Frames are painted synchronously into the window's backing store on Qt's offscreen platform, two ways: the
// whole scrolled surface repainted (QWidget::repaint), and the update Qt itself scheduled for the scroll;
// both are timed on the monotonic clock. The figures hold whatever time the system gave other processes,
// so the load average is printed beside them.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/bench_rounds.h"
#include "support/bench_timing.h"
#include "support/bench_verdicts.h"
#include "data/app_database.h"
#include "face_cluster/data/cluster_repository.h"
#include "face_cluster/data/face_repository.h"
#include "face_cluster/data/image_repository.h"
#include "face_cluster/data/project_repository.h"
#include "page/component/common/overlay_view_util.h"
#include "page/component/common/fade_in_image_source.h"
#include "page/component/common/fade_in_image_widget.h"
#include "face_cluster/page/component/cluster_item_widget.h"
#include "page/component/face/face_box_avatar_widget.h"
#include "face_cluster/page/view/clustered_photo_grid.h"
#include "face_cluster/page/view/clustered_view.h"
#include "face_cluster/page/view/fc_cluster_list_panels.h"
#include "face_cluster/page/view/fc_clustered_photo_pane.h"
#include "face_cluster/page/view/fc_tile_grid.h"
#include "face_cluster/page/view/image_detail_sidebar.h"
#include "face_cluster/page/view/uncluster_photo_grid.h"
#include "face_cluster/page/view/uncluster_view.h"
#include "routes/service_registry.h"
#include "run_until_done.h"
#include "support/pump_until.h"
#include "utils/app_documents_path.h"
#include "utils/event_bus.h"

namespace {

constexpr int kUnclusteredPhotos = 5'000;
constexpr int kPersons = 200;
constexpr int kFirstPersonPhotos = 96;  // the person shown first: the clustered view's scrolled photo grid
constexpr int kScrolledPhotos = 96;     // the not-yet-clustered grid's scrolled range
constexpr int kDistinctPictures = 8;
constexpr QSize kPhotoSize{1200, 800};
constexpr QRect kFaceBox{500, 200, 200, 260};
constexpr QSize kWindowSize{1280, 800};
constexpr int kStepPx = 40;
constexpr int kScrollCycles = 3;
constexpr int kFirstPaintRounds = 5;
constexpr double kFirstPaintLimitMs = 500;
constexpr double kFrameLimitMs = 16;
constexpr double kSafetySeconds = 120;

// Photos per person: the first one largest, then 24 down to 5, so that the list sorts as a real one would.
int personPhotoCount(int person) { return person == 0 ? kFirstPersonPhotos : 5 + (kPersons - 1 - person) / 10; }

QString loadAverage() {
  double load[3] = {0, 0, 0};
  if (getloadavg(load, 3) != 3) return QStringLiteral("unknown");
  return QStringLiteral("%1 %2 %3").arg(load[0], 0, 'f', 2).arg(load[1], 0, 'f', 2).arg(load[2], 0, 'f', 2);
}

// Light, shapes and a skin-toned oval where the stored face box is, different for every seed.
QImage picture(int seed) {
  QImage image(kPhotoSize, QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient light(0, 0, 0, image.height());
  light.setColorAt(0, QColor::fromHsv((seed * 45) % 360, 110, 235));
  light.setColorAt(1, QColor::fromHsv((seed * 45 + 140) % 360, 170, 80));
  painter.fillRect(image.rect(), light);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  QRandomGenerator random(static_cast<quint32>(seed) + 1);
  for (int shape = 0; shape < 400; ++shape) {
    painter.setBrush(QColor::fromRgb(random.bounded(256), random.bounded(256), random.bounded(256), 160));
    painter.drawEllipse(QPoint(random.bounded(kPhotoSize.width()), random.bounded(kPhotoSize.height())),
                        random.bounded(4, 60), random.bounded(4, 60));
  }
  painter.setBrush(QColor(224, 172, 140));
  painter.drawEllipse(kFaceBox);
  return image;
}

// `count` photo files in `folder` named <prefix>_00000.jpg …, hard links to the distinct pictures.
std::vector<QString> linkPhotos(const QString& folder, const QString& prefix, int count, const std::vector<QString>& pictures) {
  std::vector<QString> paths;
  paths.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const QString path = QStringLiteral("%1/%2_%3.jpg").arg(folder, prefix).arg(i, 5, 10, QLatin1Char('0'));
    std::filesystem::create_hard_link(pictures[static_cast<std::size_t>(i % kDistinctPictures)].toStdString(), path.toStdString());
    paths.push_back(path);
  }
  return paths;
}

std::int64_t storeProject(ProjectRepository& projects, ImageRepository& images, const QString& name,
                          const std::vector<QString>& paths) {
  const std::int64_t projectId = test_support::runUntilDone(projects.createProject(name, std::nullopt));
  std::vector<FcImageInsertEntry> entries;
  entries.reserve(paths.size());
  for (const QString& path : paths)
    entries.push_back({path, kPhotoSize.width(), kPhotoSize.height(), static_cast<std::int64_t>(QFileInfo(path).size())});
  test_support::runUntilDone(images.batchInsertImages(std::move(entries), projectId));
  return projectId;
}

// One face a photo, every person's faces in one cluster with its first face as the cover.
void storeClustering(ClusterRepository& clusters, const std::vector<QString>& paths, std::int64_t projectId) {
  std::vector<bridge::FaceCluster> persons;
  std::vector<bridge::ImageFaceResult> results;
  std::size_t photo = 0;
  for (int person = 0; person < kPersons; ++person) {
    bridge::FaceCluster cluster;
    cluster.cluster_id = static_cast<std::uint64_t>(person);
    cluster.representative_face_index = results.size();
    for (int n = 0; n < personPhotoCount(person); ++n, ++photo) {
      bridge::FaceDetection face;
      face.box = {static_cast<float>(kFaceBox.x()), static_cast<float>(kFaceBox.y()), static_cast<float>(kFaceBox.width()),
                  static_cast<float>(kFaceBox.height())};
      face.score = 0.95f;
      bridge::ImageFaceResult result;
      result.image_path = paths.at(photo).toStdString();
      result.faces = {face};
      result.width = static_cast<std::uint32_t>(kPhotoSize.width());
      result.height = static_cast<std::uint32_t>(kPhotoSize.height());
      cluster.face_indices.push_back(results.size());
      results.push_back(std::move(result));
    }
    cluster.face_count = cluster.face_indices.size();
    persons.push_back(std::move(cluster));
  }
  test_support::runUntilDone(clusters.saveClusterResult(std::move(persons), std::move(results), projectId));
}

// Runs the event loop until `done` holds; throws when that takes longer than the tests' safety timeout.
void runEventsUntil(const std::function<bool()>& done, const char* what) {
  if (!test_support::pumpUntil(done)) throw std::runtime_error(std::string(what) + " did not happen in time");
}

void runEventsFor(double ms) {
  const bench::Clock::time_point start = bench::Clock::now();
  runEventsUntil([&] { return bench::ms_since(start) >= ms; }, "a pause");
}

// The layouts the window still owes, then the whole window painted into its backing store.
void paintWindow(QWidget& window) {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  window.repaint();
}

// Paints the window until a frame shows the photo cells: painted cells ask the empty cache for their photos.
// A list view lays its items out one event-loop turn after it got them, so the first frame may show none.
void paintUntilCellsShown(QWidget& window, const DecodedImageCache& cache) {
  paintWindow(window);
  const bench::Clock::time_point start = bench::Clock::now();
  while (cache.pendingCount() == 0) {
    if (bench::seconds_since(start) > kSafetySeconds) throw std::runtime_error("no frame showed the photo cells");
    QCoreApplication::processEvents();
    paintWindow(window);
  }
}

std::unique_ptr<QWidget> newWindow() {
  auto window = std::make_unique<QWidget>();
  window->resize(kWindowSize);
  return window;
}

using bench::Spread;


// How a scroll frame is painted: the whole scrolled surface, or what Qt itself schedules after the scroll
// (the window's pending update: the strip the scroll uncovered where it can move the rest).
enum class FrameKind { WholeSurface, Scheduled };

// Counts the paint events of a widget and its descendants (a scroll area's viewport may be covered by its
// content, which then gets the paint events).
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget& watched) : _watched(watched) { QCoreApplication::instance()->installEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override {
    if (event->type() != QEvent::Paint || !receiver->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(receiver);
    if (widget == &_watched || _watched.isAncestorOf(widget)) ++count;
    return false;
  }

 private:
  QWidget& _watched;
};

// One frame of a scroll: the bar moves to `value` and the surface is painted into the backing store.
double scrollFrame(QScrollBar& bar, QWidget& surface, int value, FrameKind kind) {
  const bench::Clock::time_point start = bench::Clock::now();
  bar.setValue(value);
  if (kind == FrameKind::WholeSurface) {
    surface.repaint();
  } else {
    QCoreApplication::sendPostedEvents(surface.window(), QEvent::UpdateRequest);
  }
  const double ms = bench::ms_since(start);
  QCoreApplication::processEvents();  // what the frame posted, outside its time
  return ms;
}

struct Frames {
  std::vector<double> ms;
  int unpainted = 0;  // frames in which the surface got no paint event
};

// Down to `range` and back up at the steady step, `cycles` times.
Frames scrollPasses(QScrollBar& bar, QWidget& surface, int range, FrameKind kind, int cycles) {
  PaintCounter paints(surface);
  Frames frames;
  auto frame = [&](int value) {
    const int before = paints.count;
    frames.ms.push_back(scrollFrame(bar, surface, value, kind));
    if (paints.count == before) ++frames.unpainted;
  };
  for (int cycle = 0; cycle < cycles; ++cycle) {
    for (int value = kStepPx; value <= range; value += kStepPx) frame(value);
    for (int value = range - kStepPx; value >= 0; value -= kStepPx) frame(value);
  }
  if (frames.ms.empty()) throw std::runtime_error("nothing to scroll");
  return frames;
}

struct ScrollResult {
  Frames whole;
  Frames scheduled;
  int decodesWhileMeasured = 0;
};

// Scrolls once so that the cells on the way ask for their photos, waits for the decodes and the fade-ins,
// and repeats until a pass asks for none; then measures kScrollCycles passes of each kind of frame.
ScrollResult measureScroll(QScrollBar& bar, QWidget& surface, int range, DecodedImageCache* cache) {
  int decodes = 0;
  std::unique_ptr<QObject> counting = std::make_unique<QObject>();
  if (cache != nullptr) QObject::connect(cache, &DecodedImageCache::imageReady, counting.get(), [&decodes] { ++decodes; });
  for (int warmUp = 0; warmUp < 4; ++warmUp) {
    const int before = decodes;
    scrollPasses(bar, surface, range, FrameKind::WholeSurface, 1);
    if (cache != nullptr) runEventsUntil([cache] { return cache->pendingCount() == 0; }, "the photo decodes");
    if (decodes == before && warmUp > 0) break;
  }
  runEventsFor(FadeInImageWidget::kFadeInMs + 100);
  decodes = 0;
  ScrollResult result;
  result.whole = scrollPasses(bar, surface, range, FrameKind::WholeSurface, kScrollCycles);
  result.scheduled = scrollPasses(bar, surface, range, FrameKind::Scheduled, kScrollCycles);
  result.decodesWhileMeasured = decodes;
  return result;
}

void printFrames(const std::string& what, const char* kind, const Frames& frames, bench::Verdicts& verdicts) {
  const Spread spread = bench::spread_of(frames.ms);
  std::printf("    %s: %zu frames: median %.2f ms, p99 %.2f ms; max %.2f ms", kind, frames.ms.size(), spread.median,
              spread.p99, spread.max);
  if (frames.unpainted > 0) std::printf(" (%d frames painted nothing)", frames.unpainted);
  std::printf("\n");
  verdicts.below(what + ", " + kind + ", p99 frame", spread.p99, kFrameLimitMs, "ms");
}

void printScroll(const char* what, int range, const ScrollResult& result, bench::Verdicts& verdicts) {
  std::printf("  scroll of %s, %d px down and back up %d times at %d px a frame:\n", what, range, kScrollCycles, kStepPx);
  printFrames(what, "whole surface repainted each frame", result.whole, verdicts);
  printFrames(what, "the frame Qt schedules (uncovered strip)", result.scheduled, verdicts);
  std::printf("    photo decodes started while measured: %d\n", result.decodesWhileMeasured);
}

void printFirstPaint(const char* what, const std::vector<double>& rounds, bench::Verdicts& verdicts) {
  const Spread spread = bench::spread_of(rounds);
  std::printf("  %s: median %.1f ms, max %.1f ms over %d views\n", what, spread.median, spread.max, kFirstPaintRounds);
  verdicts.below(std::string(what) + ", slowest", spread.max, kFirstPaintLimitMs, "ms");
}

enum class AvatarsWanted { All, Visible };

// The person list's avatars; `Visible`: those the list's viewport shows.
std::vector<FaceBoxAvatarWidget*> avatarsOf(ClusteredView& view, AvatarsWanted wanted) {
  std::vector<FaceBoxAvatarWidget*> avatars;
  for (const QPointer<QWidget>& tile : view.personList()->grid()->tiles()) {
    auto* person = qobject_cast<ClusterItemWidget*>(tile.data());
    if (person == nullptr || person->avatar() == nullptr) continue;
    if (wanted == AvatarsWanted::Visible && person->avatar()->visibleRegion().isEmpty()) continue;
    avatars.push_back(person->avatar());
  }
  return avatars;
}

bool anyDecoding(const std::vector<FaceBoxAvatarWidget*>& avatars) {
  return std::any_of(avatars.begin(), avatars.end(), [](const FaceBoxAvatarWidget* avatar) { return avatar->isDecoding(); });
}

class Bench {
 public:
  explicit Bench(const QString& root)
      : _database(AppDatabaseConfig::inFolder(root, QStringLiteral("bench"))),
        _projects(_database, systemAppClock()),
        _images(_database, systemAppClock()),
        _clusters(_database, systemAppClock()),
        _faces(_database),
        _photoFolder(root + QStringLiteral("/photos")) {
    QDir().mkpath(_photoFolder);
    for (int seed = 0; seed < kDistinctPictures; ++seed) {
      const QString path = QStringLiteral("%1/picture_%2.jpg").arg(_photoFolder).arg(seed);
      if (!picture(seed).save(path, "JPEG", 90)) throw std::runtime_error("cannot write " + path.toStdString());
      _pictures.push_back(path);
    }
  }

  void runUnclustered() {
    const bench::Clock::time_point building = bench::Clock::now();
    const std::int64_t projectId = storeProject(_projects, _images, QStringLiteral("bench unclustered"),
                                                linkPhotos(_photoFolder, QStringLiteral("u"), kUnclusteredPhotos, _pictures));
    std::printf("not yet clustered: %d photos stored in %.1f s\n", kUnclusteredPhotos, bench::seconds_since(building));

    std::vector<double> firstPaints, reads, decodedPaints;
    std::unique_ptr<QWidget> window;
    UnclusterView* view = nullptr;
    for (int round = 0; round < kFirstPaintRounds; ++round) {
      window = newWindow();  // the last round's view goes first, with its registration
      const bench::Clock::time_point start = bench::Clock::now();
      Project project = readProject(projectId);
      std::vector<ImageModel> photos = test_support::runUntilDone(_images.getProjectImages(projectId));
      reads.push_back(bench::ms_since(start));
      if (photos.size() != static_cast<std::size_t>(kUnclusteredPhotos)) throw std::runtime_error("the project's photos did not read back");
      view = new UnclusterView(unclusterContext(), std::move(project), std::move(photos), std::nullopt, window.get());
      view->setGeometry(window->rect());
      window->show();
      paintUntilCellsShown(*window, view->imageCache());
      firstPaints.push_back(bench::ms_since(start));
      runEventsUntil([view] { return view->imageCache().pendingCount() == 0; }, "the visible photos' decodes");
      paintWindow(*window);
      decodedPaints.push_back(bench::ms_since(start));
    }
    if (!view->showsGrid()) throw std::runtime_error("the view does not show its photo grid");
    printFirstPaint("first paint (project and 5,000 photo rows read, view built, window painted)", firstPaints, verdicts);
    std::printf("    of which reading the rows: median %.1f ms\n", bench::median(reads));
    std::printf("  visible photos decoded and painted: median %.1f ms from the start (no limit)\n", bench::median(decodedPaints));

    FcUnclusterPhotoGrid* grid = view->grid();
    QScrollBar& bar = *grid->verticalScrollBar();
    const int range = std::min(bar.maximum(), grid->photoRect(kScrolledPhotos - 1).bottom() - grid->viewport()->height());
    std::printf("  grid: %d columns of %d px cells; the scroll passes the first %d photos\n", grid->columns(),
                grid->cellSide(), kScrolledPhotos);
    printScroll("the photo grid", range, measureScroll(bar, *grid->viewport(), range, &view->imageCache()), verdicts);
  }

  void runClustered() {
    const int photoCount = [] {
      int sum = 0;
      for (int person = 0; person < kPersons; ++person) sum += personPhotoCount(person);
      return sum;
    }();
    const bench::Clock::time_point building = bench::Clock::now();
    const std::vector<QString> paths = linkPhotos(_photoFolder, QStringLiteral("c"), photoCount, _pictures);
    const std::int64_t projectId = storeProject(_projects, _images, QStringLiteral("bench clustered"), paths);
    storeClustering(_clusters, paths, projectId);
    std::printf("clustered: %d persons over %d photos stored in %.1f s\n", kPersons, photoCount, bench::seconds_since(building));

    std::vector<double> ringPaints, firstPaints, avatarPaints;
    std::unique_ptr<QWidget> window;
    ClusteredView* view = nullptr;
    for (int round = 0; round < kFirstPaintRounds; ++round) {
      window = newWindow();  // the last round's view goes first, with its registration
      const bench::Clock::time_point start = bench::Clock::now();
      view = new ClusteredView(clusteredContext(), readProject(projectId), window.get());
      view->setGeometry(window->rect());
      window->show();
      paintWindow(*window);
      ringPaints.push_back(bench::ms_since(start));
      FcClusteredController* controller = view->controller();
      if (controller == nullptr) throw std::runtime_error("the clustered view has no controller");
      runEventsUntil([controller, view] {
        return !controller->isLoading() && !controller->isLoadingImages() && view->photoPane()->grid() != nullptr;
      }, "the clustered view's load");
      paintUntilCellsShown(*window, view->imageCache());
      firstPaints.push_back(bench::ms_since(start));
      // The avatars decode off the UI thread: the frame that shows every visible one.
      runEventsUntil([view] { return !anyDecoding(avatarsOf(*view, AvatarsWanted::Visible)); }, "the visible avatars' decodes");
      paintWindow(*window);
      avatarPaints.push_back(bench::ms_since(start));
      // The photos and avatars the view asked for, so that no decode of this view runs into the next one.
      runEventsUntil([view] {
        return view->imageCache().pendingCount() == 0 && !anyDecoding(avatarsOf(*view, AvatarsWanted::All));
      }, "the photos' and avatars' decodes");
    }
    checkClusteredContent(*view);
    printAvatarCost(*view);
    std::printf("    the controller's load alone (project, persons, first person's photos; no view): median %.1f ms\n",
                medianControllerLoadMs(projectId));
    printFirstPaint("first frame (the loading ring)", ringPaints, verdicts);
    printFirstPaint("first paint with content (project read, persons listed, first person's photos listed)", firstPaints, verdicts);
    std::printf("  every visible avatar (%zu) decoded and painted: median %.1f ms, max %.1f ms from the start (no limit)\n",
                avatarsOf(*view, AvatarsWanted::Visible).size(), bench::median(avatarPaints), bench::spread_of(avatarPaints).max);

    QScrollArea* list = view->personList()->scrollArea();
    const int listRange = list->verticalScrollBar()->maximum();
    printScroll("the person list (200 persons)", listRange,
                measureScroll(*list->verticalScrollBar(), *list->viewport(), listRange, nullptr), verdicts);
    FcClusteredPhotoGrid* grid = view->photoPane()->grid();
    std::printf("  photo grid: %d columns of %d px tiles\n", grid->columns(), grid->side());
    const int gridRange = grid->verticalScrollBar()->maximum();
    printScroll("the first person's photos (96)", gridRange,
                measureScroll(*grid->verticalScrollBar(), *grid->viewport(), gridRange, &view->imageCache()), verdicts);
  }

  bench::Verdicts verdicts;  // the goals the runs above checked

 private:
  Project readProject(std::int64_t projectId) {
    std::optional<Project> project = test_support::runUntilDone(_projects.getProject(projectId));
    if (!project) throw std::runtime_error("a stored project did not read back");
    return std::move(*project);
  }

  FcUnclusterViewContext unclusterContext() {
    FcUnclusterViewContext context;
    context.registry = &_registry;
    context.clock = systemAppClock();
    context.makeController = [this](const Project& project) {
      return std::make_unique<FcUnclusterController>(
          project, FcUnclusterControllerDeps{.database = _database,
                                             .events = _events,
                                             .clock = systemAppClock(),
                                             .view = std::make_shared<OverlayViewUtil>()});
    };
    return context;
  }

  FcClusteredViewContext clusteredContext() {
    FcClusteredViewContext context;
    context.registry = &_registry;
    context.makeController = [this](const Project& project) {
      return std::make_unique<FcClusteredController>(project, _database, _events, systemAppClock());
    };
    context.events = &_events;
    context.clock = systemAppClock();
    // Every photo has its size stored; a photo without one is measured by Qt here rather than by the engine.
    context.readDimensions = [](QString path) -> QCoro::Task<bridge::ImageDimensions> {
      const QSize size = QImageReader(path).size();
      co_return bridge::ImageDimensions{static_cast<std::uint32_t>(size.width()), static_cast<std::uint32_t>(size.height())};
    };
    context.loadFaces = [this](std::int64_t imageId) { return _faces.getImageFaces(imageId); };
    context.uncaught = [](std::exception_ptr error) {
      std::fprintf(stderr, "clustered view operation failed: %s\n", qPrintable(fcErrorText(error)));
    };
    // The photo sidebar, as the app makes it beside the photo pane.
    context.makeSidebar = [this](const FcClusteredViewScope& scope) -> std::unique_ptr<QWidget> {
      FcImageDetailSidebarContext sidebar =
          FcImageDetailSidebarContext::forClusteredView(scope, systemAppClock(), &_registry);
      sidebar.loadClusterName = [this](std::int64_t clusterId) { return _clusters.getClusterName(clusterId); };
      return std::make_unique<ImageDetailSidebar>(std::move(sidebar));
    };
    return context;
  }

  // The view shows what was stored: every person with an avatar, and the first person's photos.
  static void checkClusteredContent(ClusteredView& view) {
    int persons = 0;
    int avatars = 0;
    for (const QPointer<QWidget>& tile : view.personList()->grid()->tiles()) {
      auto* person = qobject_cast<ClusterItemWidget*>(tile.data());
      if (person == nullptr) continue;
      ++persons;
      const FaceBoxAvatarWidget* avatar = person->avatar();
      if (avatar != nullptr && avatar->image() != nullptr && !avatar->image()->image().isNull()) ++avatars;
    }
    const std::size_t shownPhotos = view.photoPane()->grid()->images().size();
    std::printf("  shown: %d person tiles, %d with a decoded avatar; %zu photos of the first person\n", persons, avatars, shownPhotos);
    if (persons != kPersons || shownPhotos != static_cast<std::size_t>(kFirstPersonPhotos))
      throw std::runtime_error("the clustered view does not show the stored persons");
  }

  double medianControllerLoadMs(std::int64_t projectId) {
    std::vector<double> rounds;
    for (int round = 0; round < kFirstPaintRounds; ++round) {
      const bench::Clock::time_point start = bench::Clock::now();
      FcClusteredController controller(readProject(projectId), _database, _events, systemAppClock());
      controller.onInit();
      runEventsUntil([&controller] { return !controller.isLoading() && !controller.isLoadingImages(); }, "the controller's load");
      rounds.push_back(bench::ms_since(start));
      controller.onClose();
    }
    return bench::median(rounds);
  }

  // The avatars decode their photos off the UI thread, one decode each: the decodes of the last view, and
  // the same number of decodes timed alone on one thread.
  void printAvatarCost(ClusteredView& view) const {
    int decodes = 0;
    std::optional<FaceBoxAvatarPlan> plan;
    for (FaceBoxAvatarWidget* avatar : avatarsOf(view, AvatarsWanted::All)) {
      if (avatar->image() == nullptr) continue;
      ++decodes;
      if (!plan) plan = avatar->plan();
    }
    if (!plan) return;
    const bench::Clock::time_point start = bench::Clock::now();
    for (int n = 0; n < decodes; ++n) {
      FadeInImageSource source;
      source.filePath = _pictures[static_cast<std::size_t>(n % kDistinctPictures)];
      source.cacheWidth = plan->decodeWidth;
      source.cacheHeight = plan->decodeHeight;
      if (decodeFadeInImage(source).isNull()) throw std::runtime_error("an avatar's photo did not decode");
    }
    std::printf("    avatar photo decodes (off the UI thread): %d at %d × %d, %.1f ms when timed alone\n", decodes,
                plan->decodeWidth, plan->decodeHeight, bench::ms_since(start));
  }

  AppDatabase _database;
  ProjectRepository _projects;
  ImageRepository _images;
  ClusterRepository _clusters;
  FaceRepository _faces;
  EventBus _events;
  ServiceRegistry _registry;
  QString _photoFolder;
  std::vector<QString> _pictures;
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  try {
    QTemporaryDir dir;
    if (!dir.isValid()) throw std::runtime_error("no temporary folder");
    registerAppDocumentsRoot(dir.path());
    std::printf("face-clustering views on Qt platform \"%s\" (frames painted into its backing store), window %d × %d\n",
                qPrintable(QGuiApplication::platformName()), kWindowSize.width(), kWindowSize.height());
    std::printf("load average at start: %s\n", qPrintable(loadAverage()));
    int status = 1;
    {
      Bench bench(dir.path());
      bench.runUnclustered();
      bench.runClustered();
      // The verdict is the program's last line.
      std::printf("load average at end: %s\n", qPrintable(loadAverage()));
      status = bench.verdicts.finish();
    }
    resetAppDocumentsPathCache();
    return status;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_fc_views: %s\n", error.what());
    return 2;
  }
}
