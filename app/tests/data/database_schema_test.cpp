// A new database: exactly the tables of the data model, the connection settings, and the delete actions
// that the foreign keys carry.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "data/app_database.h"
#include "data/database_fixtures.h"
#include "data/expected_schema.h"
#include "run_until_done.h"

using test_database::queryInt;
using test_support::runUntilDone;

namespace {

// The folder is declared before the database, so it exists when the config is made and is removed
// only after the database has been destroyed.
class NewDatabaseTest : public testing::Test {
 protected:
  QTemporaryDir dir;
  AppDatabase database{test_database::testConfig(dir.path())};

  // Waits for the action to finish and hands back its result, or its exception, which lets a test
  // expect a refused statement.
  template <class F>
  auto write(F action) {
    return runUntilDone(database.runWrite(std::move(action)));
  }
};

TEST_F(NewDatabaseTest, HasExactlyTheTablesOfTheDataModel) {
  const auto actual = runUntilDone(database.run([](SqliteConnection& db) { return test_schema::readShapes(db); }));
  const auto expected = test_schema::expectedShapes();
  // Guards the expectation itself, which would otherwise agree with a database that lacks the same
  // tables.
  ASSERT_EQ(expected.size(), 41u);
  QStringList actualNames, expectedNames;
  for (const auto& [name, shape] : actual) actualNames.append(name);
  for (const auto& [name, shape] : expected) expectedNames.append(name);
  // Must stop the test on a difference, because the lookup with at() below throws for a table that
  // is missing.
  ASSERT_EQ(actualNames, expectedNames);
  for (const auto& [name, shape] : expected) {
    const test_schema::TableShape& live = actual.at(name);
    EXPECT_EQ(live.columns, shape.columns) << name.toStdString();
    EXPECT_EQ(live.others, shape.others) << name.toStdString();
  }
}

TEST_F(NewDatabaseTest, IsAtTheCurrentVersionWithTheConnectionSettings) {
  struct Setting {
    const char* pragma;
    QString value;
  };
  // Foreign keys, busy timeout and synchronous belong to the connection and not to the file, so
  // they have to be read through the app's own connection. The timeout is in milliseconds, and
  // synchronous 1 is NORMAL.
  const std::vector<Setting> settings = {{"PRAGMA user_version", QStringLiteral("51")},
                                         {"PRAGMA foreign_keys", QStringLiteral("1")},
                                         {"PRAGMA journal_mode", QStringLiteral("wal")},
                                         {"PRAGMA busy_timeout", QStringLiteral("10000")},
                                         {"PRAGMA synchronous", QStringLiteral("1")}};
  for (const Setting& setting : settings) {
    // Capturing the loop variable by reference works because runUntilDone returns only after the
    // action has run.
    const QString value = runUntilDone(database.run([&](SqliteConnection& db) {
      return db.queryText(setting.pragma).value_or(QString());
    }));
    EXPECT_EQ(value, setting.value) << setting.pragma;
  }
}

TEST_F(NewDatabaseTest, DeletingAFaceClusterProjectTakesItsRowsWith) {
  // Project 1 is deleted whole, while project 2 loses only its cluster, so the counts tell rows
  // that go with their parent from rows that merely lose a link. Cluster 2 and face 2 name each
  // other, which is why the cluster goes in first and gets its face by an update.
  const auto counts = write([](SqliteConnection& db) {
    db.execute(R"sql(
INSERT INTO fc_projects (id, name, path, created_at, updated_at) VALUES (1, 'p', '/p', 0, 0);
INSERT INTO fc_images (id, project_id, path, created_at) VALUES (1, 1, '/a.jpg', 0);
INSERT INTO fc_clusters (id, project_id, created_at, updated_at) VALUES (1, 1, 0, 0);
INSERT INTO fc_faces (id, image_id, cluster_id, x, y, width, height, feature) VALUES (1, 1, 1, 0, 0, 1, 1, x'00');
INSERT INTO fc_scene_clusters (id, project_id, name, created_at, updated_at) VALUES (1, 1, 's', 0, 0);
INSERT INTO fc_image_scenes (image_id, scene_cluster_id) VALUES (1, 1);
INSERT INTO fc_projects (id, name, path, created_at, updated_at) VALUES (2, 'q', '/q', 0, 0);
INSERT INTO fc_images (id, project_id, path, created_at) VALUES (2, 2, '/b.jpg', 0);
INSERT INTO fc_clusters (id, project_id, created_at, updated_at) VALUES (2, 2, 0, 0);
INSERT INTO fc_faces (id, image_id, cluster_id, x, y, width, height, feature) VALUES (2, 2, 2, 0, 0, 1, 1, x'00');
UPDATE fc_clusters SET representative_face_id = 2 WHERE id = 2;
DELETE FROM fc_projects WHERE id = 1;
DELETE FROM fc_clusters WHERE id = 2;
)sql");
    return std::vector<std::int64_t>{queryInt(db, "SELECT COUNT(*) FROM fc_images"),
                                     queryInt(db, "SELECT COUNT(*) FROM fc_faces"),
                                     queryInt(db, "SELECT COUNT(*) FROM fc_image_scenes"),
                                     queryInt(db, "SELECT COUNT(*) FROM fc_scene_clusters"),
                                     queryInt(db, "SELECT COUNT(*) FROM fc_faces WHERE id = 2 AND cluster_id IS NULL")};
  });
  // Image 2 and face 2 are left, the scene rows of project 1 are gone, and face 2 has no cluster
  // any more.
  EXPECT_EQ(counts, (std::vector<std::int64_t>{1, 1, 0, 0, 1}));
  // A deleted face that represented a cluster leaves the cluster without one.
  const auto representative = write([](SqliteConnection& db) {
    // Builds on project 2 and image 2, which the write above left in place.
    db.execute(R"sql(
INSERT INTO fc_clusters (id, project_id, created_at, updated_at) VALUES (3, 2, 0, 0);
INSERT INTO fc_faces (id, image_id, cluster_id, x, y, width, height, feature) VALUES (3, 2, 3, 0, 0, 1, 1, x'00');
UPDATE fc_clusters SET representative_face_id = 3 WHERE id = 3;
DELETE FROM fc_faces WHERE id = 3;
)sql");
    return queryInt(db, "SELECT COUNT(*) FROM fc_clusters WHERE id = 3 AND representative_face_id IS NULL");
  });
  EXPECT_EQ(representative, 1);
}

TEST_F(NewDatabaseTest, AllowsOneReplacementPerTargetFaceAndGivesPickSettingsTheirDefaults) {
  write([](SqliteConnection& db) {
    // The two rows with a NULL target are both accepted, since SQLite treats NULLs as distinct in
    // a unique index. The settings row names only its project, so its other columns take their
    // defaults.
    db.execute(R"sql(
INSERT INTO ogp_projects (id, name, path, created_at, updated_at) VALUES (1, 'p', '/p', 0, 0);
INSERT INTO ogp_images (id, project_id, path, created_at) VALUES (1, 1, '/a.jpg', 0);
INSERT INTO ogp_faces (id, image_id, x, y, width, height, feature) VALUES (1, 1, 0, 0, 1, 1, x'00'), (2, 1, 0, 0, 1, 1, x'00');
INSERT INTO ogp_face_replacements (project_id, target_face_id, source_face_id, updated_at) VALUES (1, 1, 2, 0);
INSERT INTO ogp_face_replacements (project_id, target_face_id, source_face_id, updated_at) VALUES (1, NULL, 2, 0);
INSERT INTO ogp_face_replacements (project_id, target_face_id, source_face_id, updated_at) VALUES (1, NULL, 2, 0);
INSERT INTO pp_projects (id, name, path, created_at, updated_at) VALUES (1, 'p', '/p', 0, 0);
INSERT INTO pp_project_settings (project_id) VALUES (1);
)sql");
  });
  // The project and both faces exist, so what stands in the way is that target face 1 already has
  // a replacement.
  EXPECT_THROW(write([](SqliteConnection& db) {
                 db.execute("INSERT INTO ogp_face_replacements (project_id, target_face_id, source_face_id, "
                            "updated_at) VALUES (1, 1, 2, 0)");
               }),
               SqliteError);
  // Joining with || gives NULL as soon as one part is NULL, so a missing default would show up as
  // an empty text.
  const QString defaults = runUntilDone(database.run([](SqliteConnection& db) {
    return db.queryText("SELECT wm_grid_index || ',' || wm_opacity || ',' || wm_text_color FROM pp_project_settings")
        .value_or(QString());
  }));
  // 4294967295 is 2^32 - 1, too large for a signed 32-bit integer, so the colour has to be read as
  // a wider or unsigned number.
  EXPECT_EQ(defaults, QStringLiteral("4,30,4294967295"));
}

}  // namespace
