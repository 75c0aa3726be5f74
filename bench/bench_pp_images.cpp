// The client selection photo rows: insertImages of 10,000 photos in one batch, and getProjectImages reading
// them back into records, each beside the sqlite3 shell running the same statements on the same schema and
// pragmas (the inserts in one transaction from a generated SQL file, the SELECT with its output discarded).
// Each insert round starts from a fresh copy of the same database; both sides must store every row. Rows per
// second of the best of the rounds.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <fmt/format.h>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/app_database.h"
#include "data/sqlite_database.h"
#include "pick_photo/data/pp_image_repository.h"
#include "support/bench_database_copies.h"
#include "support/bench_process.h"
#include "support/bench_rounds.h"
#include "support/bench_temp_dir.h"
#include "support/bench_timing.h"
#include "support/bench_verdicts.h"

namespace {

constexpr int kPhotos = 10000;
constexpr int kRounds = 5;
// The SELECT, the project row in makeTemplate and the count in checkStored spell this id as a
// literal 1, so all of them must change together.
constexpr std::int64_t kProjectId = 1;
// The pragmas the app's database runs with (its journal mode stays in the file).
constexpr const char* kPragmas = "PRAGMA foreign_keys = ON; PRAGMA synchronous = NORMAL; PRAGMA busy_timeout = 10000;";
constexpr const char* kSelect = "SELECT * FROM pp_images WHERE project_id = 1 ORDER BY order_num ASC, name ASC";

// Names run backwards: i = 0 gives IMG_10000.JPG and i = 9999 gives IMG_00001.JPG. orderNum is
// left untouched, so the records tie on it and the name decides the SELECT's order, which is the
// reverse of the order they are generated in.
std::vector<PpImage> generatedPhotos() {
  std::vector<PpImage> photos(kPhotos);
  for (int i = 0; i < kPhotos; ++i) {
    PpImage& photo = photos[static_cast<std::size_t>(i)];
    photo.projectId = kProjectId;
    // Padding to five digits makes text order equal number order; unpadded, IMG_10000 would sort
    // before IMG_9. A kPhotos above 99999 would need a wider field.
    photo.name = QStringLiteral("IMG_%1.JPG").arg(kPhotos - i, 5, 10, QLatin1Char('0'));
    photo.path = QStringLiteral("/bench/shoot/") + photo.name;
    photo.width = 6000;
    photo.height = 4000;
    // Every third photo gets status 1, which makes 3334 of the 10,000.
    photo.status = i % 3 == 0 ? 1 : 0;
    photo.createdAt = 1'700'000'000'000 + i;
  }
  return photos;
}

// Adds the quotes but doubles none inside the text, so the text must not contain a single quote.
// The generated names and paths have none.
std::string quoted(const QString& text) { return fmt::format("'{}'", text.toStdString()); }

// The same rows as INSERT statements of the repository's columns, in one transaction.
void writeInsertSql(const std::vector<PpImage>& photos, const QString& path) {
  // The file is closed, and its buffer flushed, when this object goes out of scope at the return,
  // which is before the shell is started on it.
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write " + path.toStdString());
  file.write(fmt::format("{}\nBEGIN;\n", kPragmas).c_str());
  for (const PpImage& photo : photos) {
    // Eleven values fill thirteen columns: tags and remark are written as NULL, and the arguments
    // must stay in the order of the column list.
    const std::string line = fmt::format(
        "INSERT INTO pp_images (project_id, path, name, width, height, status, stars, flag, recommended, tags, remark, "
        "order_num, created_at) VALUES ({}, {}, {}, {}, {}, {}, {}, {}, {}, NULL, NULL, {}, {});\n",
        photo.projectId, quoted(photo.path), quoted(photo.name), photo.width, photo.height, photo.status, photo.stars,
        photo.flag, photo.recommended, photo.orderNum, photo.createdAt);
    file.write(line.data(), static_cast<qint64>(line.size()));
  }
  // Without the COMMIT the shell would reach the end of the script with the transaction open, the
  // rows would be rolled back and checkStored would fail the round.
  file.write("COMMIT;\n");
}

// The database as the app creates it, with the project the photos belong to.
void makeTemplate(const QString& folder) {
  AppDatabase database(AppDatabaseConfig::inFolder(folder, QStringLiteral("bench")));
  QCoro::waitFor(database.runWrite([](SqliteConnection& db) {
    db.execute("INSERT INTO pp_projects (id, name, path, created_at, updated_at) VALUES (1, 'bench', '/bench', 0, 0)");
    return true;
  }));
  // Awaited before returning, since the rounds copy this folder afterwards.
  QCoro::waitFor(database.releaseForFullReset());
}

void checkStored(const char* side, const QString& path) {
  SqliteConnection db = SqliteConnection::open(path, SqliteConnection::Mode::ReadWrite);
  // A query without a result counts as -1, which can never equal kPhotos and so fails like a wrong
  // count.
  const std::int64_t rows = db.queryInt64("SELECT COUNT(*) FROM pp_images WHERE project_id = 1").value_or(-1);
  db.close();
  if (rows != kPhotos) throw std::runtime_error(std::string(side) + " stored " + std::to_string(rows) + " photos");
}

double timeInsertImages(const QString& folder, const std::vector<PpImage>& prepared) {
  AppDatabase database(AppDatabaseConfig::inFolder(folder, QStringLiteral("bench")));
  QCoro::waitFor(database.run([](SqliteConnection& db) { return db.userVersion(); }));  // opened before timing
  PpImageRepository images(database);
  std::vector<PpImage> photos = prepared;  // copied outside the timing
  const auto start = bench::Clock::now();
  QCoro::waitFor(images.insertImages(std::move(photos)));
  // The clock is read before the release below, so the time covers the awaited insert and not the
  // shutdown of the database.
  const double seconds = bench::seconds_since(start);
  QCoro::waitFor(database.releaseForFullReset());
  return seconds;
}

// Runs one side's rounds, with checkStored as the check on the database; side only names the
// culprit in the error. The measure is called with the folder and the database path and returns
// seconds.
template <class Measure>
bench::BestAndMedian insertRounds(const char* side, const QString& templateFolder, const QString& folder, Measure measure) {
  return bench::rounds_on_fresh_copies(kRounds, templateFolder, folder, measure,
                                       [side](const QString& database) { checkStored(side, database); });
}

// Takes seconds and prints milliseconds: a best of 0.05 s shows as 50.00 ms and 200000 rows/s.
void report(const char* name, const bench::BestAndMedian& seconds) {
  std::printf("%-52s best %8.2f ms (%9.0f rows/s)  median %8.2f ms\n", name, seconds.best * 1e3, kPhotos / seconds.best,
              seconds.median * 1e3);
}

void benchInsert(bench::Verdicts& verdicts, const bench::TempDir& root, const QString& templateFolder, const std::vector<PpImage>& photos) {
  const QString sqlPath = QString::fromStdString(root.path("insert.sql"));
  // Written once and outside the timing; each shell round reads the same script.
  writeInsertSql(photos, sqlPath);
  std::printf("pp insertImages: %d photo rows in one batch; best of %d\n", kPhotos, kRounds);
  // The two sides work in separate folders. The app's side opens its database by folder and the
  // shell's by file path, so each lambda ignores the argument it does not need.
  const bench::BestAndMedian ours = insertRounds(
      "insertImages", templateFolder, QString::fromStdString(root.path("insert_app")),
      [&photos](const QString& folder, const QString&) { return timeInsertImages(folder, photos); });
  report("insertImages (runWrite, one transaction)", ours);
  const bench::BestAndMedian shell = insertRounds(
      "the sqlite3 shell", templateFolder, QString::fromStdString(root.path("insert_shell")),
      [&sqlPath](const QString&, const QString& database) { return bench::time_sqlite_shell_script(database, sqlPath); });
  report("sqlite3 shell, generated SQL file", shell);
  // The limit of 1.0 asks the app to be no slower than the shell: 0.04 s against 0.05 s gives
  // 0.80.
  verdicts.at_most("insertImages / the sqlite3 shell (best)", ours.best / shell.best, 1.0, "x");
}

void benchRead(bench::Verdicts& verdicts, const bench::TempDir& root, const QString& templateFolder, const std::vector<PpImage>& photos) {
  const QString folder = QString::fromStdString(root.path("read"));
  const QString databasePath = bench::fresh_database_copy(templateFolder, folder);
  AppDatabase database(AppDatabaseConfig::inFolder(folder, QStringLiteral("bench")));
  PpImageRepository images(database);
  // Filling the table is not timed. It is awaited to the end, so the rows are there before either
  // side reads them.
  QCoro::waitFor(images.insertImages(photos));
  std::printf("pp getProjectImages: %d photo rows read into records; best of %d\n", kPhotos, kRounds);
  const bench::BestAndMedian ours = bench::time_rounds(kRounds, [&images] {
    // The size check runs in each round, so a short result ends the benchmark instead of passing
    // as a fast one. Building the records is part of the measured time.
    if (QCoro::waitFor(images.getProjectImages(kProjectId)).size() != std::size_t{kPhotos}) {
      throw std::runtime_error("getProjectImages missed photos");
    }
  });
  report("getProjectImages (records)", ours);
  const bench::Command shell{.args = {"sqlite3", "-cmd", kPragmas, QFile::encodeName(databasePath).toStdString(), kSelect},
                             .output_file = "/dev/null"};
  const bench::BestAndMedian peer = bench::time_rounds(kRounds, [&shell] {
    // A failed shell run throws, and main turns that into a verdict of not measured.
    if (!bench::run_timed(shell)) throw std::runtime_error("sqlite3 failed on the SELECT");
  });
  report("sqlite3 shell, the same SELECT, output discarded", peer);
  verdicts.at_most("getProjectImages / the sqlite3 shell (best)", ours.best / peer.best, 1.0, "x");
}

}  // namespace

int main(int argc, char** argv) {
  // Needed before the first QCoro::waitFor, which spins a Qt event loop until the task is done.
  QCoreApplication app(argc, argv);
  // Declared outside the try block so that the handler can still add to it: if the read part
  // throws, the insert verdict already recorded is kept.
  bench::Verdicts verdicts;
  try {
    const bench::TempDir root("bench_pp_images");
    const QString templateFolder = QString::fromStdString(root.path("template"));
    makeTemplate(templateFolder);
    const std::vector<PpImage> photos = generatedPhotos();
    benchInsert(verdicts, root, templateFolder, photos);
    // Reads from its own fresh copy of the template, so it does not depend on rows left by the
    // insert rounds.
    benchRead(verdicts, root, templateFolder, photos);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_pp_images: %s\n", error.what());
    verdicts.not_measured("the photo rows / the sqlite3 shell", error.what());
  }
  return verdicts.finish();
}
