// The upgrade ladder on files the tests build: the current forms left at an older version with what later
// steps add taken out again, and the older forms that some steps convert.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>

#include "data/database_exceptions.h"
#include "data/database_fixtures.h"
#include "data/database_opener.h"
#include "data/expected_schema.h"

using test_database::makeDatabase;
using test_database::queryInt;
using test_database::takeBackTo;
using test_database::withConnection;

namespace {

// GoogleTest builds a new fixture for each test, so each works in a temporary directory of its
// own, removed with its contents at the end. dir is declared before path because members are
// initialised in that order and path is built from it.
class LadderTest : public testing::Test {
 protected:
  QTemporaryDir dir;
  QString path = dir.filePath(QStringLiteral("vexilo_ai.db"));

  // Closes the database at once, so the checks afterwards read what is stored in the file, through
  // a connection of their own. Exceptions from the opener reach the test, which the last two tests
  // rely on.
  void upgrade() { openDatabaseWithMigrations(path, QStringLiteral("3.2.1")).close(); }
};

class LadderFromVersionTest : public LadderTest, public testing::WithParamInterface<int> {};

TEST_P(LadderFromVersionTest, EndsWithTheCurrentTablesAndAddedColumnsLast) {
  const int version = GetParam();
  makeDatabase(path, version, [version](SqliteConnection& db) { takeBackTo(db, version); });
  upgrade();

  withConnection(path, [&](SqliteConnection& db) {
    EXPECT_EQ(db.userVersion(), 51);
    auto actual = test_schema::readShapes(db);
    auto expected = test_schema::expectedShapes();
    // Equal sizes together with the contains check below mean that both sides have the same
    // tables; one left behind by a conversion fails here.
    ASSERT_EQ(actual.size(), expected.size());
    for (auto& [name, shape] : expected) {
      ASSERT_TRUE(actual.contains(name)) << name.toStdString();
      test_schema::TableShape live = actual.at(name);
      // Added columns come last, so only the set of columns is the data model's.
      std::ranges::sort(live.columns);
      std::ranges::sort(shape.columns);
      EXPECT_EQ(live.columns, shape.columns) << name.toStdString() << " from version " << version;
      EXPECT_EQ(live.others, shape.others) << name.toStdString() << " from version " << version;
    }
    // True for version 49 alone. There the ladder has to append both columns, and the mid call
    // picks the last two names: of the 14 columns of pm_images, those at positions 12 and 13,
    // order included.
    if (version < 50 && version >= 49) {
      const QStringList columns = [&] {
        QStringList names;
        SqliteStatement info = db.prepare("PRAGMA table_info(pm_images)");
        while (info.step()) names.append(info.text(1));
        return names;
      }();
      EXPECT_EQ(columns.mid(columns.size() - 2),
                (QStringList{QStringLiteral("id_photo_crop_enabled"), QStringLiteral("id_photo_spec_id")}));
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Versions, LadderFromVersionTest,
                         testing::Values(1, 2, 3, 8, 9, 18, 27, 28, 29, 31, 36, 41, 43, 44, 45, 46, 47, 48, 49, 50));

TEST_F(LadderTest, VersionZeroOnlyCreates) {
  makeDatabase(path, 0, [](SqliteConnection& db) {
    // An empty file: nothing in it.
    for (const auto& table : test_schema::expectedTables()) {
      db.execute(QStringLiteral("DROP TABLE %1").arg(QString::fromLatin1(table.name)).toStdString());
    }
  });
  upgrade();
  withConnection(path, [](SqliteConnection& db) {
    EXPECT_EQ(db.userVersion(), 51);
    // Column order included: the ladder would have appended the columns it adds.
    const auto actual = test_schema::readShapes(db);
    for (const auto& [name, shape] : test_schema::expectedShapes()) {
      ASSERT_TRUE(actual.contains(name)) << name.toStdString();
      EXPECT_EQ(actual.at(name).columns, shape.columns) << name.toStdString();
    }
  });
}

// The older link table has image_id alone as its primary key, so a photo can be in one scene only.
// The upgrade has to keep the links 1:1 and 2:2 while widening the key to both columns.
TEST_F(LadderTest, OneScenePerPhotoLinksBecomeManyToMany) {
  makeDatabase(path, 28, [](SqliteConnection& db) {
    db.execute(R"sql(
DROP TABLE fc_image_scenes;
CREATE TABLE fc_image_scenes (
  image_id INTEGER NOT NULL PRIMARY KEY,
  scene_cluster_id INTEGER NOT NULL,
  FOREIGN KEY (image_id) REFERENCES fc_images (id) ON DELETE CASCADE,
  FOREIGN KEY (scene_cluster_id) REFERENCES fc_scene_clusters (id) ON DELETE CASCADE);
INSERT INTO fc_projects (id, name, path, created_at, updated_at) VALUES (1, 'p', '/p', 0, 0);
INSERT INTO fc_images (id, project_id, path, created_at) VALUES (1, 1, '/a', 0), (2, 1, '/b', 0);
INSERT INTO fc_scene_clusters (id, project_id, name, created_at, updated_at) VALUES (1, 1, 's', 0, 0), (2, 1, 't', 0, 0);
INSERT INTO fc_image_scenes VALUES (1, 1), (2, 2);
)sql");
  });
  upgrade();
  withConnection(path, [](SqliteConnection& db) {
    EXPECT_EQ(test_schema::readShapes(db).at(QStringLiteral("fc_image_scenes")).columns,
              test_schema::expectedShapes().at(QStringLiteral("fc_image_scenes")).columns);
    EXPECT_EQ(db.queryText("SELECT group_concat(image_id || ':' || scene_cluster_id, ' ') FROM "
                           "(SELECT * FROM fc_image_scenes ORDER BY 1, 2)"),
              QStringLiteral("1:1 2:2"));
    // Photo 1 is already in scene 1; a second scene for it would break the old key and is accepted
    // only by the two-column one.
    EXPECT_NO_THROW(db.execute("INSERT INTO fc_image_scenes VALUES (1, 2)"));
  });
}

// In the expected result a percentage p becomes 2.3 * p / 100, held between 1.5 and 2.8: 80 gives
// 1.84, 100 gives 2.3, and 200 would give 4.6 but ends at 2.8. Values that are already scales keep
// to the same limits, so 1.2 becomes 1.5 and 2.0 stays, while NULL stays NULL.
TEST_F(LadderTest, PercentageRangesBecomeCropScalesAndReplacementsAreSequenced) {
  makeDatabase(path, 36, [](SqliteConnection& db) {
    db.execute(R"sql(
INSERT INTO ogp_projects (id, name, path, created_at, updated_at) VALUES (1, 'p', '/p', 0, 0);
INSERT INTO ogp_images (id, project_id, path, created_at) VALUES (1, 1, '/a', 0), (2, 1, '/b', 0);
INSERT INTO ogp_faces (id, image_id, x, y, width, height, feature) VALUES
  (1, 1, 0, 0, 1, 1, x'00'), (2, 1, 0, 0, 1, 1, x'00'), (3, 1, 0, 0, 1, 1, x'00'), (4, 2, 0, 0, 1, 1, x'00'),
  (5, 2, 0, 0, 1, 1, x'00');
INSERT INTO ogp_face_replacements (id, project_id, target_face_id, source_face_id, replace_range, updated_at) VALUES
  (7, 1, 3, 4, 100, 5), (5, 1, 1, 4, 80, 5), (6, 1, 2, 4, 200, 5), (8, 1, 4, 1, 1.2, 9), (9, 1, 5, 1, NULL, 1),
  (10, 1, NULL, 1, 2.0, 1);
)sql");
  });
  upgrade();
  withConnection(path, [](SqliteConnection& db) {
    // The numbers after the slash run per target image, oldest updated_at first. Rows 5, 6 and 7
    // on image 1 share time 5 and come out in id order, although 7 was inserted first; on image 2
    // row 9 (time 1) precedes row 8 (time 9). Row 10 has no target face and stays at 0. Without
    // ifnull, NULL would make row 9's whole text NULL and group_concat would leave it out.
    EXPECT_EQ(db.queryText("SELECT group_concat(id || '=' || ifnull(round(replace_range, 4), 'null') || '/' || "
                           "blend_seq, ' ') FROM (SELECT * FROM ogp_face_replacements ORDER BY id)"),
              QStringLiteral("5=1.84/1 6=2.8/2 7=2.3/3 8=1.5/2 9=null/1 10=2.0/0"));
  });
}

// Image 2 is the reference asset and owns face 3. Replacement 1 uses that face as source and 2
// uses it as target, so both go with it; replacement 3 joins faces 1 and 2 of the normal image and
// stays. The image row itself is kept and only marked as deleted.
TEST_F(LadderTest, ReferenceAssetFacesAndTheirReplacementsArePurged) {
  makeDatabase(path, 41, [](SqliteConnection& db) {
    db.execute(R"sql(
INSERT INTO ogp_projects (id, name, path, created_at, updated_at) VALUES (1, 'p', '/p', 0, 0);
INSERT INTO ogp_images (id, project_id, path, created_at, is_reference_asset) VALUES (1, 1, '/a', 0, 0), (2, 1, '/ref', 0, 1);
INSERT INTO ogp_faces (id, image_id, x, y, width, height, feature) VALUES
  (1, 1, 0, 0, 1, 1, x'00'), (2, 1, 0, 0, 1, 1, x'00'), (3, 2, 0, 0, 1, 1, x'00');
INSERT INTO ogp_face_replacements (id, project_id, target_face_id, source_face_id, updated_at) VALUES
  (1, 1, 1, 3, 0), (2, 1, 3, 2, 0), (3, 1, 2, 1, 0);
)sql");
  });
  upgrade();
  withConnection(path, [](SqliteConnection& db) {
    EXPECT_EQ(db.queryText("SELECT group_concat(id) FROM ogp_faces"), QStringLiteral("1,2"));
    EXPECT_EQ(db.queryText("SELECT group_concat(id) FROM ogp_face_replacements"), QStringLiteral("3"));
    EXPECT_EQ(db.queryText("SELECT group_concat(id || ':' || is_deleted) FROM ogp_images"), QStringLiteral("1:0,2:1"));
  });
}

// The distinct values show whether the data landed in the right columns: expression_weight must
// still be 0.75, not the dropped 0.5, and updated_at still 7. Of the columns the old table lacked,
// fusion_mode comes out as 0 and the two nullable ones as null.
TEST_F(LadderTest, EarlyReplacementTablesLosePoseWeightAndKeepTheirRows) {
  makeDatabase(path, 2, [](SqliteConnection& db) {
    db.execute(R"sql(
DROP TABLE ogp_face_replacements;
CREATE TABLE ogp_face_replacements (
  id INTEGER PRIMARY KEY AUTOINCREMENT, project_id INTEGER NOT NULL, target_face_id INTEGER NOT NULL UNIQUE,
  source_face_id INTEGER NOT NULL, pose_weight REAL NOT NULL, expression_weight REAL NOT NULL,
  updated_at INTEGER NOT NULL);
INSERT INTO ogp_projects (id, name, path, created_at, updated_at) VALUES (1, 'p', '/p', 0, 0);
INSERT INTO ogp_images (id, project_id, path, created_at) VALUES (1, 1, '/a', 0);
INSERT INTO ogp_faces (id, image_id, x, y, width, height, feature) VALUES (1, 1, 0, 0, 1, 1, x'00'), (2, 1, 0, 0, 1, 1, x'00');
INSERT INTO ogp_face_replacements VALUES (42, 1, 1, 2, 0.5, 0.75, 7);
)sql");
  });
  upgrade();
  withConnection(path, [](SqliteConnection& db) {
    auto live = test_schema::readShapes(db).at(QStringLiteral("ogp_face_replacements"));
    // Compared unsorted, so the converted table must have the current column order as well, which
    // appending columns to the old one would not give.
    EXPECT_EQ(live.columns, test_schema::expectedShapes().at(QStringLiteral("ogp_face_replacements")).columns);
    EXPECT_EQ(db.queryText("SELECT id || ',' || target_face_id || ',' || expression_weight || ',' || "
                           "ifnull(eye_retarget_weight, 'null') || ',' || fusion_mode || ',' || "
                           "ifnull(target_baked_face_id, 'null') || ',' || updated_at FROM ogp_face_replacements"),
              QStringLiteral("42,1,0.75,null,0,null,7"));
  });
}

TEST_F(LadderTest, AFailingStepLeavesVersionAndContentAsTheyWere) {
  // Step 11 adds to pr_presets, which this file lacks: steps 5 to 10 run first and must be undone too.
  makeDatabase(path, 4, [](SqliteConnection& db) {
    takeBackTo(db, 4);
    db.execute("DROP TABLE pr_presets");
    db.execute("INSERT INTO fc_projects (id, name, path, created_at, updated_at) VALUES (1, 'kept', '/p', 3, 4)");
  });
  EXPECT_THROW(upgrade(), SqliteError);
  withConnection(path, [](SqliteConnection& db) {
    EXPECT_EQ(db.userVersion(), 4);
    // This table and the column below are absent at version 4, so a count of 1 would mean that
    // part of the ladder was stored in spite of the exception.
    EXPECT_EQ(queryInt(db, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'tracking_events'"), 0);
    EXPECT_EQ(queryInt(db, "SELECT COUNT(*) FROM pragma_table_info('fc_projects') WHERE name = 'is_file_name_auto_named'"), 0);
    EXPECT_EQ(db.queryText("SELECT name FROM fc_projects WHERE id = 1"), QStringLiteral("kept"));
  });
}

TEST_F(LadderTest, ANewerFileIsRefusedUntouched) {
  makeDatabase(path, 52);
  // Caught by hand because the fields of the exception are checked too. FAIL covers an open that
  // succeeds; an exception of another type leaves the test body and is reported by the framework.
  try {
    upgrade();
    FAIL() << "no exception";
  } catch (const DatabaseIncompatibleException& error) {
    EXPECT_EQ(error.dbVersion(), 52);
    EXPECT_EQ(error.supportedVersion(), 51);
    EXPECT_EQ(error.appVersion(), QStringLiteral("3.2.1"));
  }
  withConnection(path, [](SqliteConnection& db) { EXPECT_EQ(db.userVersion(), 52); });
}

}  // namespace
