// An upgrade killed with SIGKILL part-way leaves a database that opens whole: after the kill it holds either
// the old version with the old content or the current version with the upgraded content, nothing between,
// and the app's open then brings it to the current version with the same content a clean upgrade gives.
// A helper program does the open and kills itself at a write chosen here; the points are the first and
// last write and seeded random ones between, on a start file in rollback-journal and in write-ahead mode.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "data/app_database.h"
#include "data/database_fixtures.h"
#include "run_until_done.h"
#include "vexilo_test_paths.h"

extern char** environ;

using test_database::makeDatabase;
using test_database::withConnection;
using test_support::runUntilDone;

// Named, not file-local: the frames of the coroutines that return it hold one.
namespace upgrade_crash_records {

// A database's whole content: the schema and, table by table, a digest of every row in rowid order.
struct Fingerprint {
  int userVersion = -1;
  std::map<QString, QByteArray> parts;
  bool operator==(const Fingerprint&) const = default;
};

}  // namespace upgrade_crash_records

namespace {

using upgrade_crash_records::Fingerprint;

constexpr int kStartVersion = 2;
constexpr int kRandomKillsPerMode = 5;
const QString kDatabaseName = QString::fromLatin1(kDatabaseFileName);

// The start file: the current form at version 2 with the older forms that later steps convert (the
// replacements with pose_weight, one scene per photo) and without what later steps add, holding rows the
// conversions carry over and enough 2 KiB face features to spread the upgrade over many pages.
void fillStartForm(SqliteConnection& db) {
  db.execute(R"sql(
DROP TABLE ogp_face_replacements;
CREATE TABLE ogp_face_replacements (
  id INTEGER PRIMARY KEY AUTOINCREMENT, project_id INTEGER NOT NULL, target_face_id INTEGER NOT NULL UNIQUE,
  source_face_id INTEGER NOT NULL, pose_weight REAL NOT NULL, expression_weight REAL NOT NULL,
  updated_at INTEGER NOT NULL);
DROP TABLE fc_image_scenes;
CREATE TABLE fc_image_scenes (
  image_id INTEGER NOT NULL PRIMARY KEY,
  scene_cluster_id INTEGER NOT NULL,
  FOREIGN KEY (image_id) REFERENCES fc_images (id) ON DELETE CASCADE,
  FOREIGN KEY (scene_cluster_id) REFERENCES fc_scene_clusters (id) ON DELETE CASCADE);
DROP TABLE tracking_events;
DROP TABLE gpr_group_face_recycle;
DROP TABLE ogp_ai_inpaint_edits;
DROP TABLE ogp_baked_faces;
DROP TABLE ogp_baked_images;
DROP TABLE ip_images;
DROP TABLE ip_projects;
DROP TABLE pm_images;
DROP TABLE pm_projects;
ALTER TABLE fc_projects DROP COLUMN is_file_name_auto_named;
ALTER TABLE fc_projects DROP COLUMN is_scene_split;
ALTER TABLE fc_clusters DROP COLUMN named_cover_image_path;
ALTER TABLE ogp_faces DROP COLUMN min_eye_open_prob;
ALTER TABLE ogp_images DROP COLUMN star_rating;
INSERT INTO fc_projects (id, name, path, created_at, updated_at) VALUES (1, 'wedding', '/p/wedding', 10, 20);
INSERT INTO fc_scene_clusters (id, project_id, name, created_at, updated_at) VALUES
  (1, 1, 'hall', 1, 1), (2, 1, 'garden', 1, 1), (3, 1, 'dinner', 1, 1);
INSERT INTO ogp_projects (id, name, path, created_at, updated_at) VALUES (1, 'group', '/p/group', 10, 20);
)sql");
  SqliteTransaction transaction(db);
  std::mt19937 random(7);
  SqliteStatement image = db.prepare("INSERT INTO fc_images (id, project_id, path, created_at) VALUES (?, 1, ?, ?)");
  SqliteStatement scene = db.prepare("INSERT INTO fc_image_scenes (image_id, scene_cluster_id) VALUES (?, ?)");
  SqliteStatement face = db.prepare("INSERT INTO fc_faces (image_id, x, y, width, height, feature) VALUES (?, ?, ?, 40, 40, ?)");
  for (int id = 1; id <= 120; ++id) {
    image.bind(1, id).bind(2, QStringLiteral("/p/wedding/%1.jpg").arg(id)).bind(3, id * 100).run();
    image.reset();
    scene.bind(1, id).bind(2, 1 + id % 3).run();
    scene.reset();
    for (int k = 0; k < 3; ++k) {
      QByteArray feature(2048, Qt::Uninitialized);
      for (char& byte : feature) byte = static_cast<char>(random());
      face.bind(1, id).bind(2, 10.0 * k).bind(3, 5.0 * k).bindBlob(4, feature).run();
      face.reset();
    }
  }
  SqliteStatement ogpImage = db.prepare("INSERT INTO ogp_images (id, project_id, path, created_at) VALUES (?, 1, ?, 0)");
  SqliteStatement ogpFace = db.prepare(
      "INSERT INTO ogp_faces (id, image_id, x, y, width, height, feature) VALUES (?, ?, 0, 0, 1, 1, ?)");
  SqliteStatement replacement = db.prepare(
      "INSERT INTO ogp_face_replacements VALUES (?, 1, ?, ?, 0.5, ?, ?)");
  for (int id = 1; id <= 20; ++id) {
    ogpImage.bind(1, id).bind(2, QStringLiteral("/p/group/%1.jpg").arg(id)).run();
    ogpImage.reset();
    for (int k = 0; k < 4; ++k) {
      const int faceId = (id - 1) * 4 + k + 1;
      ogpFace.bind(1, faceId).bind(2, id).bindBlob(3, QByteArray(512, static_cast<char>(faceId))).run();
      ogpFace.reset();
      if (k < 3) {
        replacement.bind(1, faceId).bind(2, faceId).bind(3, 1 + (faceId + 4) % 80).bind(4, 0.25 * k).bind(5, faceId).run();
        replacement.reset();
      }
    }
  }
  transaction.commit();
}

Fingerprint fingerprintOf(SqliteConnection& db) {
  Fingerprint fingerprint;
  fingerprint.userVersion = db.userVersion();
  QCryptographicHash schema(QCryptographicHash::Sha256);
  QStringList tables;
  SqliteStatement master =
      db.prepare("SELECT type, name, ifnull(sql, '') FROM sqlite_master ORDER BY type, name");
  while (master.step()) {
    schema.addData(QStringLiteral("%1 %2 %3\n").arg(master.text(0), master.text(1), master.text(2)).toUtf8());
    if (master.text(0) == QStringLiteral("table")) tables.append(master.text(1));
  }
  fingerprint.parts[QStringLiteral("schema")] = schema.result().toHex();
  for (const QString& table : tables) {
    QStringList quoted;
    SqliteStatement columns = db.prepare(QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table).toStdString());
    while (columns.step()) quoted.append(QStringLiteral("quote(\"%1\")").arg(columns.text(0)));
    QCryptographicHash rows(QCryptographicHash::Sha256);
    SqliteStatement select = db.prepare(
        QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY rowid").arg(quoted.join(QStringLiteral(" || '|' || ")), table).toStdString());
    while (select.step()) rows.addData(select.text(0).toUtf8() + '\n');
    fingerprint.parts[table] = rows.result().toHex();
  }
  return fingerprint;
}

// What differs, for a failure message: the parts of `actual` that are not those of `expected`.
std::string differences(const Fingerprint& actual, const Fingerprint& expected) {
  std::string text = "user_version " + std::to_string(actual.userVersion);
  for (const auto& [part, digest] : actual.parts) {
    auto found = expected.parts.find(part);
    if (found == expected.parts.end()) text += ", extra " + part.toStdString();
    else if (found->second != digest) text += ", changed " + part.toStdString();
  }
  for (const auto& [part, digest] : expected.parts) {
    if (!actual.parts.contains(part)) text += ", missing " + part.toStdString();
  }
  return text;
}

Fingerprint fingerprintOfFile(const QString& path) {
  Fingerprint fingerprint;
  withConnection(path, [&](SqliteConnection& db) { fingerprint = fingerprintOf(db); });
  return fingerprint;
}

struct HelperOutcome {
  int status = 0;
  QByteArray output;
};

// Runs the helper on `folder` and waits for it; its output is kept in the folder's parent.
HelperOutcome runHelper(const QString& folder, int killAtWrite) {
  const QByteArray folderArgument = QFile::encodeName(folder);
  const QByteArray killArgument = QByteArray::number(killAtWrite);
  const QByteArray outputPath = QFile::encodeName(folder + QStringLiteral(".out"));
  std::string helperPath = vexilo::test_path("VEXILO_DATABASE_UPGRADE_HELPER");
  std::vector<char*> arguments = {helperPath.data(), const_cast<char*>(folderArgument.constData()),
                                  const_cast<char*>(killArgument.constData()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, helperPath.c_str(), &actions, nullptr, arguments.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  HelperOutcome outcome;
  if (spawned != 0) {
    ADD_FAILURE() << "posix_spawn " << helperPath << ": " << std::strerror(spawned);
    return outcome;
  }
  EXPECT_EQ(waitpid(pid, &outcome.status, 0), pid);
  QFile output(QFile::decodeName(outputPath));
  if (output.open(QIODevice::ReadOnly)) outcome.output = output.readAll();
  return outcome;
}

bool killedBySigkill(int status) { return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL; }

int reported(const QByteArray& output, const QByteArray& key) {
  for (const QByteArray& line : output.split('\n')) {
    if (line.startsWith(key + ' ')) return line.mid(key.size() + 1).toInt();
  }
  return -1;
}

void copyDatabaseFiles(const QString& from, const QString& to) {
  ASSERT_TRUE(QDir().mkpath(to));
  for (const QString& suffix : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
    const QString source = QDir(from).filePath(kDatabaseName + suffix);
    if (!QFile::exists(source)) continue;
    ASSERT_TRUE(QFile::copy(source, QDir(to).filePath(kDatabaseName + suffix))) << suffix.toStdString();
  }
}

struct StartMode {
  const char* name;
  bool writeAheadLog;
};

void PrintTo(const StartMode& mode, std::ostream* out) { *out << mode.name; }

class UpgradeCrashTest : public testing::TestWithParam<StartMode> {
 protected:
  QTemporaryDir root;
  QString startFolder = root.filePath(QStringLiteral("start"));

  void SetUp() override {
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(QDir().mkpath(startFolder));
    const bool wal = GetParam().writeAheadLog;
    makeDatabase(QDir(startFolder).filePath(kDatabaseName), kStartVersion, [wal](SqliteConnection& db) {
      fillStartForm(db);
      // The app leaves its files in write-ahead mode; a file from before that never had it.
      db.queryText(wal ? "PRAGMA journal_mode = WAL" : "PRAGMA journal_mode = DELETE");
    });
  }

  // A fresh copy of the start file in its own folder.
  QString freshFolder(const QString& name) {
    const QString folder = root.filePath(name);
    copyDatabaseFiles(startFolder, folder);
    return folder;
  }
};

TEST_P(UpgradeCrashTest, AKilledUpgradeLeavesTheOldOrTheUpgradedDatabaseAndTheNextOpenFinishesIt) {
  const Fingerprint start = fingerprintOfFile(QDir(freshFolder(QStringLiteral("original"))).filePath(kDatabaseName));
  ASSERT_EQ(start.userVersion, kStartVersion);
  const QByteArray startBytes = [&] {
    QFile file(QDir(startFolder).filePath(kDatabaseName));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }();

  // A whole open: how many writes it makes, and the content a clean upgrade gives.
  const QString counted = freshFolder(QStringLiteral("counted"));
  const HelperOutcome clean = runHelper(counted, 0);
  ASSERT_TRUE(WIFEXITED(clean.status) && WEXITSTATUS(clean.status) == 0) << clean.output.toStdString();
  ASSERT_EQ(reported(clean.output, "user_version"), 51) << clean.output.toStdString();
  const int writes = reported(clean.output, "writes");
  ASSERT_GT(writes, 10) << clean.output.toStdString();
  const Fingerprint upgraded = fingerprintOfFile(QDir(counted).filePath(kDatabaseName));
  ASSERT_EQ(upgraded.userVersion, 51);
  ASSERT_NE(upgraded, start);

  std::vector<int> killPoints = {1, writes};
  std::mt19937 seeds(GetParam().writeAheadLog ? 4050 : 2050);
  for (int i = 0; i < kRandomKillsPerMode; ++i) killPoints.push_back(std::uniform_int_distribution<int>(2, writes - 1)(seeds));

  int leftOld = 0;
  int leftUpgraded = 0;
  for (const int killAt : killPoints) {
    SCOPED_TRACE(testing::Message() << GetParam().name << ": killed before write " << killAt << " of " << writes);
    const QString folder = freshFolder(QStringLiteral("killed_at_%1").arg(killAt));
    const HelperOutcome killed = runHelper(folder, killAt);
    ASSERT_TRUE(killedBySigkill(killed.status)) << "status " << killed.status << "\n" << killed.output.toStdString();

    // What the kill left, opened plainly (SQLite rolls back or recovers what it must), on a copy so that the
    // app's open below meets the files exactly as the kill left them.
    const QString inspected = folder + QStringLiteral("_inspected");
    copyDatabaseFiles(folder, inspected);
    withConnection(QDir(inspected).filePath(kDatabaseName), [&](SqliteConnection& db) {
      EXPECT_EQ(db.queryText("PRAGMA integrity_check"), QStringLiteral("ok"));
      EXPECT_EQ(db.queryInt64("SELECT COUNT(*) FROM pragma_foreign_key_check"), 0);
      const Fingerprint left = fingerprintOf(db);
      if (left.userVersion == kStartVersion) {
        ++leftOld;
        EXPECT_TRUE(left == start) << "old version, content not the old one: " << differences(left, start);
      } else {
        ++leftUpgraded;
        EXPECT_TRUE(left == upgraded) << "not the old version, content not the upgraded one: "
                                      << differences(left, upgraded);
      }
    });

    // The app's open finishes what was left: the clean upgrade's content, a whole backup of the start file,
    // no temporary snapshot behind.
    {
      AppDatabase database(test_database::testConfig(folder));
      const Fingerprint reopened = runUntilDone(database.run([](SqliteConnection& db) { return fingerprintOf(db); }));
      EXPECT_TRUE(reopened == upgraded) << differences(reopened, upgraded);
      runUntilDone(database.releaseForFullReset());
    }
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath(QString::fromLatin1(kDatabaseBackupTempName))));
    const QString backup = QDir(folder).filePath(QStringLiteral("backups/%1").arg(QString::fromLatin1(kDatabaseBackupFileName)));
    QFile backupFile(backup);
    EXPECT_TRUE(backupFile.open(QIODevice::ReadOnly) && backupFile.readAll() == startBytes)
        << "the backup is missing or not the start file byte for byte";
  }
  // Not a condition of the test (the points are random), but worth seeing when it runs.
  std::printf("[ %s ] %d writes; of the kills, %d left the old version, %d the upgraded one\n", GetParam().name, writes,
              leftOld, leftUpgraded);
}

INSTANTIATE_TEST_SUITE_P(StartModes, UpgradeCrashTest,
                         testing::Values(StartMode{"rollback journal", false}, StartMode{"write-ahead log", true}),
                         [](const testing::TestParamInfo<StartMode>& info) {
                           return info.param.writeAheadLog ? std::string("WriteAheadLog") : std::string("RollbackJournal");
                         });

}  // namespace
