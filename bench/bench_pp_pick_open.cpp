// The pick page's controller opening a project: 5,000 photo rows listed (retouched copies checked, natural
// order) beside the sqlite3 shell reading the same rows (goal: under 3x), and the first scan of a folder of
// 1,000 JPEGs (sizes through the engine, one batch insert) beside `exiftool -fast2 -ImageSize` over the same
// files (goal: no slower). Each round opens a fresh project; both sides must see every photo.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <qcoro/qcorotask.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "bridge_client/engine_lib.h"
#include "data/app_database.h"
#include "data/database_files.h"
#include "pick_photo/controller/pick_photo_controller.h"
#include "pick_photo/controller/pp_app_pick_seams.h"
#include "pick_photo/data/pp_image_repository.h"
#include "pick_photo/data/pp_project_repository.h"
#include "pick_photo/data/pp_settings_repository.h"
#include "support/bench_process.h"
#include "support/bench_rounds.h"
#include "support/bench_pp_quiet_seams.h"
#include "support/bench_temp_dir.h"
#include "support/bench_verdicts.h"

namespace {

// Both benchmarks drive the real controller through openAndList and time it with the same number
// of rounds as the outside tool beside it. The opening rounds share one database, prepared and
// opened once beforehand, while each scan round builds a new database and project, because a scan
// counts as the first one only when no rows exist yet. A wrong photo count or a failed command
// throws, which ends the remaining work and reaches main as an unmeasured verdict.
constexpr int kRows = 5000;
constexpr int kScanned = 1000;
constexpr int kRounds = 5;

using Quiet = bench::PpQuietSeams;

// What a controller borrows by reference. It has to outlive each controller opened on it, and the
// database, declared first, is destroyed last.
struct World {
  explicit World(const QString& folder) : database(AppDatabaseConfig::inFolder(folder, QStringLiteral("bench"))) {}
  AppDatabase database;
  EventBus events;
  Quiet quiet;
};

// The order matters: the project's settings are copied from the default preset, so the preset has
// to exist before the copy, and the project before its settings.
std::int64_t makeProject(World& world, const QString& photoFolder) {
  const std::int64_t projectId = QCoro::waitFor(PpProjectRepository(world.database).createProject(
      QStringLiteral("bench"), photoFolder, std::nullopt));
  QCoro::waitFor(PpSettingsRepository(world.database).ensureDefaultPickPresetIfEmpty());
  QCoro::waitFor(PpSettingsRepository(world.database).createProjectSettingsFromDefaultPickPreset(projectId));
  return projectId;
}

// Opens the project's page controller and waits until its loading (or scan) has ended; the photos listed.
std::size_t openAndList(World& world, std::int64_t projectId, PpPhotoSizes& sizes) {
  // The id must belong to an existing project, since the result is dereferenced unchecked below.
  const auto project = QCoro::waitFor(PpProjectRepository(world.database).getProject(projectId));
  PickPhotoController controller(
      PickPhotoControllerDeps{.database = world.database, .events = world.events, .viewUtil = world.quiet,
                              .telemetry = world.quiet, .sizes = sizes, .preRetouch = world.quiet,
                              .watcher = world.quiet, .server = world.quiet, .imageCache = nullptr,
                              .detachedTasks = nullptr, .clock = systemAppClock(), .shuffleSeed = 1, .ask = {},
                              .debugLog = [](const QString&) {}},
      *project);
  // onInit starts the loading and idle() waits for it. The count is read before onClose, and the
  // second wait lets the closing work end before the controller is destroyed, so nothing runs on
  // into the next round. All of this lies inside the timed section.
  controller.onInit();
  QCoro::waitFor(controller.idle());
  const std::size_t listed = controller.photos().size();
  controller.onClose();
  QCoro::waitFor(controller.idle());
  return listed;
}

void report(const char* name, const bench::BestAndMedian& seconds) {
  std::printf("%-58s best %8.2f ms  median %8.2f ms\n", name, seconds.best * 1e3, seconds.median * 1e3);
}

// Each round is a whole process, so the tool's start-up counts in its time. A failed run throws,
// so it cannot pass for a fast one.
bench::BestAndMedian timeCommand(const bench::Command& command, const char* what) {
  return bench::time_rounds(kRounds, [&] {
    if (!bench::run_timed(command)) throw std::runtime_error(std::string(what) + " failed");
  });
}

void benchOpen(bench::Verdicts& verdicts, const bench::TempDir& root) {
  const QString folder = QString::fromStdString(root.path("open"));
  const QString copies = QString::fromStdString(root.path("open_copies"));
  QDir().mkpath(copies);
  World world(folder);
  const std::int64_t projectId = makeProject(world, QStringLiteral("/bench/shoot"));
  std::vector<PpImage> rows(kRows);
  for (int i = 0; i < kRows; ++i) {
    PpImage& row = rows[static_cast<std::size_t>(i)];
    row.projectId = projectId;
    // Names count down from IMG_5000 to IMG_1 without padding, so neither insertion order nor
    // plain text order (IMG_10 before IMG_2) is the natural order, and the controller has real
    // sorting to do.
    row.name = QStringLiteral("IMG_%1.JPG").arg(kRows - i);
    row.path = QStringLiteral("/bench/shoot/") + row.name;
    row.width = 6000;
    row.height = 4000;
    row.createdAt = i;
  }
  QCoro::waitFor(PpImageRepository(world.database).insertImages(rows));
  // Every other photo has a retouched copy on disk; the rest name a copy that is gone.
  QCoro::waitFor(world.database.runWrite([copies](SqliteConnection& db) {
    // Row 7 gets the path "7.jpg" in the copies folder, whether or not that file exists.
    db.execute(("UPDATE pp_images SET retouched_path = '" + copies.toStdString() + "/' || id || '.jpg'").c_str());
    return true;
  }));
  // Creates empty files for ids 1, 3, 5 up to 4999, 2,500 in all. This relies on the fresh table
  // having numbered its rows from 1 to 5000.
  for (int id = 1; id <= kRows; id += 2) QFile(copies + QStringLiteral("/%1.jpg").arg(id)).open(QIODevice::WriteOnly);

  std::printf("pick page opening a project of %d photo rows; best of %d\n", kRows, kRounds);
  Quiet sizes;
  // The first opening forgets the gone copies; the rounds then time the list as it stays.
  if (openAndList(world, projectId, sizes) != std::size_t{kRows}) throw std::runtime_error("the list missed photos");
  // The count is checked in every round, so a list that came back short cannot be timed as a quick
  // one.
  const bench::BestAndMedian ours = bench::time_rounds(kRounds, [&] {
    if (openAndList(world, projectId, sizes) != std::size_t{kRows}) throw std::runtime_error("the list missed photos");
  });
  report("PickPhotoController open (rows, copies checked, order)", ours);
  const QString databasePath = QDir(folder).filePath(QString::fromLatin1(kDatabaseFileName));
  // The shell reads the same database file, but sorts by name as text and does not check for
  // copies on disk.
  const bench::BestAndMedian peer = timeCommand(
      {.args = {"sqlite3", QFile::encodeName(databasePath).toStdString(),
                "SELECT * FROM pp_images WHERE project_id = " + std::to_string(projectId) + " ORDER BY order_num, name"},
       .output_file = "/dev/null"},
      "sqlite3");
  report("sqlite3 shell, the same rows, output discarded", peer);
  // For example, 30 ms against the shell's 12 ms is 2.5x, within the goal.
  verdicts.below("opening / the sqlite3 shell (best)", ours.best / peer.best, 3.0, "x");
}

void benchScan(bench::Verdicts& verdicts, const bench::TempDir& root) {
  const QString photos = QString::fromStdString(root.path("scan_photos"));
  QDir().mkpath(photos);
  QImage picture(1600, 1067, QImage::Format_RGB32);
  // Gives neighbouring pixels different colours, so the JPEGs are not flat: x = 300, y = 5 becomes
  // red 44, green 5, blue 41.
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb(x % 256, y % 256, (x ^ y) % 256));
  for (int i = 0; i < kScanned; ++i) {
    // One picture is saved under 1,000 names, DSC_0000.JPG to DSC_0999.JPG, so each file has the
    // same size to find.
    if (!picture.save(photos + QStringLiteral("/DSC_%1.JPG").arg(i, 4, 10, QLatin1Char('0')), "JPG", 90))
      throw std::runtime_error("cannot write the photos");
  }
  // Comes before engineClient() is first used, and outside the rounds, so starting the engine is
  // not timed.
  initEngineLib();
  PpEnginePhotoSizes sizes(engineClient());
  std::printf("pick page's first scan of %d JPEGs of 1600 x 1067; best of %d\n", kScanned, kRounds);
  int round = 0;
  const bench::BestAndMedian ours = bench::time_rounds(kRounds, [&] {
    // The counter gives the folders scan_0 to scan_4. Reusing one would find the photos already
    // listed and time an ordinary opening instead. Creating the database and project counts in our
    // time.
    World world(QString::fromStdString(root.path("scan_" + std::to_string(round++))));
    const std::int64_t projectId = makeProject(world, photos);
    if (openAndList(world, projectId, sizes) != std::size_t{kScanned}) throw std::runtime_error("the scan missed photos");
    // The sizes came from the engine, not from the fallback of an engine that failed.
    const auto sized = QCoro::waitFor(world.database.run([](SqliteConnection& db) {
      return db.queryInt64("SELECT COUNT(*) FROM pp_images WHERE width = 1600 AND height = 1067").value_or(0);
    }));
    // Listing all photos is not enough: each row must also hold 1600 x 1067. An empty query result
    // counts as 0 and fails here too.
    if (sized != kScanned) throw std::runtime_error("the engine gave " + std::to_string(sized) + " sizes");
  });
  report("PickPhotoController first scan (engine sizes, one batch)", ours);
  // One process handles the whole folder, so its start-up is paid once per round, not once per
  // photo.
  const bench::BestAndMedian peer = timeCommand(
      {.args = {"exiftool", "-fast2", "-ImageSize", "-q", QFile::encodeName(photos).toStdString()}, .output_file = "/dev/null"},
      "exiftool");
  report("exiftool -fast2 -ImageSize over the folder", peer);
  verdicts.at_most("first scan / exiftool (best)", ours.best / peer.best, 1.0, "x");
}

}  // namespace

int main(int argc, char** argv) {
  // Has to exist before the first QCoro::waitFor, which turns an event loop.
  QCoreApplication app(argc, argv);
  bench::Verdicts verdicts;
  try {
    const bench::TempDir root("bench_pp_pick_open");
    // If this throws, the scan is skipped as well; verdicts already recorded are kept and still
    // reported by finish().
    benchOpen(verdicts, root);
    benchScan(verdicts, root);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_pp_pick_open: %s\n", error.what());
    verdicts.not_measured("the pick page's opening and scan", error.what());
  }
  return verdicts.finish();
}
