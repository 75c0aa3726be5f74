// Inserting 100,000 fc_faces rows with 2 KiB embeddings in one runWrite transaction (WAL, synchronous NORMAL,
// foreign keys on, as the app opens its database), in rows per second. Peer: the sqlite3 shell running a
// generated SQL file of the same rows in one transaction, with the same pragmas, on a copy of the same
// database. Goal: at least as fast as the shell. Each side runs on a fresh copy; the best of the rounds
// counts. The program checks that both sides stored every row.
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/app_database.h"
#include "data/sqlite_database.h"
#include "support/bench_process.h"
#include "support/bench_timing.h"
#include "support/bench_verdicts.h"

namespace {

using bench::Clock;

constexpr int kRows = 100000;
// Image ids run from 1 to this count in both the template and the generated faces, so every face
// has a parent row when foreign keys are enforced. With 100,000 faces, each image gets 100.
constexpr int kImages = 1000;
// Must stay a multiple of 4, because generateRows fills the features one 32-bit word at a time.
constexpr int kFeatureBytes = 2048;
constexpr int kRounds = 3;

// One face: its box, score and five landmarks; the feature lives in FaceRows::features.
struct Face {
  int imageId;
  double box[4];
  double confidence;
  double landmarks[10];
};

struct FaceRows {
  std::vector<Face> faces;
  std::vector<char> features;  // kFeatureBytes per face
  // The pointer goes straight into the shared buffer, so it holds only while features is neither
  // resized nor destroyed.
  const char* featureOf(std::size_t row) const { return features.data() + row * kFeatureBytes; }
};

FaceRows generateRows() {
  FaceRows rows;
  rows.faces.reserve(kRows);
  rows.features.resize(std::size_t{kRows} * kFeatureBytes);
  // The fixed seed gives the same rows on every run, which keeps timings comparable between runs.
  std::mt19937 random(2024);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (std::size_t i = 0; i < rows.features.size(); i += 4) {
    const std::uint32_t word = random();
    std::memcpy(rows.features.data() + i, &word, 4);
  }
  for (int i = 0; i < kRows; ++i) {
    // Ids wrap round the images: face 0 gets image 1, face 999 gets image 1000 and face 1000 gets
    // image 1 again. The box and landmarks start at zero and are filled just below.
    Face face{1 + i % kImages, {}, unit(random), {}};
    for (double& value : face.box) value = 4000 * unit(random);
    for (double& value : face.landmarks) value = 4000 * unit(random);
    rows.faces.push_back(face);
  }
  return rows;
}

// Both sides insert through this one column list. Its order fixes the order of the values in
// writeSqlFile and the parameter numbers in insertFaces, so all three must change together.
constexpr const char* kInsertColumns =
    "fc_faces (image_id, x, y, width, height, confidence, feature, left_eye_x, left_eye_y, right_eye_x, "
    "right_eye_y, nose_x, nose_y, left_mouth_x, left_mouth_y, right_mouth_x, right_mouth_y)";

// The same values in SQL text: reals printed so that they read back as the same doubles.
void writeSqlFile(const FaceRows& rows, const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write " + path.toStdString());
  file.write("PRAGMA journal_mode = WAL;\nPRAGMA synchronous = NORMAL;\nPRAGMA foreign_keys = ON;\nBEGIN;\n");
  std::string line;
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (std::size_t row = 0; row < rows.faces.size(); ++row) {
    const Face& face = rows.faces[row];
    line = std::string("INSERT INTO ") + kInsertColumns + " VALUES (" + std::to_string(face.imageId);
    char number[32];
    // Each value brings its own leading comma, so calls can follow one another without separator
    // logic. Seventeen significant digits identify a double exactly; the longest such text, with
    // comma and terminator, takes 26 of the 32 bytes.
    const auto appendReal = [&](double value) {
      std::snprintf(number, sizeof number, ",%.17g", value);
      line += number;
    };
    for (double value : face.box) appendReal(value);
    appendReal(face.confidence);
    line += ",X'";
    const char* feature = rows.featureOf(row);
    for (int i = 0; i < kFeatureBytes; ++i) {
      // Where char is signed, a byte of 0x80 or more would shift to a negative index into kHex. As
      // unsigned, 0xA7 gives 10 and 7, written as A7.
      const auto byte = static_cast<unsigned char>(feature[i]);
      line += kHex[byte >> 4];
      line += kHex[byte & 15];
    }
    line += '\'';
    for (double value : face.landmarks) appendReal(value);
    line += ");\n";
    file.write(line.data(), static_cast<qint64>(line.size()));
  }
  file.write("COMMIT;\n");
}

// The runWrite side: one prepared statement, one transaction.
void insertFaces(SqliteConnection& db, const FaceRows& rows) {
  SqliteTransaction transaction(db, SqliteTransaction::Kind::Immediate);
  SqliteStatement insert = db.prepare(std::string("INSERT INTO ") + kInsertColumns +
                                      " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  for (std::size_t row = 0; row < rows.faces.size(); ++row) {
    const Face& face = rows.faces[row];
    // Parameters count from 1: the image id is 1, the box 2 to 5, the confidence 6, the feature 7
    // and the landmarks 8 to 17.
    insert.bind(1, face.imageId);
    for (int k = 0; k < 4; ++k) insert.bind(2 + k, face.box[k]);
    insert.bind(6, face.confidence);
    insert.bindBlob(7, rows.featureOf(row), kFeatureBytes);
    for (int k = 0; k < 10; ++k) insert.bind(8 + k, face.landmarks[k]);
    insert.run();
    // SQLite refuses new bindings on a statement that has been stepped and not reset, so this has
    // to come before the next row's binds.
    insert.reset();
  }
  transaction.commit();
}

// Blocks the caller on a local event loop until the task ends, then returns its value or rethrows
// its exception. The result sits in an optional, so T cannot be void; tasks without a value are
// wrapped to return true.
template <class T>
T runToCompletion(QCoro::Task<T> task) {
  std::optional<T> result;
  std::exception_ptr failure;
  QEventLoop loop;
  // The coroutine refers to locals of this function, which is sound because the function does not
  // return before result or failure is set.
  auto watch = [&]() -> QCoro::Task<> {
    try {
      result = co_await task;
    } catch (const std::exception&) {
      failure = std::current_exception();
    }
    loop.quit();
  };
  auto watching = watch();
  // A QCoro task starts running at once and may already be finished here. Its quit would then have
  // come before exec and had no effect, and the loop would wait forever.
  if (!result && !failure) loop.exec();
  if (failure) std::rethrow_exception(failure);
  return std::move(*result);
}

// The database as the app creates it, with the project and images the faces belong to.
void makeTemplate(const QString& folder) {
  AppDatabase database(AppDatabaseConfig::inFolder(folder, QStringLiteral("bench")));
  runToCompletion(database.runWrite([](SqliteConnection& db) {
    SqliteTransaction transaction(db);
    db.execute("INSERT INTO fc_projects (id, name, path, created_at, updated_at) VALUES (1, 'bench', '/bench', 0, 0)");
    SqliteStatement image = db.prepare("INSERT INTO fc_images (id, project_id, path, created_at) VALUES (?, 1, ?, 0)");
    for (int id = 1; id <= kImages; ++id) {
      image.bind(1, id).bind(2, "/bench/" + std::to_string(id) + ".jpg").run();
      image.reset();
    }
    transaction.commit();
    return true;
  }));
  // The release is awaited before the function returns, because the template file is copied
  // afterwards.
  runToCompletion([&]() -> QCoro::Task<bool> {
    co_await database.releaseForFullReset();
    co_return true;
  }());
}

QString freshCopy(const QString& templateFolder, const QString& folder) {
  QDir().mkpath(folder);
  const QString target = QDir(folder).filePath(QString::fromLatin1(kDatabaseFileName));
  // QFile::copy does not overwrite an existing file, so the previous round's database has to go
  // first. Only the main file is copied: rows still in a write-ahead log beside the template would
  // be missing from the copy.
  QFile::remove(target);
  if (!QFile::copy(QDir(templateFolder).filePath(QString::fromLatin1(kDatabaseFileName)), target)) {
    throw std::runtime_error("cannot copy the template database");
  }
  return target;
}

std::int64_t facesIn(const QString& path) {
  SqliteConnection db = SqliteConnection::open(path, SqliteConnection::Mode::ReadWrite);
  // A missing count becomes -1, which can never equal kRows, so bestOf reports it as a failure.
  const std::int64_t count = db.queryInt64("SELECT COUNT(*) FROM fc_faces").value_or(-1);
  db.close();
  return count;
}

double timeRunWrite(const QString& folder, const FaceRows& rows) {
  AppDatabase database(AppDatabaseConfig::inFolder(folder, QStringLiteral("bench")));
  runToCompletion(database.run([](SqliteConnection& db) { return db.userVersion(); }));  // opened before timing
  const auto start = Clock::now();
  // The measured span covers handing the work over, all inserts, the commit and the return through
  // the event loop. Capturing rows by reference works because runToCompletion waits for the end.
  runToCompletion(database.runWrite([&rows](SqliteConnection& db) {
    insertFaces(db, rows);
    return true;
  }));
  const double seconds = bench::seconds_since(start);
  runToCompletion([&]() -> QCoro::Task<bool> {
    co_await database.releaseForFullReset();
    co_return true;
  }());
  return seconds;
}

// `sqlite3 -bail <database> < <sql file>`, timed from spawn to exit.
double timeShell(const QString& databasePath, const QString& sqlPath) {
  // The shell answers the journal_mode pragma on standard output.
  const bench::Command shell{.args = {"sqlite3", "-bail", QFile::encodeName(databasePath).toStdString()},
                             .input_file = QFile::encodeName(sqlPath).toStdString(),
                             .output_file = "/dev/null"};
  const auto seconds = bench::run_timed(shell);
  if (!seconds) {
    // A nonzero start_error is the errno of a process that could not be started; zero means that
    // sqlite3 ran and failed.
    const int error = seconds.error().start_error;
    throw std::runtime_error(error != 0 ? std::string("cannot run sqlite3: ") + std::strerror(error)
                                        : std::string("sqlite3 failed on the SQL file"));
  }
  return *seconds;
}

// Measure receives both the folder and the database path, since the app opens its database by
// folder and the shell by file, and returns seconds. Copying and counting stay outside the
// measured time.
template <class Measure>
double bestOf(const char* name, const QString& templateFolder, const QString& folder, Measure measure) {
  std::vector<double> seconds;
  for (int round = 0; round < kRounds; ++round) {
    const QString database = freshCopy(templateFolder, folder);
    seconds.push_back(measure(folder, database));
    if (const std::int64_t stored = facesIn(database); stored != kRows) {
      throw std::runtime_error(std::string(name) + " stored " + std::to_string(stored) + " rows");
    }
  }
  // After sorting, the first entry is the best and, with three rounds, index 1 is the median. A
  // best of 0.5 s prints as 200,000 rows/s.
  std::ranges::sort(seconds);
  std::printf("%-40s best %6.3f s  median %6.3f s  %9.0f rows/s\n", name, seconds.front(), seconds[seconds.size() / 2],
              kRows / seconds.front());
  return seconds.front();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // Declared outside the try block so that the handler can still record a verdict after a failure.
  bench::Verdicts verdicts;
  try {
    QTemporaryDir root;
    if (!root.isValid()) throw std::runtime_error("no temporary folder");
    const QString templateFolder = root.filePath(QStringLiteral("template"));
    makeTemplate(templateFolder);
    const FaceRows rows = generateRows();
    const QString sqlPath = root.filePath(QStringLiteral("faces.sql"));
    writeSqlFile(rows, sqlPath);

    std::printf("database: %d fc_faces rows with %d-byte embeddings in one transaction, WAL, synchronous NORMAL; "
                "best of %d\n", kRows, kFeatureBytes, kRounds);
    const double ours = bestOf("runWrite, one prepared statement", templateFolder, root.filePath(QStringLiteral("app")),
                               [&rows](const QString& folder, const QString&) { return timeRunWrite(folder, rows); });
    const double shell = bestOf("sqlite3 shell, generated SQL file", templateFolder, root.filePath(QStringLiteral("shell")),
                                [&sqlPath](const QString&, const QString& database) { return timeShell(database, sqlPath); });
    // The printed factor is the inverse of the verdict's ratio: with 0.5 s for runWrite and 0.8 s
    // for the shell it prints 1.60x, while the verdict compares 0.625 with the limit of 1.
    std::printf("runWrite against the shell: %.2fx\n", shell / ours);
    verdicts.at_most("runWrite / sqlite3 shell (best)", ours / shell, 1.0, "x");
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_database: %s\n", error.what());
    verdicts.not_measured("runWrite / sqlite3 shell (best)", error.what());
  }
  return verdicts.finish();
}
