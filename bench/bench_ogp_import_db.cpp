// The group-photo import's database side. First, the save of an analysed and clustered import: 600 photos with
// 10,000 faces (512-float embeddings, five points, 106-point JSON, head pose) in 20 persons, written by the
// import's persist step in one transaction, beside the sqlite3 shell inserting the same rows (photos, faces
// with their persons, persons, project counters) from a generated SQL file in one transaction. Each side runs
// on a fresh copy of the same database; both must store every row. Second, the one-click plan over 60 photos
// of 12 faces each (a fifth of them with closed eyes) read through the repositories, beside the sqlite3 shell
// reading the same face rows with the repository's own SELECT. Ratios of the best of the rounds.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointF>
#include <fmt/format.h>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/app_database.h"
#include "data/face/face_feature.h"
#include "data/sqlite_database.h"
#include "optimal_group_photo/controller/ogp_import_progress_controller.h"
#include "optimal_group_photo/data/ogp_cluster_repository.h"
#include "optimal_group_photo/data/ogp_face_row_insert.h"
#include "optimal_group_photo/data/ogp_image_repository.h"
#include "optimal_group_photo/data/ogp_landmarks106.h"
#include "optimal_group_photo/data/ogp_sql.h"
#include "optimal_group_photo/service/import/ogp_image_import_persist_step.h"
#include "optimal_group_photo/service/ogp_auto_best_group_logic.h"
#include "support/bench_database_copies.h"
#include "support/bench_process.h"
#include "support/bench_rounds.h"
#include "support/bench_temp_dir.h"
#include "support/bench_timing.h"
#include "support/bench_verdicts.h"
#include "utils/app_platform_paths.h"

namespace {

// Builds deterministic test data in memory, feeds it to the app's storage code and to a sqlite3
// process, and prints timings with their ratio. In the first half one generated import is used
// twice: handed to the persist step as objects and written out as SQL text, with each round
// working on a copy of a template database and its stored rows counted. The second half fills its
// own database once and only reads it during the rounds. The SQL relies on person and photo ids
// starting at 1 and on faces being numbered straight through all photos in order. A wrong count, a
// missing plan or a failed shell SELECT throws instead of giving a figure.
constexpr int kPersistPhotos = 600;
constexpr int kPersistFaces = 10000;
// Must not drop below the largest number of faces on a photo, 17 here, or personOf would put one
// person on a photo twice.
constexpr int kPersons = 20;
constexpr int kPlanPhotos = 60;
constexpr int kPlanFacesPerPhoto = 12;
constexpr int kDimensions = 512;
constexpr int kRounds = 5;
// The SQL texts write this id as a literal 1, so changing it here alone would split the data
// between two project ids.
constexpr std::int64_t kProjectId = 1;

// Faces per photo: the 10,000 spread as evenly as they go, so no photo holds one person twice.
int facesOnPhoto(int photo) {
  // 10,000 / 600 gives 16 with 400 left over, so photos 0 to 399 get 17 faces and the other 200
  // get 16: 6,800 + 3,200 = 10,000.
  const int base = kPersistFaces / kPersistPhotos;
  return base + (photo < kPersistFaces % kPersistPhotos ? 1 : 0);
}

// Pads the number to four digits, so photo 7 becomes IMG_0007.jpg. The path is only text for the
// rows; no picture is written there.
QString photoPath(int photo) { return QStringLiteral("/bench/shots/IMG_%1.jpg").arg(photo, 4, 10, QLatin1Char('0')); }

// Lays the faces out in rows of 18 columns, 300 pixels apart. With a box 240 wide and a jitter of
// at most 20 either way, neighbours in a row keep a gap of about 20 pixels or more. Every optional
// part, such as the landmarks and the three angles, is filled, which lets writeImportSql
// dereference them without a check.
bridge::FaceDetection generatedFace(std::mt19937& random, int slot) {
  std::uniform_real_distribution<float> jitter(-20.0f, 20.0f);
  std::uniform_real_distribution<float> angle(-25.0f, 25.0f);
  // Slot 16 lands in column 16 of row 0, so x is 4800 give or take 20; a second row would begin at
  // slot 18.
  const float x = 300.0f * static_cast<float>(slot % 18) + jitter(random);
  const float y = 1200.0f + 400.0f * static_cast<float>(slot / 18) + jitter(random);
  bridge::FaceDetection face;
  face.box = {x, y, 240, 300};
  face.score = 0.8f + 0.01f * static_cast<float>(slot % 20);
  std::vector<bridge::Point2F> points;
  // The offsets 120 and 150 are half the box's width and height, so the points scatter around its
  // centre.
  for (std::size_t i = 0; i < kOgpLandmark106Count; ++i) points.push_back({x + jitter(random) + 120, y + jitter(random) + 150});
  face.landmarks = bridge::FaceLandmark{{x + 70, y + 110}, {x + 170, y + 110}, {x + 120, y + 170}, {x + 80, y + 230},
                                        {x + 160, y + 230}, std::move(points)};
  face.pitch_deg = angle(random);
  face.yaw_deg = angle(random);
  face.roll_deg = angle(random);
  return face;
}

// Independent random values that are not scaled to unit length and have nothing to do with the
// person; who a face belongs to comes from personOf alone.
std::vector<float> generatedEmbedding(std::mt19937& random) {
  std::normal_distribution<float> normal(0.0f, 1.0f);
  std::vector<float> values(kDimensions);
  for (float& value : values) value = normal(random);
  return values;
}

// The person of a face: its photo and its place on it, so that every photo shows each person once at most.
int personOf(int photo, int slot) { return (photo + slot) % kPersons; }

OgpImportPersistInput generatedImport() {
  // The fixed seed makes repeated runs of the same build save the same rows, which keeps their
  // times comparable.
  std::mt19937 random(600);
  OgpImportPersistInput input;
  input.projectId = kProjectId;
  input.analysis.plan.detectClosedEyes = false;
  std::vector<bridge::FaceCluster> persons(kPersons);
  std::uint64_t faceNumber = 0;
  for (int photo = 0; photo < kPersistPhotos; ++photo) {
    // Normalised once and then used for the plan's lists, the analysed set, the result's key and
    // its own image_path, so that lookups by path agree.
    const QString path = normalizeAppPath(photoPath(photo));
    bridge::ImageFaceResult result;
    result.image_path = path.toStdString();
    result.width = 6000;
    result.height = 4000;
    result.file_size = 12'000'000;
    for (int slot = 0; slot < facesOnPhoto(photo); ++slot) {
      result.faces.push_back(generatedFace(random, slot));
      result.embeddings.push_back(generatedEmbedding(random));
      // The number counts faces across all photos, not within one: photo 0 holds 0 to 16, so photo
      // 1 starts at 17. It must follow the order in which image_results is filled, because the
      // clusters refer to faces by this number only.
      persons[static_cast<std::size_t>(personOf(photo, slot))].face_indices.push_back(faceNumber++);
    }
    input.analysis.plan.newPaths.append(path);
    input.analysis.plan.pathsToAnalyze.append(path);
    input.analysis.analyzedPaths.insert(path);
    // The copy has to come before the move on the next line, which leaves result without its
    // faces.
    input.analysis.imageResults[path] = result;
    input.clusterResult.image_results.push_back(std::move(result));
  }
  for (std::size_t k = 0; k < persons.size(); ++k) {
    persons[k].cluster_id = k;
    persons[k].face_count = persons[k].face_indices.size();
    // Numbers were added in rising order, so the front one is the person's earliest face. No list
    // is empty: photo 0 covers persons 0 to 16 and photos 1 to 3 add the last three; in the end
    // each person has 500 faces.
    persons[k].representative_face_index = persons[k].face_indices.front();
  }
  input.clusterResult.clusters = std::move(persons);
  input.clusterResult.success = true;
  return input;
}

std::string sqlReal(std::optional<double> value) {
  if (!value) return "NULL";
  char number[32];
  // Seventeen significant digits bring back exactly the same double, and the longest such text
  // fits in 32 characters. A float is widened first, so 0.8f is written as 0.80000001192092896.
  std::snprintf(number, sizeof number, "%.17g", *value);
  return number;
}

// SQLite's blob literal, two hex digits per byte: the bytes 10 and 255 become X'0AFF'.
std::string sqlHexBlob(const QByteArray& bytes) { return "X'" + bytes.toHex().toUpper().toStdString() + "'"; }

// The same rows as SQL text: photos, faces with their persons, persons named as the import names them and the
// project's counters.
void writeImportSql(const OgpImportPersistInput& input, const QString& path) {
  // Opening for writing only empties an existing file, and the destructor flushes and closes it on
  // return, before a shell reads it.
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write " + path.toStdString());
  // The settings come before BEGIN because SQLite ignores foreign_keys inside a transaction and
  // cannot switch to WAL there. Foreign keys and synchronous belong to the connection, so the
  // shell's own session has to set them.
  file.write("PRAGMA journal_mode = WAL;\nPRAGMA synchronous = NORMAL;\nPRAGMA foreign_keys = ON;\nBEGIN;\n");
  // Turns the clusters' lists of faces round into a lookup from face number to person id, so the
  // loop over photos can write each face with its person at once.
  std::vector<int> personOfFace;
  for (std::size_t k = 0; k < input.clusterResult.clusters.size(); ++k) {
    for (std::uint64_t number : input.clusterResult.clusters[k].face_indices) {
      // Clusters are walked person by person, so numbers arrive with gaps; -1 marks those not
      // filled yet. A face that no cluster names would keep it, or make at() throw below if it
      // lies past the end.
      if (personOfFace.size() <= number) personOfFace.resize(number + 1, -1);
      // Cluster 0 is stored under id 1, in step with the inserts below.
      personOfFace[number] = static_cast<int>(k) + 1;
    }
  }
  // Persons go in ahead of the faces that refer to them. Their photo count and representative face
  // have to wait for the closing UPDATE.
  for (int k = 1; k <= kPersons; ++k) {
    file.write(fmt::format("INSERT INTO ogp_clusters (id, project_id, name, image_count, is_isolated, created_at, "
                           "updated_at) VALUES ({}, 1, '人物{}', 0, 0, 0, 0);\n", k, k).c_str());
  }
  // Never reset between photos, unlike i below, as it has to match the numbering in
  // generatedImport.
  std::size_t faceNumber = 0;
  const auto& results = input.clusterResult.image_results;
  for (std::size_t photo = 0; photo < results.size(); ++photo) {
    const bridge::ImageFaceResult& result = results[photo];
    // The id is given explicitly so the face rows can name it as photo + 1. The path goes between
    // the quotes unescaped, so photoPath must not produce an apostrophe.
    file.write(fmt::format("INSERT INTO ogp_images (id, project_id, path, width, height, file_size, created_at) "
                           "VALUES ({}, 1, '{}', {}, {}, {}, 0);\n",
                           photo + 1, result.image_path, *result.width, *result.height, *result.file_size)
                   .c_str());
    for (std::size_t i = 0; i < result.faces.size(); ++i, ++faceNumber) {
      const bridge::FaceDetection& face = result.faces[i];
      const bridge::FaceLandmark& five = *face.landmarks;
      std::vector<QPointF> points;
      for (const bridge::Point2F& point : *five.points) points.emplace_back(point.x, point.y);
      std::string line = fmt::format(
          "INSERT INTO ogp_faces (image_id, cluster_id, x, y, width, height, confidence, feature, has_closed_eye, "
          "head_pitch_deg, head_yaw_deg, head_roll_deg, left_eye_x, left_eye_y, right_eye_x, right_eye_y, nose_x, "
          "nose_y, left_mouth_x, left_mouth_y, right_mouth_x, right_mouth_y, landmarks_106_json) VALUES ({}, {}",
          photo + 1, personOfFace.at(faceNumber));
      for (double value : {face.box.x, face.box.y, face.box.width, face.box.height, face.score}) line += ',' + sqlReal(value);
      // The trailing 0 is has_closed_eye, in line with the import's plan, which has closed-eye
      // detection off.
      line += ',' + sqlHexBlob(encodeFaceFeature(result.embeddings[i])) + ",0";
      for (const auto& pose : {face.pitch_deg, face.yaw_deg, face.roll_deg}) line += ',' + sqlReal(*pose);
      for (const bridge::Point2F& point : {five.left_eye, five.right_eye, five.nose, five.left_mouth, five.right_mouth}) {
        line += ',' + sqlReal(point.x) + ',' + sqlReal(point.y);
      }
      line += ",'" + encodeOgpLandmarks106(points)->toStdString() + "');\n";
      file.write(line.data(), static_cast<qint64>(line.size()));
    }
  }
  // Runs after the last face, since it counts from the stored rows. Faces are inserted in number
  // order, so the smallest id is the same face generatedImport picks as representative. COMMIT
  // closes the transaction opened in the first write.
  file.write(fmt::format("UPDATE ogp_clusters SET image_count = (SELECT COUNT(DISTINCT image_id) FROM ogp_faces "
                         "WHERE cluster_id = ogp_clusters.id), representative_face_id = (SELECT MIN(id) FROM ogp_faces "
                         "WHERE cluster_id = ogp_clusters.id);\nUPDATE ogp_projects SET image_count = {}, person_count "
                         "= {}, cluster_count = {}, is_clustered = 1 WHERE id = 1;\nCOMMIT;\n",
                         results.size(), kPersons, kPersons)
                 .c_str());
}

// The database as the app creates it, with the project the import goes to.
void makeTemplate(const QString& folder) {
  AppDatabase database(AppDatabaseConfig::inFolder(folder, QStringLiteral("bench")));
  QCoro::waitFor(database.runWrite([](SqliteConnection& db) {
    db.execute("INSERT INTO ogp_projects (id, name, path, created_at, updated_at) VALUES (1, 'bench', '/bench', 0, 0)");
    return true;
  }));
  // Waited for here, so the database is released before the rounds start copying its folder.
  QCoro::waitFor(database.releaseForFullReset());
}

// Every face stored and linked to one of the persons.
void checkStoredImport(const char* side, const QString& path) {
  SqliteConnection db = SqliteConnection::open(path, SqliteConnection::Mode::ReadWrite);
  // A face without a person is left out of the count, so a lost link fails the check just as a
  // lost row does. A query without a value gives -1, which matches no expected number.
  const std::int64_t faces = db.queryInt64("SELECT COUNT(*) FROM ogp_faces WHERE cluster_id IS NOT NULL").value_or(-1);
  const std::int64_t photos = db.queryInt64("SELECT COUNT(*) FROM ogp_images").value_or(-1);
  const std::int64_t persons = db.queryInt64("SELECT COUNT(*) FROM ogp_clusters").value_or(-1);
  db.close();
  if (faces != kPersistFaces || photos != kPersistPhotos || persons != kPersons) {
    throw std::runtime_error(std::string(side) + " stored " + std::to_string(photos) + " photos, " +
                             std::to_string(faces) + " linked faces, " + std::to_string(persons) + " persons");
  }
}

double timePersist(const QString& folder, const OgpImportPersistInput& prepared) {
  AppDatabase database(AppDatabaseConfig::inFolder(folder, QStringLiteral("bench")));
  QCoro::waitFor(database.run([](SqliteConnection& db) { return db.userVersion(); }));  // opened before timing
  OgpImportProgressController progress;
  OgpImageImportSession session(progress);
  OgpImageImportPersistStep persist(database, OgpProjectFolders{folder});
  // The run consumes its input, while prepared has to stay whole for the remaining rounds.
  OgpImportPersistInput input = prepared;  // copied outside the timing
  const auto start = bench::Clock::now();
  if (!QCoro::waitFor(persist.run(std::move(input), session))) throw std::runtime_error("the persist was cancelled");
  // Read before the release below, so closing the database does not count towards the save.
  const double seconds = bench::seconds_since(start);
  QCoro::waitFor(database.releaseForFullReset());
  return seconds;
}

template <class Measure>
bench::BestAndMedian persistRounds(const char* side, const QString& templateFolder, const QString& folder,
                                   Measure measure) {
  // The measure is called with the copy's folder and its database file: the app side opens the
  // folder, the shell takes the file. Both go through the same row check, named after the side for
  // the error text.
  return bench::rounds_on_fresh_copies(kRounds, templateFolder, folder, measure,
                                       [side](const QString& database) { checkStoredImport(side, database); });
}

void report(const char* name, const bench::BestAndMedian& seconds) {
  std::printf("%-56s best %8.2f ms  median %8.2f ms\n", name, seconds.best * 1e3, seconds.median * 1e3);
}

void benchPersist(const bench::TempDir& root) {
  const QString templateFolder = QString::fromStdString(root.path("persist_template"));
  makeTemplate(templateFolder);
  // One object feeds both sides; the SQL file is written from it before any round starts, so
  // producing the text costs the shell no time.
  const OgpImportPersistInput input = generatedImport();
  const QString sqlPath = QString::fromStdString(root.path("import.sql"));
  writeImportSql(input, sqlPath);
  std::printf("ogp import persist: %d photos, %d faces (%d-float embeddings, 106 points), %d persons in one "
              "transaction; best of %d\n", kPersistPhotos, kPersistFaces, kDimensions, kPersons, kRounds);
  const bench::BestAndMedian ours = persistRounds(
      "the persist step", templateFolder, QString::fromStdString(root.path("persist_app")),
      [&input](const QString& folder, const QString&) { return timePersist(folder, input); });
  report("persist step (runWrite, one transaction)", ours);
  const bench::BestAndMedian shell = persistRounds(
      "the sqlite3 shell", templateFolder, QString::fromStdString(root.path("persist_shell")),
      [&sqlPath](const QString&, const QString& database) { return bench::time_sqlite_shell_script(database, sqlPath); });
  report("sqlite3 shell, generated SQL file", shell);
  // Above 1 the app is slower: 300 ms against 200 ms prints 1.50x.
  std::printf("persist against the shell: %.2fx the shell's time\n", ours.best / shell.best);
}

// 60 photos, 12 persons on each, a fifth of the faces with closed eyes, each face in its person.
void fillPlanProject(SqliteConnection& db) {
  // One transaction for the whole fill, so the rows do not each pay for a commit; nothing is kept
  // unless the commit at the end is reached.
  SqliteTransaction transaction(db, SqliteTransaction::Kind::Immediate);
  db.execute("INSERT INTO ogp_projects (id, name, path, created_at, updated_at, is_clustered) "
             "VALUES (1, 'bench', '/bench', 0, 0, 1)");
  SqliteStatement photo = db.prepare(
      "INSERT INTO ogp_images (id, project_id, path, width, height, created_at) VALUES (?, 1, ?, 6000, 4000, 0)");
  for (int id = 1; id <= kPlanPhotos; ++id) {
    photo.bind(1, id).bind(2, photoPath(id)).run();
    // A prepared statement has to be reset before SQLite accepts new bindings for the next row.
    photo.reset();
  }
  SqliteStatement person = db.prepare(
      "INSERT INTO ogp_clusters (id, project_id, name, image_count, created_at, updated_at) VALUES (?, 1, ?, ?, 0, 0)");
  // There are as many persons as faces on a photo, and each appears on all 60 photos, hence the
  // image count bound here.
  for (int id = 1; id <= kPlanFacesPerPhoto; ++id) {
    person.bind(1, id).bind(2, QStringLiteral("人物%1").arg(id)).bind(3, kPlanPhotos).run();
    person.reset();
  }
  std::mt19937 random(12);
  std::uniform_int_distribution<int> fifth(0, 4);
  OgpFaceRowInsert insert(db);
  SqliteStatement link = db.prepare("UPDATE ogp_faces SET cluster_id = ? WHERE id = ?");
  for (int id = 1; id <= kPlanPhotos; ++id) {
    for (int slot = 0; slot < kPlanFacesPerPhoto; ++slot) {
      // One of five equally likely values means closed, so about 144 of the 720 faces, not exactly
      // a fifth. The score stored with the flag is chosen to agree with it.
      const bool closed = fifth(random) == 0;
      const std::int64_t face = insert.insert(id, generatedFace(random, slot), generatedEmbedding(random), closed,
                                              closed ? 0.1 : 0.9);
      // The insert takes no person, so the returned row id is used to link the face afterwards.
      // Slot 0 is person 1 on every photo, which gives each person a face in all of them.
      link.bind(1, slot + 1).bind(2, face).run();
      link.reset();
    }
  }
  transaction.commit();
}

void benchPlan(const bench::TempDir& root) {
  const QString folder = QString::fromStdString(root.path("plan"));
  AppDatabase database(AppDatabaseConfig::inFolder(folder, QStringLiteral("bench")));
  QCoro::waitFor(database.runWrite([](SqliteConnection& db) {
    fillPlanProject(db);
    return true;
  }));
  const QString databasePath = QCoro::waitFor(database.databasePath());
  OgpClusterRepository clusters(database);
  OgpImageRepository images(database);
  // Loaded ahead of the rounds, so the query for the photos is not part of the plan's time.
  const std::vector<OgpImageModel> photos = QCoro::waitFor(images.getProjectImages(kProjectId));
  if (photos.size() != std::size_t{kPlanPhotos}) throw std::runtime_error("the plan project misses photos");

  std::printf("ogp one-click plan: %d photos of %d faces, a fifth with closed eyes; best of %d\n", kPlanPhotos,
              kPlanFacesPerPhoto, kRounds);
  OgpRepositoryDonorSource donors(clusters);
  // Holds the repository by reference, so clusters has to outlive every plan built with this
  // loader.
  const OgpAutoBestGroupLogic::FaceLoader loader = [&clusters](std::int64_t imageId) {
    return clusters.getFacesForImage(imageId);
  };
  // Declared outside the rounds because the closing line prints the counts of the last plan built.
  std::optional<OgpAutoBestGroupPlan> plan;
  const bench::BestAndMedian ours = bench::time_rounds(kRounds, [&] {
    plan = QCoro::waitFor(OgpAutoBestGroupLogic::buildPlan(true, donors, loader, std::nullopt,
                                                           [](double, const QString&) {}, kProjectId, photos));
    if (!plan) throw std::runtime_error("no plan");
  });
  report("buildPlan (repositories, awaited)", ours);

  std::string filter = ogp_sql::kProjectFacesFilter;
  // The shell has no value to bind, so the project id is written in place of the first question
  // mark. Should the filter lose its placeholder, find returns npos and replace throws.
  filter.replace(filter.find('?'), 1, "1");
  const bench::Command shell{.args = {"sqlite3", QFile::encodeName(databasePath).toStdString(),
                                      std::string(ogp_sql::kJoinedFaces) + filter},
                             .output_file = "/dev/null"};
  // Each round starts a new sqlite3 process, so its start-up and the formatting of the rows as
  // text are included in the shell's time.
  const bench::BestAndMedian peer = bench::time_rounds(kRounds, [&] {
    if (!bench::run_timed(shell)) throw std::runtime_error("sqlite3 failed on the SELECT");
  });
  report("sqlite3 shell, the same face rows, output discarded", peer);
  std::printf("buildPlan against the shell: %.2fx the shell's time (%d defects, %zu pairs, %zu automatic edits)\n",
              ours.best / peer.best, plan->defectCount, plan->pairs.size(), plan->autoEditTargets.size());
}

}  // namespace

// Creates the Qt application object before anything waits on a coroutine, as waitFor spins a Qt
// event loop. The temporary folder spans both benchmarks, which use separate subfolders and run
// one after the other so that neither disturbs the other's times.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  return bench::run_without_goals("bench_ogp_import_db", [&](bench::Verdicts&) {
    const bench::TempDir root("bench_ogp_import_db");
    benchPersist(root);
    benchPlan(root);
  });
}
