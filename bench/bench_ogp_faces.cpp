// The best-group project's faces: getFacesForProject of a project with 20,000 faces (512-float embeddings,
// 106-point JSON) beside the sqlite3 shell running the same SELECT on the same file with its output
// discarded; and the similar-face search over those faces beside numpy doing the same normalised
// matrix-vector product and top-80 selection on the same embeddings. Ratios of the best of the rounds.
#include <QCoreApplication>
#include <QDir>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/app_database.h"
#include "data/sqlite_database.h"
#include "optimal_group_photo/data/ogp_cluster_repository.h"
#include "optimal_group_photo/data/ogp_face_similarity.h"
#include "optimal_group_photo/data/ogp_landmarks106.h"
#include "optimal_group_photo/data/ogp_sql.h"
#include "support/bench_files.h"
#include "support/bench_temp_dir.h"
#include "support/bench_process.h"
#include "support/bench_rounds.h"
#include "support/bench_verdicts.h"
#include "vexilo_test_paths.h"

namespace {

constexpr int kFaces = 20000;
// Faces i and j share a photo when they differ by a multiple of 2001, and a person when they
// differ by a multiple of 200. The two numbers are coprime, so both first hold at a distance of
// 400200, far beyond 20000 faces. A change to any of these counts must keep that true.
constexpr int kPhotos = 2001;  // not a multiple of the persons: no photo holds one person twice
constexpr int kPersons = 200;
constexpr int kDimensions = 512;
constexpr int kRounds = 7;

// Embeddings of a few hundred persons: each face is its person's direction plus noise, at a random length
// (stored embeddings are not normalised), so a query finds the 99 other faces of its person above the cut
// and keeps the best 80.
std::vector<float> generateEmbeddings() {
  // The fixed seed makes each run build the same embeddings, so figures from different runs
  // compare the same work.
  std::mt19937 random(33);
  std::normal_distribution<float> normal(0.0f, 1.0f);
  std::uniform_real_distribution<float> length(0.5f, 3.0f);
  std::vector<float> persons(std::size_t{kPersons} * kDimensions);
  for (float& value : persons) value = normal(random);
  std::vector<float> faces(std::size_t{kFaces} * kDimensions);
  for (int face = 0; face < kFaces; ++face) {
    const float* person = persons.data() + std::size_t(face % kPersons) * kDimensions;
    const float scale = length(random);
    for (int i = 0; i < kDimensions; ++i) {
      // The length scales direction and noise together, so it leaves cosine similarity alone. Two
      // faces of one person come out near 1 / (1 + 0.6²) ≈ 0.74, while faces of different persons
      // stay near 0.
      faces[std::size_t(face) * kDimensions + i] = scale * (person[i] + 0.6f * normal(random));
    }
  }
  return faces;
}

// Photo ids start at 1 and wrap: face 0 is on photo 1, face 2000 on photo 2001, face 2001 on photo
// 1 again. The database rows and the numpy peer's photo list both come from here, so they agree.
int photoOf(int face) { return 1 + face % kPhotos; }

// Draws from the caller's generator and advances it, so successive faces get different points.
QString landmarksJson(std::mt19937& random) {
  std::uniform_real_distribution<double> at(0.0, 4000.0);
  std::vector<QPointF> points;
  for (std::size_t i = 0; i < kOgpLandmark106Count; ++i) points.emplace_back(at(random), at(random));
  return *encodeOgpLandmarks106(points);
}

// Rows go in from parent to child: the project, its photos, then the faces that name a photo id.
// Faces are inserted in embedding order without an id of their own, and timeSearch relies on that
// order when it takes id 1 as row 0.
void fillProject(SqliteConnection& db, const std::vector<float>& embeddings) {
  SqliteTransaction transaction(db, SqliteTransaction::Kind::Immediate);
  db.execute("INSERT INTO ogp_projects (id, name, path, created_at, updated_at) VALUES (1, 'bench', '/bench', 0, 0)");
  SqliteStatement photo = db.prepare("INSERT INTO ogp_images (id, project_id, path, created_at) VALUES (?, 1, ?, 0)");
  for (int id = 1; id <= kPhotos; ++id) {
    photo.bind(1, id).bind(2, "/bench/IMG_" + std::to_string(id) + ".jpg").run();
    // SQLite does not accept new bindings on a statement that has been stepped until it is reset,
    // so each pass ends with a reset.
    photo.reset();
  }
  SqliteStatement face = db.prepare(
      "INSERT INTO ogp_faces (image_id, x, y, width, height, confidence, feature, landmarks_106_json) "
      "VALUES (?, 10, 20, 300, 300, 0.99, ?, ?)");
  std::mt19937 random(106);
  for (int i = 0; i < kFaces; ++i) {
    face.bind(1, photoOf(i));
    // Stores the face's 512 floats as 2048 raw bytes in the machine's own byte order; face i
    // starts at float i * 512.
    face.bindBlob(2, reinterpret_cast<const char*>(embeddings.data() + std::size_t(i) * kDimensions),
                  kDimensions * sizeof(float));
    face.bind(3, landmarksJson(random).toStdString());
    face.run();
    face.reset();
  }
  // The sqlite3 shell reads the file through a connection of its own and sees committed rows only.
  transaction.commit();
}

void report(const char* name, const bench::BestAndMedian& seconds) {
  std::printf("%-52s best %8.2f ms  median %8.2f ms\n", name, seconds.best * 1e3, seconds.median * 1e3);
}

// The repository's awaited read, the whole way through the database thread and the records.
bench::BestAndMedian timeRepository(AppDatabase& database, std::vector<OgpFaceModel>& faces) {
  OgpClusterRepository repository(database);
  return bench::time_rounds(kRounds, [&] {
    // Assigning to the caller's vector also releases the previous round's records inside the timed
    // body. The last round's records stay behind for timeSearch.
    faces = QCoro::waitFor(repository.getFacesForProject(1));
    if (faces.size() != std::size_t{kFaces}) throw std::runtime_error("getFacesForProject missed faces");
  });
}

bench::BestAndMedian timeShell(const QString& databasePath) {
  std::string filter = ogp_sql::kProjectFacesFilter;
  // The shell gets plain SQL text with nothing bound, so the project id is written in place of the
  // first placeholder. A filter without one makes replace throw std::out_of_range.
  filter.replace(filter.find('?'), 1, "1");
  const bench::Command shell{.args = {"sqlite3", QFile::encodeName(databasePath).toStdString(),
                                      std::string(ogp_sql::kJoinedFaces) + filter},
                             .output_file = "/dev/null"};
  return bench::time_rounds(kRounds, [&] {
    // Each round starts a new shell process, so its start-up and its opening of the database count
    // in its time.
    if (!bench::run_timed(shell)) throw std::runtime_error("sqlite3 failed on the SELECT");
  });
}

// The query is the first face stored, row 0 of the numpy peer's matrix.
bench::BestAndMedian timeSearch(const std::vector<OgpFaceModel>& faces, std::size_t& found) {
  // Looked up by id, outside the timed rounds, so the order in which the repository returned the
  // faces does not matter.
  const auto query = std::ranges::find_if(faces, [](const OgpFaceModel& face) { return face.id == 1; });
  if (query == faces.end()) throw std::runtime_error("no face with id 1");
  return bench::time_rounds(kRounds, [&] { found = ogpMostSimilarFaces(faces, *query, query->imageId).size(); });
}

template <class T>
std::span<const uint8_t> rawBytes(const std::vector<T>& values) {
  // A view without a copy: the vector must outlive the span, and T must be a plain value type such
  // as the float and int64 used here.
  return {reinterpret_cast<const uint8_t*>(values.data()), values.size() * sizeof(T)};
}

struct NumpyFigures {
  bench::BestAndMedian seconds;
  std::size_t found;
};

NumpyFigures timeNumpy(const bench::TempDir& folder, const std::vector<float>& embeddings) {
  std::vector<std::int64_t> photoIds(kFaces);
  for (int i = 0; i < kFaces; ++i) photoIds[i] = photoOf(i);
  const std::string matrix = folder.write("embeddings.f32", rawBytes(embeddings));
  const std::string photos = folder.write("photos.i64", rawBytes(photoIds));
  const std::string answer = folder.path("numpy.txt");
  // The argument "0" is the query's row. The peer runs the rounds itself and prints its own
  // figures, so the time of the whole process is not used.
  const bench::Command numpy{.args = {VEXILO_PYTHON3, vexilo::test_path("VEXILO_OGP_NUMPY_PEER"), matrix,
                                      std::to_string(kFaces), std::to_string(kDimensions), "0", photos,
                                      std::to_string(kRounds)},
                             .output_file = answer};
  if (!bench::run_timed(numpy)) throw std::runtime_error("the numpy peer failed (is python3-numpy installed?)");
  std::istringstream line(bench::read_text(answer));
  NumpyFigures figures{};
  // The peer's answer is read in this order: best and median in seconds, then the number of faces
  // found. Empty or non-numeric output fails here.
  if (!(line >> figures.seconds.best >> figures.seconds.median >> figures.found)) {
    throw std::runtime_error("the numpy peer answered nothing readable");
  }
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  // QCoro::waitFor spins a Qt event loop, which needs the application object to exist first.
  QCoreApplication app(argc, argv);
  return bench::run_without_goals("bench_ogp_faces", [&](bench::Verdicts&) {
    // Declared before the database, so it is destroyed after it.
    const bench::TempDir folder("bench_ogp_faces");
    const std::vector<float> embeddings = generateEmbeddings();
    AppDatabase database(
        AppDatabaseConfig::inFolder(QString::fromStdString(folder.root().string()), QStringLiteral("bench")));
    // Capturing the embeddings by reference works because waitFor blocks until the write has
    // finished.
    QCoro::waitFor(database.runWrite([&embeddings](SqliteConnection& db) {
      fillProject(db, embeddings);
      return true;
    }));
    const QString databasePath = QCoro::waitFor(database.databasePath());

    std::printf("ogp faces: %d faces on %d photos, %d-float embeddings, 106-point JSON; best of %d\n", kFaces, kPhotos,
                kDimensions, kRounds);
    std::vector<OgpFaceModel> faces;
    const bench::BestAndMedian ours = timeRepository(database, faces);
    report("getFacesForProject (awaited, records built)", ours);
    const bench::BestAndMedian shell = timeShell(databasePath);
    report("sqlite3 shell, same SELECT, output discarded", shell);
    // Below 1 means the repository was quicker than the shell.
    std::printf("getFacesForProject against the shell: %.2fx the shell's time\n", ours.best / shell.best);

    std::size_t found = 0;
    const bench::BestAndMedian search = timeSearch(faces, found);
    report("ogpMostSimilarFaces", search);
    const NumpyFigures numpy = timeNumpy(folder, embeddings);
    report("numpy, normalised matrix-vector product and top 80", numpy.seconds);
    // A ratio means little if the searches did different work, so differing counts end the run
    // before it is printed. Only the counts are compared, not which faces were found.
    if (found != numpy.found) throw std::runtime_error("the two searches found different numbers of faces");
    std::printf("similar-face search against numpy: %.2fx numpy's time (%zu faces found)\n",
                search.best / numpy.seconds.best, found);
  });
}
