// The best-group project page on the real engine library, over a project of 300 photos of four persons (3000 ×
// 2000 JPEG files) stored through the app's repositories. First, opening it: from the card click's handler (the
// page built with its controllers and shown in the window, as the pane's open does) to the strip and the preview
// first painted with their pictures (the strip's visible tiles decoded at the strip's decode width, the current
// photo decoded at its preview size; the window then painted). Each round opens a fresh page, its controllers
// starting cold; the files stay in the page cache. Beside it: `vipsthumbnail` making the thumbnails of the same
// visible tiles at that width, in one run and dealt over as many runs at once as Qt's pool has threads (the tiles
// decode on that pool). Second, the page's update after a change notice of its detail controller: the strip's
// 300 tiles rebuilt (each tile's display path looks for the photo's fused preview and baked base on disk), the
// top bar, the preview's inputs and the tool panel, then with the window painted; beside it a plain stat(2) of the
// same 600 paths. Ratios of the medians of the rounds. Qt's offscreen platform; the figures hold whatever time
// the system gave other processes, so the load average is printed beside them.
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QThreadPool>
#include <QTimer>
#include <qcoro/qcorotask.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/sqlite_database.h"
#include "optimal_group_photo/controller/ogp_project_detail_controller.h"
#include "optimal_group_photo/controller/ogp_uncluster_controller.h"
#include "optimal_group_photo/data/ogp_cluster_repository.h"
#include "optimal_group_photo/data/ogp_image_repository.h"
#include "optimal_group_photo/data/ogp_preview_paths.h"
#include "optimal_group_photo/data/ogp_project_repository.h"
#include "optimal_group_photo/page/detail/ogp_project_detail_page.h"
#include "optimal_group_photo/page/ogp_image_import_ui.h"
#include "optimal_group_photo/page/strip/ogp_photo_strip.h"
#include "optimal_group_photo/preview/ogp_file_fade_in.h"
#include "optimal_group_photo/preview/ogp_image_face_overlay.h"
#include "page/component/common/decoded_image_cache.h"
#include "routes/service_registry.h"
#include "support/bench_ogp_world.h"
#include "support/bench_photos.h"
#include "support/bench_rounds.h"
#include "support/bench_timing.h"
#include "support/bench_vips_thumbnails.h"
#include "support/pump_until.h"
#include "support/bench_verdicts.h"
#include "utils/app_clock.h"
#include "utils/event_bus.h"
#include "utils/view_util.h"

namespace {

constexpr int kRounds = 5;
constexpr int kPhotos = 300;
constexpr int kPersons = 4;
constexpr int kDistinctPictures = 12;  // the photo files are hard links to these
constexpr std::uint32_t kPhotoWidth = 3000;
constexpr std::uint32_t kPhotoHeight = 2000;
constexpr std::int64_t kProjectId = 1;  // the first project of a new database

// Where person `p` stands on photo `n`: a row of heads, moved a little per photo.
QRect faceBoxOf(int p, int n) { return {500 + 550 * p + 20 * (n % 7), 700 + 15 * (n % 5), 240, 300}; }

// The engine's answer for the photos as an import stores it: four persons on every photo, one cluster each.
void describeFaces(const std::vector<QString>& photos, std::vector<bridge::ImageFaceResult>& images,
                   std::vector<bridge::FaceCluster>& clusters) {
  clusters.resize(kPersons);
  std::uint64_t faceIndex = 0;
  for (int n = 0; n < static_cast<int>(photos.size()); ++n) {
    bridge::ImageFaceResult image;
    image.image_path = photos[static_cast<std::size_t>(n)].toStdString();
    image.width = kPhotoWidth;
    image.height = kPhotoHeight;
    for (int p = 0; p < kPersons; ++p) {
      const QRect box = faceBoxOf(p, n);
      bridge::FaceDetection face;
      face.box = {static_cast<float>(box.x()), static_cast<float>(box.y()), static_cast<float>(box.width()),
                  static_cast<float>(box.height())};
      face.score = 0.9F;
      image.faces.push_back(face);
      std::vector<float> embedding(kPersons, 0.1F);
      embedding[static_cast<std::size_t>(p)] = 1.0F;
      image.embeddings.push_back(std::move(embedding));
      bridge::FaceCluster& cluster = clusters[static_cast<std::size_t>(p)];
      cluster.cluster_id = static_cast<std::uint64_t>(p);
      if (cluster.face_indices.empty()) cluster.representative_face_index = faceIndex;
      cluster.face_indices.push_back(faceIndex++);
      cluster.face_count = cluster.face_indices.size();
    }
    images.push_back(std::move(image));
  }
}

// 300 photos of four persons in a folder of their own, each file a hard link to one of a few generated 3000 × 2000
// JPEGs, stored through the app's repositories as an import leaves them. Returns the photos' paths in project
// order.
std::vector<QString> makeProject(bench::OgpBenchWorld& world) {
  const QString folder = QString::fromStdString(world.root.path("photos"));
  if (!QDir().mkpath(folder)) throw std::runtime_error("cannot create the photo folder");
  const std::vector<QString> photos =
      bench::linked_photos(folder, kPhotos, kDistinctPictures, kPhotoWidth, kPhotoHeight, 1);
  std::vector<OgpImageEntry> entries;
  for (const QString& path : photos)
    entries.push_back({path, std::nullopt, std::int64_t{kPhotoWidth}, std::int64_t{kPhotoHeight}, QFileInfo(path).size()});
  OgpProjectRepository projects(world.database, world.clock);
  const std::int64_t id = QCoro::waitFor(projects.createProject(true, QStringLiteral("三百张合影")));
  if (id != kProjectId) throw std::runtime_error("the project did not get the expected id");
  QCoro::waitFor(OgpImageRepository(world.database, world.clock).batchInsertImages(std::move(entries), id));
  std::vector<bridge::ImageFaceResult> faces;
  std::vector<bridge::FaceCluster> clusters;
  describeFaces(photos, faces, clusters);
  QCoro::waitFor(world.database.runWrite([&](SqliteConnection& db) {
    OgpClusterRepository::saveClusterResult(db, clusters, faces, id, 0);
    return true;
  }));
  QCoro::waitFor(projects.updateProjectStats(id));
  return photos;
}

// The two files each photo's display path looks for before falling back to the photo itself.
std::vector<std::string> displayPathCandidates(const QString& folder, int photos) {
  std::vector<std::string> paths;
  for (std::int64_t id = 1; id <= photos; ++id) {
    paths.push_back(QFile::encodeName(ogpFusedPreviewPath(folder, id)).toStdString());
    paths.push_back(QFile::encodeName(ogpBakedImagePath(folder, id)).toStdString());
  }
  return paths;
}

// Milliseconds for stat(2) of every path, found or not.
double statMs(const std::vector<std::string>& paths) {
  struct stat info {};
  const auto start = bench::Clock::now();
  for (const std::string& path : paths) ::stat(path.c_str(), &info);
  return bench::ms_since(start);
}

constexpr QSize kWindowSize{1440, 900};
constexpr int kSettleMs = 100;

// The page's setting beside the bench world: the registry that holds its controllers, the bus and the app's
// clock (the page's waits are real ones).
struct PageWorld {
  explicit PageWorld(bench::OgpBenchWorld& setting) : setting(setting) {}

  bench::OgpBenchWorld& setting;
  ServiceRegistry registry;
  EventBus events;
  std::shared_ptr<AppClock> clock = systemAppClock();
  std::shared_ptr<bench::PrintingViewUtil> view = std::make_shared<bench::PrintingViewUtil>();

  // As the running app builds them, on the bench world's database and engine clients.
  OgpProjectDetailPageDeps deps() {
    OgpProjectDetailPageDeps deps;
    deps.registry = &registry;
    deps.events = &events;
    deps.clock = clock;
    deps.makeDetailController = [this](const OgpProject& project, OgpDetailControllerServices lent) {
      OgpProjectDetailControllerDeps controllerDeps{setting.database, events,        lent.view, setting.engine,
                                                    setting.importEngine, setting.packs, [] { return true; }, clock};
      controllerDeps.displayCache = &lent.images;
      controllerDeps.debugLog = [](const QString&) {};  // the warm-up's missing face models are no news here
      return std::make_unique<OgpProjectDetailController>(project, std::move(controllerDeps));
    };
    deps.makeUnclusterController = [this](const OgpProject& project, QWidget* page) {
      OgpUnclusterControllerDeps controllerDeps{
          .database = setting.database,
          .events = events,
          .engine = setting.importEngine,
          .clock = clock,
          .runImport = [clock = clock](QWidget* over, QStringList paths, std::function<void()> stopEngine,
                                       OgpImageImportService& service) {
            return OgpImageImportUi::runWithDialog(over, std::move(paths), std::move(stopEngine), service, clock);
          },
      };
      controllerDeps.overlayContext = [context = QPointer<QWidget>(page)]() -> QWidget* { return context.data(); };
      return std::make_unique<OgpUnclusterController>(project, std::move(controllerDeps));
    };
    deps.engineHold.clearLayerCache = [this] { return setting.engine.clearLayerCache(); };
    deps.engineHold.releasePack = [](QString) -> QCoro::Task<> { co_return; };
    deps.view = view;
    return deps;
  }
};

// The rows whose thumbnails the strip's viewport shows.
std::vector<int> visibleRows(OgpPhotoStrip& strip) {
  std::vector<int> rows;
  const QRect shown = strip.viewport()->rect();
  for (int row = 0; row < strip.stripModel().rowCount(); ++row) {
    if (strip.thumbRect(row).intersects(shown)) rows.push_back(row);
  }
  return rows;
}

// Every visible tile's thumbnail decoded, at the size the strip's tiles paint it from.
bool stripDecoded(OgpPhotoStrip& strip) {
  if (!strip.isVisible() || strip.stripModel().rowCount() != kPhotos) return false;
  const std::vector<int> rows = visibleRows(strip);
  return !rows.empty() && std::ranges::all_of(rows, [&](int row) {
    const OgpStripTile* tile = strip.stripModel().tile(row);
    const std::optional<QImage> thumb = strip.images().image(tile->thumbFile, QSize(kOgpStripThumbDecodeWidth, 0));
    if (thumb && thumb->isNull()) throw std::runtime_error("a thumbnail did not decode");
    return thumb.has_value();
  });
}

bool previewDecoded(const OgpProjectDetailPage& page) {
  return page.previewState() == OgpProjectDetailPage::PreviewState::pane && page.preview() != nullptr &&
         !page.preview()->photoLayer()->image().isNull();
}

// What the page shows, for a message when it never shows its pictures.
std::string pageState(OgpProjectDetailPage& page) {
  OgpPhotoStrip* strip = page.strip();
  const std::string tiles = strip == nullptr ? "no strip" : std::to_string(strip->stripModel().rowCount()) + " tiles, " +
                                                                std::to_string(visibleRows(*strip).size()) + " shown";
  return "body " + std::to_string(static_cast<int>(page.body())) + ", preview state " +
         std::to_string(static_cast<int>(page.previewState())) + ", " + tiles + ", preview photo " +
         (page.preview() != nullptr && !page.preview()->photoLayer()->image().isNull() ? "decoded" : "not decoded") +
         " after " + std::to_string(page.preview() != nullptr ? page.preview()->photoLayer()->decodeCount() : 0) +
         " decodes of " + (page.preview() != nullptr ? page.preview()->photoLayer()->key().toStdString() : "nothing");
}

// Waits for the strip's visible tiles and the preview to hold their pictures.
void waitForPictures(OgpProjectDetailPage& page) {
  const bool shown = test_support::pumpUntil(
      [&] { return page.strip() != nullptr && stripDecoded(*page.strip()) && previewDecoded(page); });
  if (!shown) throw std::runtime_error("the page never showed its pictures: " + pageState(page));
}

OgpProject storedProject(bench::OgpBenchWorld& world) {
  const std::optional<OgpProject> project =
      QCoro::waitFor(OgpProjectRepository(world.database, world.clock).getProject(kProjectId));
  if (!project) throw std::runtime_error("the project is missing");
  return *project;
}

// The page closed as its close control leaves it: its controllers removed, their work ended.
void closePage(std::unique_ptr<OgpProjectDetailPage> page) {
  page.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // What the controllers' ends posted runs before the next round starts.
  QEventLoop loop;
  QTimer::singleShot(kSettleMs, &loop, &QEventLoop::quit);
  loop.exec();
}

struct Opened {
  double paintedMs = 0;
  std::vector<std::string> visibleThumbs;
};

Opened openOnce(PageWorld& world, QWidget& window, const OgpProject& project) {
  const auto start = bench::Clock::now();
  auto page = std::make_unique<OgpProjectDetailPage>(world.deps(), project, std::nullopt, &window);
  page->setGeometry(window.rect());
  page->show();
  waitForPictures(*page);
  window.repaint();
  Opened opened;
  opened.paintedMs = bench::ms_since(start);
  for (int row : visibleRows(*page->strip())) {
    const OgpStripTile* tile = page->strip()->stripModel().tile(row);
    opened.visibleThumbs.push_back(QFile::encodeName(tile->thumbFile).toStdString());
  }
  QCoro::waitFor(page->controller()->idle());
  closePage(std::move(page));
  return opened;
}

void benchOpening(PageWorld& world, const std::vector<QString>& photos) {
  QWidget window;
  window.resize(kWindowSize);
  window.show();
  const OgpProject project = storedProject(world.setting);
  std::printf("ogp page, a project of %zu %ux%u photos of %d persons; %d rounds after one warm-up, load average %.1f\n",
              photos.size(), kPhotoWidth, kPhotoHeight, kPersons, kRounds, bench::load_average());
  std::vector<double> painted;
  Opened last;
  for (int round = 0; round <= kRounds; ++round) {
    last = openOnce(world, window, project);
    if (round > 0) painted.push_back(last.paintedMs);  // the first warms the files, the engine and Qt's plugins
  }
  std::printf("the strip shows %zu tiles, decoded %d wide on Qt's pool of %d threads\n", last.visibleThumbs.size(),
              kOgpStripThumbDecodeWidth, QThreadPool::globalInstance()->maxThreadCount());
  bench::print_figures("card click to the strip and the preview painted", bench::figures_of(painted));

  bench::TempDir out("bench_ogp_page_vips");
  const int threads = QThreadPool::globalInstance()->maxThreadCount();
  std::vector<double> oneRun, spread;
  for (int round = 0; round <= kRounds; ++round) {
    const double one = bench::vips_thumbnails_ms(last.visibleThumbs, kOgpStripThumbDecodeWidth, out, 1);
    const double many = bench::vips_thumbnails_ms(last.visibleThumbs, kOgpStripThumbDecodeWidth, out, threads);
    if (round == 0) continue;
    oneRun.push_back(one);
    spread.push_back(many);
  }
  const std::string what = "vipsthumbnail -s " + std::to_string(kOgpStripThumbDecodeWidth) + " of the " +
                           std::to_string(last.visibleThumbs.size()) + " shown tiles' photos";
  bench::print_figures((what + ", one run").c_str(), bench::figures_of(oneRun));
  bench::print_figures(("the same over " + std::to_string(threads) + " runs at once, one thread each").c_str(),
                       bench::figures_of(spread));
  std::printf("opening against vipsthumbnail: %.2fx its time in one run, %.2fx over %d runs (load average %.1f)\n",
              bench::median(painted) / bench::median(oneRun), bench::median(painted) / bench::median(spread), threads,
              bench::load_average());
}

void benchUpdate(PageWorld& world) {
  constexpr int kUpdates = 20;  // per round, after one
  QWidget window;
  window.resize(kWindowSize);
  window.show();
  auto page = std::make_unique<OgpProjectDetailPage>(world.deps(), storedProject(world.setting), std::nullopt, &window);
  page->setGeometry(window.rect());
  page->show();
  waitForPictures(*page);
  QCoro::waitFor(page->controller()->idle());
  const std::vector<std::string> paths = displayPathCandidates(page->controller()->project().path, kPhotos);

  std::vector<double> updated, painted, stats;
  for (int round = 0; round <= kRounds; ++round) {
    double update = 0, paint = 0, stat = 0;
    for (int i = 0; i < kUpdates; ++i) {
      const auto start = bench::Clock::now();
      Q_EMIT page->controller()->changed();
      update += bench::ms_since(start);
      window.repaint();
      paint += bench::ms_since(start);
      stat += statMs(paths);
    }
    if (page->strip()->stripModel().rowCount() != kPhotos) throw std::runtime_error("the update lost tiles");
    if (round == 0) continue;
    updated.push_back(update / kUpdates);
    painted.push_back(paint / kUpdates);
    stats.push_back(stat / kUpdates);
  }
  std::printf("ogp page update after a controller change, %d photos (mean of %d updates a round, load average %.1f)\n",
              kPhotos, kUpdates, bench::load_average());
  bench::print_figures("the page's update (strip tiles with display paths, bar, preview)", bench::figures_of(updated));
  bench::print_figures("the same with the window painted", bench::figures_of(painted));
  bench::print_figures("stat(2) of the same 600 paths", bench::figures_of(stats));
  std::printf("update against the plain stat: %.2fx, %.2fx painted (load average %.1f)\n",
              bench::median(updated) / bench::median(stats), bench::median(painted) / bench::median(stats),
              bench::load_average());
  closePage(std::move(page));
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  return bench::run_without_goals("bench_ogp_page", [&](bench::Verdicts&) {
    bench::OgpBenchWorld setting("bench_ogp_page", kProjectId);
    const std::vector<QString> photos = makeProject(setting);
    PageWorld world(setting);
    benchOpening(world, photos);
    benchUpdate(world);
  });
}
