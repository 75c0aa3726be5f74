// The face flyout of a best-group photo on the real engine library, opened on a person with 40 other photos in
// the project (6000 × 4000 JPEG files): from the tap (ogpOnFaceTap: the donor rows read, the flyout built and
// laid out over its barrier, the target face's engine warm-up started) to every donor tile painted with its
// decoded photo (each tile's avatar decodes its photo off the UI thread at the decode width its plan picks; the
// window is then painted into its backing store and the whole donor grid, scrolled-away tiles too, rendered once).
// Each round opens a fresh detail controller, so that the engine's warm-up starts cold. Beside it:
// `vipsthumbnail` making the same 40 photos' thumbnails at that decode width (shrink-on-load, with its JPEG
// encode), in one run and dealt over as many runs at once as Qt's pool has threads (the tiles decode on that pool).
// Ratios of the medians of the rounds. Qt's offscreen platform; the figures hold whatever time the
// system gave other processes, so the load average is printed beside them.
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QThreadPool>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/app_database.h"
#include "data/face/face_feature.h"
#include "data/sqlite_database.h"
#include "optimal_group_photo/controller/ogp_project_detail_controller.h"
#include "optimal_group_photo/data/ogp_project_repository.h"
#include "optimal_group_photo/tools/ogp_face_flyout.h"
#include "optimal_group_photo/tools/ogp_face_flyout_actions.h"
#include "optimal_group_photo/tools/ogp_replacement_face_pick_tile.h"
#include "page/component/common/app_flyout_controller.h"
#include "page/component/face/face_box_avatar_widget.h"
#include "support/bench_ogp_world.h"
#include "support/bench_photos.h"
#include "support/bench_rounds.h"
#include "support/bench_timing.h"
#include "support/bench_vips_thumbnails.h"
#include "support/pump_until.h"
#include "support/bench_verdicts.h"
#include "utils/event_bus.h"
#include "utils/view_util.h"

namespace {

constexpr int kRounds = 7;
constexpr int kDonors = 40;
constexpr int kDistinctPictures = 8;  // the 41 photo files are hard links to these
constexpr std::uint32_t kPhotoWidth = 6000;
constexpr std::uint32_t kPhotoHeight = 4000;
constexpr std::int64_t kProjectId = 1;
constexpr std::int64_t kTargetPhotoId = 1;
constexpr QSize kWindowSize{1440, 900};
constexpr QPoint kAnchor{400, 200};

// Where photo `n` keeps its one face of the person: a head of a group photo, moved a little per photo.
QRect faceBoxOf(int n) { return {2400 + 40 * (n % 9), 1300 + 30 * (n % 5), 360, 440}; }

// 41 photos of one person: the tapped one (id 1) and 40 donors; each photo file is a hard link to one of a few
// generated pictures. Returns the donor photos' paths.
std::vector<QString> makeProject(const QString& folder, AppDatabase& database) {
  std::vector<QString> photos = bench::linked_photos(folder, kDonors + 1, kDistinctPictures, kPhotoWidth, kPhotoHeight, 0);
  const QByteArray feature = encodeFaceFeature(std::vector<float>{0.6F, 0.8F});
  QCoro::waitFor(database.runWrite([&](SqliteConnection& db) {
    db.prepare("INSERT INTO ogp_projects (id, name, path, created_at, updated_at) VALUES (?, 'bench', ?, 0, 0)")
        .bind(1, kProjectId)
        .bind(2, folder)
        .run();
    db.prepare("INSERT INTO ogp_clusters (id, project_id, name, is_isolated, created_at, updated_at) "
               "VALUES (1, ?, NULL, 0, 0, 0)")
        .bind(1, kProjectId)
        .run();
    SqliteStatement photo = db.prepare(
        "INSERT INTO ogp_images (id, project_id, path, width, height, created_at) VALUES (?, ?, ?, ?, ?, 0)");
    SqliteStatement face = db.prepare(
        "INSERT INTO ogp_faces (id, image_id, cluster_id, x, y, width, height, feature) VALUES (?, ?, 1, ?, ?, ?, ?, ?)");
    for (int n = 0; n <= kDonors; ++n) {
      const std::int64_t id = n + 1;
      photo.bind(1, id).bind(2, kProjectId).bind(3, photos[n]).bind(4, std::int64_t{kPhotoWidth});
      photo.bind(5, std::int64_t{kPhotoHeight}).run();
      photo.reset();
      const QRect box = faceBoxOf(n);
      face.bind(1, id).bind(2, id).bind(3, box.x()).bind(4, box.y()).bind(5, box.width()).bind(6, box.height());
      face.bindBlob(7, feature).run();
      face.reset();
    }
    db.prepare("UPDATE ogp_clusters SET image_count = ? WHERE id = 1").bind(1, kDonors + 1).run();
    return true;
  }));
  photos.erase(photos.begin());  // the tapped photo is no donor
  return photos;
}

struct FlyoutWorld {
  explicit FlyoutWorld(bench::OgpBenchWorld& setting) : setting(setting) {}

  bench::OgpBenchWorld& setting;
  EventBus events;
  bench::PrintingViewUtil view;

  std::unique_ptr<OgpProjectDetailController> open() {
    // The warm-up's missing face models are no news here.
    return bench::open_detail_controller(setting, events, view, kProjectId, [](const QString&) {});
  }
};

// The tapped face as the page hands it over: its row, the person and the box.
OgpFaceModel tappedFace() {
  const QRect box = faceBoxOf(0);
  OgpFaceModel face;
  face.id = kTargetPhotoId;
  face.imageId = kTargetPhotoId;
  face.clusterId = 1;
  face.x = box.x();
  face.y = box.y();
  face.width = box.width();
  face.height = box.height();
  return face;
}

FaceBoxAvatarWidget* avatarOf(const OgpReplacementFacePickTile* tile) {
  auto* avatar = tile->findChild<FaceBoxAvatarWidget*>();
  if (avatar == nullptr) throw std::runtime_error("a donor tile has no avatar");
  return avatar;
}

bool everyTileDecoded(const OgpFaceFlyout& flyout) {
  return std::ranges::all_of(flyout.donorTiles(), [](const OgpReplacementFacePickTile* tile) {
    const FaceBoxAvatarWidget* avatar = avatarOf(tile);
    return !avatar->isDecoding() && !avatar->showsPlaceholder();
  });
}

void waitFor(const std::function<bool()>& done, const char* what) {
  if (!test_support::pumpUntil(done)) throw std::runtime_error(std::string(what) + " did not happen in time");
}

// The frame the window shows, then every tile of the donor grid, scrolled-away ones too.
void paintTiles(QWidget& window, const OgpFaceFlyout& flyout, QImage& grid) {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  window.repaint();
  QWidget* host = flyout.donorTiles().front()->parentWidget();
  if (grid.size() != host->size()) grid = QImage(host->size(), QImage::Format_ARGB32_Premultiplied);
  grid.fill(Qt::transparent);
  host->render(&grid);
}

struct Opened {
  double shownMs = 0;
  double decodedMs = 0;
  double paintedMs = 0;
  int decodeWidth = 0;
  int decodeHeight = 0;
};

Opened openFlyoutOnce(FlyoutWorld& world, QWidget& window, QWidget& page, QImage& grid) {
  std::unique_ptr<OgpProjectDetailController> controller = world.open();
  const OgpFaceModel face = tappedFace();
  AppFlyoutController flyouts;
  const OgpFaceFlyoutContext context{&page, &world.view, nullptr, &flyouts, world.setting.clock};
  Opened opened;
  const auto start = bench::Clock::now();
  QCoro::waitFor(ogpOnFaceTap(context, *controller, face, kAnchor));
  auto* flyout = qobject_cast<OgpFaceFlyout*>(flyouts.openPanel());
  if (flyout == nullptr) throw std::runtime_error("the tap opened no face flyout");
  opened.shownMs = bench::ms_since(start);
  if (flyout->donorTiles().size() != static_cast<std::size_t>(kDonors)) throw std::runtime_error("donors missing");
  waitFor([flyout] { return everyTileDecoded(*flyout); }, "the donor tiles' decodes");
  opened.decodedMs = bench::ms_since(start);
  paintTiles(window, *flyout, grid);
  opened.paintedMs = bench::ms_since(start);

  for (const OgpReplacementFacePickTile* tile : flyout->donorTiles()) {
    if (avatarOf(tile)->showsDecodeError()) throw std::runtime_error("a donor photo did not decode");
  }
  const std::optional<FaceBoxAvatarPlan>& plan = avatarOf(flyout->donorTiles().front())->plan();
  if (!plan) throw std::runtime_error("a donor tile has no plan");
  opened.decodeWidth = plan->decodeWidth;
  opened.decodeHeight = plan->decodeHeight;
  flyouts.dismissIfOpen();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoro::waitFor(controller->idle());
  controller->onClose();  // drops the engine's warm work base: the next round's tap starts cold
  QCoro::waitFor(controller->idle());
  return opened;
}

void benchOpening(FlyoutWorld& world, const std::vector<QString>& donors) {
  QWidget window;
  window.resize(kWindowSize);
  auto* page = new QWidget(&window);
  page->setGeometry(window.rect());
  window.show();
  QImage grid;

  std::printf("ogp face flyout, a person with %d other %ux%u photos; %d rounds after one warm-up, load average %.1f\n",
              kDonors, kPhotoWidth, kPhotoHeight, kRounds, bench::load_average());
  std::vector<double> shown, decoded, painted;
  Opened last;
  for (int round = 0; round <= kRounds; ++round) {
    last = openFlyoutOnce(world, window, *page, grid);
    if (round == 0) continue;  // the first warms the files, the engine and Qt's image plugins
    shown.push_back(last.shownMs);
    decoded.push_back(last.decodedMs);
    painted.push_back(last.paintedMs);
  }
  std::printf("donor tiles decode their photos at %dx%d on Qt's pool of %d threads\n", last.decodeWidth,
              last.decodeHeight, QThreadPool::globalInstance()->maxThreadCount());
  bench::print_figures("tap to flyout shown (donors read, flyout built and laid out)", bench::figures_of(shown));
  bench::print_figures("tap to every tile's photo decoded", bench::figures_of(decoded));
  bench::print_figures("tap to every tile painted", bench::figures_of(painted));

  bench::TempDir out("bench_ogp_face_flyout_vips");
  const int threads = QThreadPool::globalInstance()->maxThreadCount();
  std::vector<std::string> donorFiles;
  for (const QString& donor : donors) donorFiles.push_back(QFile::encodeName(donor).toStdString());
  std::vector<double> oneRun, spread;
  for (int round = 0; round <= kRounds; ++round) {
    const double one = bench::vips_thumbnails_ms(donorFiles, last.decodeWidth, out, 1);
    const double many = bench::vips_thumbnails_ms(donorFiles, last.decodeWidth, out, threads);
    if (round == 0) continue;
    oneRun.push_back(one);
    spread.push_back(many);
  }
  const std::string width = std::to_string(last.decodeWidth);
  bench::print_figures(("vipsthumbnail -s " + width + " of the same 40 photos, one run").c_str(),
                       bench::figures_of(oneRun));
  bench::print_figures(("the same over " + std::to_string(threads) + " runs at once, one thread each").c_str(),
                       bench::figures_of(spread));
  std::printf("tap to every tile painted against vipsthumbnail: %.2fx its time in one run, %.2fx over %d runs "
              "(load average %.1f)\n",
              bench::median(painted) / bench::median(oneRun), bench::median(painted) / bench::median(spread), threads,
              bench::load_average());
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  return bench::run_without_goals("bench_ogp_face_flyout", [&](bench::Verdicts&) {
    bench::OgpBenchWorld setting("bench_ogp_face_flyout", kProjectId);
    const std::vector<QString> donors = makeProject(setting.folder, setting.database);
    FlyoutWorld world(setting);
    benchOpening(world, donors);
  });
}
