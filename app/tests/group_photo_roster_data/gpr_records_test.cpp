// Roster records read from rows, the two blob formats, and the roster's tables on the real schema ladder.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QTemporaryDir>
#include <bit>

#include "data/database_schema_group_photo_roster.h"
#include "data/database_schema_ladder.h"
#include "data/record_row.h"
#include "data/sqlite_database.h"
#include "database_fixtures.h"
#include "group_photo_roster/data/gpr_blobs.h"
#include "group_photo_roster/data/gpr_group_face.h"
#include "group_photo_roster/data/gpr_photo_records.h"
#include "group_photo_roster/data/gpr_project.h"

namespace gpr_records_test {
namespace {

// Checks how face and project records are built from column maps, how landmarks and embeddings are
// laid out as bytes, and which roster tables the schema steps leave behind. The record tests start
// from one valid row and change single columns, so a failure points at the changed value. The
// schema tests each open a new database file and create the full schema; two of them then step
// back to an earlier version and upgrade again, so that the steps in question really run.
QVariant integer(qlonglong value) { return QVariant::fromValue(value); }

// One map serves both the live and the recycled face, as it carries updated_at and deleted_at
// together. The x value is an integer among doubles, and the empty QVariants play the part of SQL
// NULL.
QVariantMap faceRow() {
  return {{"id", integer(3)},          {"project_id", integer(1)}, {"x", integer(12)},
          {"y", 4.5},                  {"width", 30.0},            {"height", 40.0},
          {"confidence", QVariant()},  {"feature", QByteArray(4, '\0')},
          {"grid_row", integer(2)},    {"grid_col", QVariant()},   {"matched_name", QStringLiteral("李四")},
          {"match_score", 0.7},        {"id_image_id", QVariant()}, {"updated_at", integer(9)},
          {"landmark_blob", QVariant()}, {"deleted_at", integer(10)}};
}

TEST(GprRecordsTest, LandmarkBlobsRoundTripBitForBitAndShortBlobsDecodeToNone) {
  const GprFaceLandmark landmark{{GprLandmarkPoint{0.1, -2.5}, GprLandmarkPoint{1e-300, 3.0}, GprLandmarkPoint{4.25, 5.0},
                                  GprLandmarkPoint{-0.0, 7.123456789012345}, GprLandmarkPoint{8.0, 9.5}}};
  // Five points of two eight-byte doubles make the 80 bytes expected below.
  const std::optional<QByteArray> blob = gprEncodeLandmarkBlob(landmark);
  ASSERT_TRUE(blob);
  ASSERT_EQ(blob->size(), 80);
  // Point 1's y at byte 24, little-endian.
  double y1 = 0;
  // Point 1 starts at byte 16 and its x fills bytes 16 to 23, so its y begins at 24. Copying the
  // bytes avoids reading a double through a pointer that may not be aligned.
  std::memcpy(&y1, blob->constData() + 24, 8);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(y1), std::bit_cast<std::uint64_t>(3.0));
  const std::optional<GprFaceLandmark> decoded = gprDecodeLandmarkBlob(blob);
  ASSERT_TRUE(decoded);
  for (std::size_t i = 0; i < 5; ++i) {
    // Comparing bits is stricter than comparing doubles: -0.0 == 0.0 holds, so a lost sign in
    // point 3 would pass an ordinary equality check.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(decoded->points[i].x), std::bit_cast<std::uint64_t>(landmark.points[i].x));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(decoded->points[i].y), std::bit_cast<std::uint64_t>(landmark.points[i].y));
  }
  EXPECT_EQ(gprEncodeLandmarkBlob(std::nullopt), std::nullopt);
  EXPECT_EQ(gprDecodeLandmarkBlob(std::nullopt), std::nullopt);
  // One byte short of 80 gives no landmark at all, not one with four good points.
  EXPECT_EQ(gprDecodeLandmarkBlob(blob->left(79)), std::nullopt);
  // Bytes after the first 80 are ignored, so this 96-byte blob still decodes to the same five
  // points.
  EXPECT_EQ(gprDecodeLandmarkBlob(*blob + QByteArray(16, '\7')), landmark);
}

TEST(GprRecordsTest, EmbeddingsAreLittleEndianFloats) {
  const QByteArray blob = gprEncodeEmbedding({1.0f, -0.5f});
  // 1.0f has the bits 3f800000 and -0.5f has bf000000; with the low byte first they become
  // 0000803f and 000000bf.
  EXPECT_EQ(blob, QByteArray::fromHex("0000803f000000bf"));
  EXPECT_EQ(gprDecodeEmbedding(blob), (std::vector<float>{1.0f, -0.5f}));
  // At four bytes a float, 512 zeros correspond to a placeholder of 2048 zero bytes.
  EXPECT_EQ(gprDecodeEmbedding(QByteArray(kGprPlaceholderFeatureSize, '\0')), std::vector<float>(512, 0.0f));
}

TEST(GprRecordsTest, RowsReadWithTheirKindsAndAnIntegerInARealColumnIsANumber) {
  const GprGroupFace face = GprGroupFace::fromMap(faceRow());
  // The row holds the integer 12 here. Widening it to 12.0 is accepted, while the text "12" is
  // refused in the next test.
  EXPECT_EQ(face.x, 12.0);
  EXPECT_EQ(face.gridRow, 2);
  // A null seat column stays absent and does not turn into column 0.
  EXPECT_EQ(face.gridCol, std::nullopt);
  EXPECT_EQ(face.matchedName, QStringLiteral("李四"));
  // The same map also reads as a recycled face; the seat and name columns it carries do not get in
  // the way.
  EXPECT_EQ(GprRecycledGroupFace::fromMap(faceRow()), (GprRecycledGroupFace{3, 12.0, 4.5, 30.0, 40.0}));
}

TEST(GprRecordsTest, AMalformedRowFailsWithAnErrorNamingTheColumn) {
  struct Case {
    const char* key;
    QVariant value;
  };
  // Each case breaks one column in its own way: numeric-looking text for a number, text for bytes,
  // a fraction for an integer, and null where a value is required.
  for (const Case& c : {Case{"x", QStringLiteral("12")}, Case{"feature", QStringLiteral("not bytes")},
                        Case{"grid_row", 1.5}, Case{"updated_at", QVariant()}}) {
    QVariantMap row = faceRow();
    row[c.key] = c.value;
    try {
      GprGroupFace::fromMap(row);
      // Reached only when fromMap returns normally; without this line a missing exception would
      // pass unnoticed. It does not end the test, so the remaining cases still run.
      ADD_FAILURE() << c.key << " was accepted";
    } catch (const RecordError& error) {
      EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QLatin1String(c.key))) << error.what();
    }
  }
  QVariantMap recycled = faceRow();
  recycled["deleted_at"] = QStringLiteral("yesterday");
  EXPECT_THROW(GprRecycledGroupFace::fromMap(recycled), RecordError);
  EXPECT_THROW(GprProject::fromMap(QVariantMap{{"id", integer(1)}, {"name", integer(5)}}), RecordError);
  EXPECT_THROW(GprGroupImage::fromMap(QVariantMap{{"id", integer(1)}, {"project_id", QStringLiteral("p")},
                                                  {"stored_path", "/a"}, {"created_at", integer(1)}}),
               RecordError);
}

TEST(GprRecordsTest, ProjectMapsCarryTheirEightColumnsAndCopyWithReplacesOnlyWhatIsGiven) {
  const QVariantMap row{{"id", integer(4)},           {"name", QStringLiteral("合影")}, {"description", QVariant()},
                        {"path", QStringLiteral("/p")}, {"created_at", integer(1)},   {"updated_at", integer(2)},
                        {"id_photo_count", QVariant()}, {"group_face_count", integer(7)}, {"gpr_adjacent_gap_ui", integer(50)}};
  const GprProject project = GprProject::fromMap(row);
  // A null count reads as 0, and toMap then writes 0 instead of null, which is why the expected
  // map is adjusted below.
  EXPECT_EQ(project.idPhotoCount, 0);
  QVariantMap expected = row;
  // The ninth column of the row is accepted on reading but is not part of what toMap returns.
  expected.remove("gpr_adjacent_gap_ui");
  expected["id_photo_count"] = integer(0);
  EXPECT_EQ(project.toMap(), expected);
  GprProjectChanges changes;
  changes.updatedAt = 9;
  const GprProject changed = project.copyWith(changes);
  EXPECT_EQ(changed.updatedAt, 9);
  EXPECT_EQ(changed.name, project.name);
  EXPECT_EQ(changed.path, project.path);
}

// The roster's tables on the real ladder.
class GprSchemaTest : public ::testing::Test {
 protected:
  // The same file for the whole test. Each test has its own fixture object and so its own folder.
  QString path() const { return _dir.filePath(QStringLiteral("db.sqlite")); }
  static bool hasTable(SqliteConnection& db, const char* table) {
    // COUNT(*) yields one row even when nothing matches, so a missing table shows as 0 and not as
    // a failed step. Parameters are numbered from 1, result columns from 0.
    SqliteStatement statement = db.prepare("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?");
    statement.bind(1, table);
    return statement.step() && statement.int64(0) == 1;
  }
  // Outlives the connection, which is a local of the test body, so the database is closed before
  // the folder is removed.
  QTemporaryDir _dir;
};

// Trace callback: for a statement event SQLite passes the prepared statement as the third
// argument. The context must be a QStringList that lives as long as tracing is on.
int recordStatement(unsigned, void* context, void* statement, void*) {
  static_cast<QStringList*>(context)->append(QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(statement))));
  return 0;
}

TEST_F(GprSchemaTest, TheSuppressTableComesAtStepEightAndGoesAtStepNine) {
  SqliteConnection db = SqliteConnection::open(path());
  DatabaseSchema::createAll(db);
  EXPECT_FALSE(hasTable(db, "gpr_group_face_suppress")) << "a new file";

  test_database::takeBackTo(db, 7);
  QStringList statements;
  // The table is created and dropped within one upgrade, so the final schema cannot show that step
  // eight ran; the statements themselves have to be recorded. Tracing starts after the step back,
  // which keeps that step's SQL out of the list.
  sqlite3_trace_v2(db.handle(), SQLITE_TRACE_STMT, recordStatement, &statements);
  DatabaseSchema::upgrade(db, 7);
  // Tracing ends here so that the hasTable queries below are not recorded and the connection keeps
  // no pointer to the list.
  sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr);
  const auto created = std::find_if(statements.begin(), statements.end(), [](const QString& sql) {
    return sql.contains(QLatin1String("CREATE TABLE")) && sql.contains(QLatin1String("gpr_group_face_suppress"));
  });
  const auto dropped = std::find_if(statements.begin(), statements.end(), [](const QString& sql) {
    return sql.contains(QLatin1String("DROP TABLE IF EXISTS gpr_group_face_suppress"));
  });
  ASSERT_NE(created, statements.end());
  ASSERT_NE(dropped, statements.end());
  EXPECT_LT(created - statements.begin(), dropped - statements.begin());
  EXPECT_FALSE(hasTable(db, "gpr_group_face_suppress"));
  EXPECT_TRUE(hasTable(db, "gpr_group_face_recycle"));
}

TEST_F(GprSchemaTest, StepThirtyOneTurnsAGapOfFiftyIntoTwentyFive) {
  SqliteConnection db = SqliteConnection::open(path());
  DatabaseSchema::createAll(db);
  test_database::takeBackTo(db, 30);
  db.execute(
      "INSERT INTO gpr_projects (name, path, created_at, updated_at, gpr_adjacent_gap_ui) VALUES "
      "('a', '/a', 0, 0, 50), ('b', '/b', 0, 0, 40), ('c', '/c', 0, 0, 25)");
  DatabaseSchema::upgrade(db, 30);
  // The inner query orders the rows by id, so the text follows the insert order: 50 became 25,
  // while 40 and the existing 25 are unchanged.
  EXPECT_EQ(db.queryText("SELECT group_concat(gpr_adjacent_gap_ui) FROM (SELECT * FROM gpr_projects ORDER BY id)"),
            QStringLiteral("25,40,25"));
}

TEST_F(GprSchemaTest, DeletingASinglePhotoUnbindsFacesAndDeletingAProjectCascades) {
  SqliteConnection db = SqliteConnection::open(path());
  DatabaseSchema::createAll(db);
  // SQLite applies foreign key actions only on connections where this is switched on.
  db.execute("PRAGMA foreign_keys = ON");
  db.execute(
      "INSERT INTO gpr_projects (id, name, path, created_at, updated_at) VALUES (1, 'a', '/a', 0, 0);"
      "INSERT INTO gpr_group_image (project_id, stored_path, created_at) VALUES (1, '/a/g.jpg', 0);"
      "INSERT INTO gpr_id_image (id, project_id, display_name, stored_path, feature, created_at) VALUES (5, 1, 'n', '', x'00', 0);"
      "INSERT INTO gpr_group_face (project_id, x, y, width, height, feature, matched_name, id_image_id, updated_at) "
      "VALUES (1, 0, 0, 1, 1, x'00', 'n', 5, 0);"
      "INSERT INTO gpr_group_face_recycle (project_id, x, y, width, height, feature, matched_name, id_image_id, updated_at, "
      "deleted_at) VALUES (1, 0, 0, 1, 1, x'00', 'n', 5, 0, 0);");
  db.execute("DELETE FROM gpr_id_image WHERE id = 5");
  // The foreign key clears the binding alone and the name stays. IFNULL is needed because joining
  // text with NULL would make the whole result NULL.
  EXPECT_EQ(db.queryText("SELECT matched_name || ':' || IFNULL(id_image_id, 'null') FROM gpr_group_face"), QStringLiteral("n:null"));
  EXPECT_EQ(db.queryText("SELECT matched_name || ':' || IFNULL(id_image_id, 'null') FROM gpr_group_face_recycle"),
            QStringLiteral("n:null"));
  db.execute("DELETE FROM gpr_projects WHERE id = 1");
  for (const char* table : {"gpr_group_image", "gpr_id_image", "gpr_group_face", "gpr_group_face_recycle"}) {
    // A table name cannot be a bound parameter, so it is joined into the SQL from the fixed list
    // above.
    EXPECT_EQ(db.queryInt64(std::string("SELECT COUNT(*) FROM ") + table), 0) << table;
  }
}

}  // namespace
}  // namespace gpr_records_test
