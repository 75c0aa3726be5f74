// Smart pick's tables through the upgrade ladder: files from before the tables existed, files whose tables
// still lack the session and mark columns (their rows take the column defaults), files whose photos have no
// reason for an unreadable photo yet, and a second run of the steps on the final tables, which changes nothing.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "data/database_fixtures.h"
#include "data/database_opener.h"
#include "data/database_schema_migrations.h"
#include "data/database_schema_smart_pick.h"
#include "data/expected_schema.h"

using test_database::makeDatabase;
using test_database::queryInt;
using test_database::takeBackTo;
using test_database::withConnection;

namespace {

// Each test builds an old file in its own temporary directory, upgrades it and then inspects it
// through a separate connection.
class SmartPickUpgradeTest : public testing::Test {
 protected:
  // Declared before `path`, whose initialiser calls it; members are initialised in declaration
  // order.
  QTemporaryDir dir;
  QString path = dir.filePath(QStringLiteral("vexilo_ai.db"));

  // Runs the ladder by opening the file the way the opener does, and closes it at once so that
  // later checks read what was stored in the file.
  void upgrade() { openDatabaseWithMigrations(path, QStringLiteral("3.2.1")).close(); }

  // Compares both tables with the data model. Column order is ignored, because ALTER TABLE adds a
  // column at the end while a newly created table may declare it in the middle.
  static void expectFinalShape(SqliteConnection& db) {
    const auto actual = test_schema::readShapes(db);
    const auto expected = test_schema::expectedShapes();
    for (const char* table : {"sp_projects", "sp_images"}) {
      const QString name = QString::fromLatin1(table);
      // Stops the helper before `at` would throw for a missing table. An ASSERT leaves only this
      // function, so the calling test carries on after it.
      ASSERT_TRUE(actual.contains(name)) << table;
      QStringList live = actual.at(name).columns;
      QStringList wanted = expected.at(name).columns;
      live.sort();
      wanted.sort();
      EXPECT_EQ(live, wanted) << table;
      // Needs no sorting here, as TableShape keeps this list sorted.
      EXPECT_EQ(actual.at(name).others, expected.at(name).others) << table;
    }
  }
};

TEST_F(SmartPickUpgradeTest, AFileOfVersion24GetsBothTablesInFinalShape) {
  makeDatabase(path, 24, [](SqliteConnection& db) { takeBackTo(db, 24); });
  withConnection(path, [](SqliteConnection& db) {
    // Checks the starting point: without it, tables left over from setup would let the test pass
    // with no step creating them. The underscore is a LIKE wildcard, which only makes the check
    // broader.
    EXPECT_EQ(queryInt(db, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 'sp_%'")), 0);
  });
  upgrade();
  withConnection(path, [](SqliteConnection& db) { expectFinalShape(db); });
}

// The old tables already have m_blur but none of the other mark columns, so the upgrade must add
// the missing ones without stumbling over the one that exists.
TEST_F(SmartPickUpgradeTest, TablesWithoutTheSessionAndMarkColumnsGainExactlyThose) {
  makeDatabase(path, 26, [](SqliteConnection& db) {
    takeBackTo(db, 26);
    // The images table is dropped first because it references the projects. Dropping a table also
    // clears its AUTOINCREMENT counter, so the inserted project gets id 1, the id the photo row
    // refers to.
    db.execute(R"sql(
DROP TABLE IF EXISTS sp_images;
DROP TABLE IF EXISTS sp_projects;
CREATE TABLE sp_projects (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, description TEXT,
  path TEXT NOT NULL, settings_json TEXT NOT NULL, created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL,
  total_photo_count INTEGER NOT NULL DEFAULT 0, normal_photo_count INTEGER NOT NULL DEFAULT 0);
CREATE TABLE sp_images (id INTEGER PRIMARY KEY AUTOINCREMENT, project_id INTEGER NOT NULL, path TEXT NOT NULL,
  width INTEGER, height INTEGER, file_size INTEGER, created_at INTEGER NOT NULL,
  is_deleted INTEGER NOT NULL DEFAULT 0, m_blur INTEGER NOT NULL DEFAULT 0,
  FOREIGN KEY (project_id) REFERENCES sp_projects (id) ON DELETE CASCADE);
CREATE INDEX IF NOT EXISTS idx_sp_images_project ON sp_images (project_id);
CREATE INDEX IF NOT EXISTS idx_sp_images_deleted ON sp_images (is_deleted);
INSERT INTO sp_projects (name, path, settings_json, created_at, updated_at, total_photo_count)
  VALUES ('旧', '/p', '{}', 1, 2, 3);
INSERT INTO sp_images (project_id, path, created_at, m_blur) VALUES (1, '/s/a.jpg', 4, 1);
)sql");
  });
  upgrade();
  withConnection(path, [](SqliteConnection& db) {
    expectFinalShape(db);
    // The kept column and the row's values stay; the added ones hold their defaults.
    EXPECT_EQ(queryInt(db, QStringLiteral("SELECT m_blur FROM sp_images")), 1);
    EXPECT_EQ(queryInt(db, QStringLiteral("SELECT total_photo_count FROM sp_projects")), 3);
    EXPECT_EQ(queryInt(db, QStringLiteral("SELECT pick_session_state FROM sp_projects")), 0);
    // Counting the rows with IS NULL tells an unset time from a stored 0; reading the column as an
    // integer would give 0 for both.
    EXPECT_EQ(queryInt(db, QStringLiteral("SELECT COUNT(*) FROM sp_projects WHERE pick_started_at IS NULL AND "
                                          "pick_completed_at IS NULL")),
              1);
    // One sum covers ten added columns: a single default of 1 would make it 1. m_blur is left out
    // because its row holds 1.
    EXPECT_EQ(queryInt(db, QStringLiteral("SELECT m_closed_eye + m_duplicate + ai_closed_eye + ai_blur + "
                                          "ai_overexposure + ai_underexposure + ai_duplicate + analysis_state + "
                                          "m_overexposure + m_underexposure FROM sp_images")),
              0);
  });
}

// The two photos differ in path, state, blur mark and creation time, so a step that mixed up or
// reset rows would show.
TEST_F(SmartPickUpgradeTest, PhotosOfAFileOfVersion50StayAsTheyWereWithAnEmptyReason) {
  makeDatabase(path, 50, [](SqliteConnection& db) {
    takeBackTo(db, 50);
    db.execute(R"sql(
INSERT INTO sp_projects (name, path, settings_json, created_at, updated_at) VALUES ('旧', '/p', '{}', 1, 2);
INSERT INTO sp_images (project_id, path, created_at, ai_blur, analysis_state) VALUES (1, '/s/说明.jpg', 3, 0, 4);
INSERT INTO sp_images (project_id, path, created_at, ai_blur, analysis_state) VALUES (1, '/s/a.jpg', 4, 1, 3);
)sql");
  });
  withConnection(path, [](SqliteConnection& db) {
    // Proves the column is really absent before the upgrade, so that finding it afterwards is the
    // ladder's work.
    EXPECT_EQ(queryInt(db, QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('sp_images') "
                                          "WHERE name = 'analysis_error'")),
              0);
  });
  upgrade();
  withConnection(path, [](SqliteConnection& db) {
    expectFinalShape(db);
    EXPECT_EQ(db.userVersion(), 51);
    // NULL = '' is not true in SQL, so a count of 2 means both old rows hold empty text and
    // neither holds NULL.
    EXPECT_EQ(queryInt(db, QStringLiteral("SELECT COUNT(*) FROM sp_images WHERE analysis_error = ''")), 2);
    // All values are matched in one WHERE clause, so the count drops to 0 if any one of them
    // changed.
    EXPECT_EQ(queryInt(db, QStringLiteral("SELECT COUNT(*) FROM sp_images WHERE path = '/s/说明.jpg' AND "
                                          "analysis_state = 4 AND ai_blur = 0 AND created_at = 3")),
              1);
    EXPECT_EQ(queryInt(db, QStringLiteral("SELECT COUNT(*) FROM sp_images WHERE path = '/s/a.jpg' AND "
                                          "analysis_state = 3 AND ai_blur = 1 AND created_at = 4")),
              1);
  });
}

// Guards the rule that the steps can be repeated: they must neither add a column twice nor rebuild
// a table and lose its rows.
TEST_F(SmartPickUpgradeTest, RunningTheStepsOnFinalTablesChangesNothing) {
  makeDatabase(path, 51);
  withConnection(path, [](SqliteConnection& db) {
    // The values differ from the column defaults where it matters, such as state 2 and start time
    // 7, so a reset to defaults would be noticed.
    db.execute(
        "INSERT INTO sp_projects (name, path, settings_json, created_at, updated_at, pick_session_state, "
        "pick_started_at) VALUES ('p', '/p', '{}', 1, 1, 2, 7);"
        "INSERT INTO sp_images (project_id, path, created_at, ai_duplicate, analysis_state) VALUES (1, '/a', 1, 1, 3);");
    const auto before = test_schema::readShapes(db);
    // Called directly and not through upgrade(), so the steps run whatever version the file
    // carries.
    DatabaseSchema::createSmartPickTables(db);
    DatabaseSchema::createSpImagesTable(db);
    DatabaseSchema::migrateSpPickV27(db);
    const auto after = test_schema::readShapes(db);
    // Compared without sorting, unlike in expectFinalShape: here the same table is read twice, so
    // even a reordering counts as a change.
    for (const char* table : {"sp_projects", "sp_images"}) {
      const QString name = QString::fromLatin1(table);
      EXPECT_EQ(after.at(name).columns, before.at(name).columns) << table;  // order included
      EXPECT_EQ(after.at(name).others, before.at(name).others) << table;
    }
    EXPECT_EQ(queryInt(db, QStringLiteral("SELECT pick_started_at FROM sp_projects")), 7);
    // Packs both columns into one number: a mark of 1 and a state of 3 give 1 * 10 + 3 = 13.
    EXPECT_EQ(queryInt(db, QStringLiteral("SELECT ai_duplicate * 10 + analysis_state FROM sp_images")), 13);
  });
}

}  // namespace
