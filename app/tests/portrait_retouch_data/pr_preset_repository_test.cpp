// Presets on a real database: the table's columns follow the field table, saving and listing, and the
// reading rules for rows that older versions or other writers left behind.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "data/database_files.h"
#include "data/database_fixtures.h"
#include "data/record_row.h"
#include "fc_data_fixture.h"
#include "portrait_retouch/data/pr_adjust_field_table.h"
#include "portrait_retouch/data/pr_preset_repository.h"
#include "pr_test_points.h"

namespace {

using pr_test::points;

class PrPresetRepositoryTest : public fc_test::FcDataFixture {
 protected:
  void SetUp() override {
    FcDataFixture::SetUp();
    // The base set-up has to run first, since the repository is built from its database and its
    // clock.
    _presets = std::make_unique<PrPresetRepository>(database(), clock());
  }

  // A row with one adjustment column set by SQL; the others take the table's defaults.
  PrAdjustStatePtr readBack(const QString& column, const QString& value) {
    // The value goes into the statement as SQL source, not as a bound parameter. NULL therefore
    // stays a real null, and a text value has to bring its own quotes, as in '0,0,1,1'.
    exec(QStringLiteral("INSERT INTO pr_presets (name, created_at, %1) VALUES ('raw', 1, %2)").arg(column, value));
    // Rows pile up when one test calls this repeatedly, so the highest id is taken to find the row
    // just inserted.
    const std::int64_t id = queryInt(QStringLiteral("SELECT MAX(id) FROM pr_presets"));
    const std::optional<PrPreset> preset = await(_presets->getPresetById(id));
    EXPECT_TRUE(preset.has_value());
    // A missing row has already been recorded as a failure, and the null pointer tells the caller
    // to skip its own checks.
    return preset ? preset->state : nullptr;
  }

  std::unique_ptr<PrPresetRepository> _presets;
};

TEST_F(PrPresetRepositoryTest, TableColumnsFollowTheFieldTable) {
  std::vector<std::string> columns;
  write([&columns](SqliteConnection& db) {
    SqliteStatement info = db.prepare("PRAGMA table_info(pr_presets)");
    while (info.step()) columns.push_back(info.text(1).toStdString());
    return std::int64_t{0};
  });
  std::vector<std::string> expected = {"id", "name"};
  for (const PrFieldInfo& field : prAdjustFields()) {
    // Crop fields carry a null column name and are left out, so the table has no place to store a
    // crop.
    if (field.presetColumn) expected.emplace_back(field.presetColumn);
  }
  expected.emplace_back("created_at");
  // 179 adjustment columns plus id, name and created_at make 182. The vector comparison that
  // follows also pins their order, so a column appended after created_at would fail it.
  EXPECT_EQ(columns.size(), 182u);
  EXPECT_EQ(columns, expected);
}

TEST_F(PrPresetRepositoryTest, SavedPresetsComeBackNewestFirstWithoutTheirCrop) {
  EXPECT_TRUE(await(_presets->getAllPresets()).empty());
  // The edit touches real, integer, flag and curve fields and moves all eight crop fields off
  // their defaults, so a crop that slipped into the row would show after loading.
  const PrAdjustStatePtr edited =
      PrAdjustState::initial()->copyWith({.flawRemovalDegree = 0.4,
                                          .skinPresetIndex = 3,
                                          .cheekboneLinked = false,
                                          .eyeSizeLinked = false,
                                          .exposure = -1.5,
                                          .curveLumaPoints = points({0, 0.1, 0.5, 0.55, 1, 0.9}),
                                          .lensConstrainCrop = false,
                                          .calibBlueSat = 0.7,
                                          .cropLeft = 0.2,
                                          .cropTop = 0.1,
                                          .cropRight = 0.8,
                                          .cropBottom = 0.7,
                                          .cropAngle = 12,
                                          .cropFlipH = true,
                                          .cropFlipV = true,
                                          .cropRotation90 = 3});
  const std::int64_t first = await(_presets->savePreset(QStringLiteral("人像"), edited));
  // Without this step both rows would carry the same creation time, and newest first would not be
  // decided by time.
  clock()->advanceBy(5);
  const std::int64_t second = await(_presets->savePreset(QStringLiteral("人像"), PrAdjustState::initial()));
  EXPECT_EQ(queryInt(QStringLiteral("SELECT created_at FROM pr_presets WHERE id = %1").arg(second)), nowMs());

  const std::vector<PrPreset> all = await(_presets->getAllPresets());
  ASSERT_EQ(all.size(), 2u);  // the same name twice is the page's business
  EXPECT_EQ(all[0].id, second);
  EXPECT_EQ(all[1].id, first);
  EXPECT_EQ(all[1].name, QStringLiteral("人像"));
  const PrAdjustState& loaded = *all[1].state;
  for (const PrFieldInfo& field : prAdjustFields()) {
    SCOPED_TRACE(field.name);
    if (field.module == PrModule::Crop) {
      // The saved state had a changed crop, and the loaded one must hold the defaults instead.
      EXPECT_TRUE(prFieldIsDefault(loaded, field));
    } else if (field.real == &PrAdjustState::flawRemovalBodyDegree) {
      // The edit set the face degree alone, and copyWith doesn't carry it over to the body. The
      // loaded state shows 0.4 for both, so this field can't be compared with the edited state
      // like the others.
      EXPECT_EQ(loaded.flawRemovalBodyDegree, 0.4);
    } else {
      EXPECT_TRUE(prFieldsEqual(loaded, *edited, field));
    }
  }
  // Whole numbers keep their decimal part in the stored text: 0 is written as 0.0 and 1 as 1.0.
  EXPECT_EQ(queryText(QStringLiteral("SELECT curve_rgb_points FROM pr_presets WHERE id = %1").arg(first)),
            QStringLiteral("0.0,0.0,1.0,1.0"));
}

// The two link flags read differently. For cheekbone_linked, null and 2 give false and 1 gives
// true, while for eye_size_linked null and 2 both give true. Null in a number column gives that
// field's default, such as 30 for ce_hue_range, and an integer column holding 2.7 is cut to 2.
TEST_F(PrPresetRepositoryTest, StoredValuesReadByTheirFieldsRules) {
  const struct {
    const char* column;
    // SQL source text that readBack puts into its INSERT, so the quotes inside belong to the
    // value.
    const char* stored;
    std::function<void(const PrAdjustState&)> check;
  } cases[] = {
      {"cheekbone_linked", "NULL", [](const PrAdjustState& s) { EXPECT_FALSE(s.cheekboneLinked); }},
      {"cheekbone_linked", "2", [](const PrAdjustState& s) { EXPECT_FALSE(s.cheekboneLinked); }},
      {"cheekbone_linked", "1", [](const PrAdjustState& s) { EXPECT_TRUE(s.cheekboneLinked); }},
      {"eye_size_linked", "NULL", [](const PrAdjustState& s) { EXPECT_TRUE(s.eyeSizeLinked); }},
      {"eye_size_linked", "2", [](const PrAdjustState& s) { EXPECT_TRUE(s.eyeSizeLinked); }},
      {"lens_constrain_crop", "0", [](const PrAdjustState& s) { EXPECT_FALSE(s.lensConstrainCrop); }},
      {"sharpen_radius", "NULL", [](const PrAdjustState& s) { EXPECT_EQ(s.sharpenRadius, 1.0); }},
      {"ce_hue_range", "NULL", [](const PrAdjustState& s) { EXPECT_EQ(s.ceHueRange, 30.0); }},
      {"exposure", "3", [](const PrAdjustState& s) { EXPECT_EQ(s.exposure, 3.0); }},
      {"skin_preset_index", "2.7", [](const PrAdjustState& s) { EXPECT_EQ(s.skinPresetIndex, 2); }},
      {"skin_preset_index", "NULL", [](const PrAdjustState& s) { EXPECT_EQ(s.skinPresetIndex, 0); }},
      {"curve_rgb_points", "'0,0,1,1'", [](const PrAdjustState& s) { EXPECT_TRUE(s.isCurveDefault()); }},
      {"curve_rgb_points", "NULL", [](const PrAdjustState& s) { EXPECT_EQ(s.curveRgbPoints, prIdentityCurve()); }},
      {"curve_rgb_points", "''", [](const PrAdjustState& s) { EXPECT_EQ(s.curveRgbPoints, prIdentityCurve()); }},
      {"curve_rgb_points", "' 0 , 0.2,1 , 1 '",
       [](const PrAdjustState& s) {
         // Blanks around the numbers are ignored. An empty or unreadable piece is treated
         // differently: the two cases that follow lose the whole list and get the identity curve,
         // not a list with that piece left out.
         EXPECT_EQ(*s.curveRgbPoints, (std::vector<double>{0, 0.2, 1, 1}));
       }},
      {"curve_rgb_points", "'0,,1,1'", [](const PrAdjustState& s) { EXPECT_EQ(s.curveRgbPoints, prIdentityCurve()); }},
      {"curve_rgb_points", "'0,a,1,1'", [](const PrAdjustState& s) { EXPECT_EQ(s.curveRgbPoints, prIdentityCurve()); }},
      {"curve_rgb_points", "'0.3,7e-1'",
       [](const PrAdjustState& s) {
         // Exponent notation is accepted, and so is a list of a single point. No minimum of two
         // points is imposed when reading.
         EXPECT_EQ(*s.curveRgbPoints, (std::vector<double>{0.3, 0.7}));
       }},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(std::string(testCase.column) + " = " + testCase.stored);
    const PrAdjustStatePtr state = readBack(QString::fromLatin1(testCase.column), QString::fromLatin1(testCase.stored));
    if (state) testCase.check(*state);
  }
}

TEST_F(PrPresetRepositoryTest, BodySkinOfARowFollowsTheFace) {
  exec(
      QStringLiteral("INSERT INTO pr_presets (name, created_at, flaw_removal_degree, flaw_removal_body_degree) "
                     "VALUES ('raw', 1, 40, 10)"));
  const std::vector<PrPreset> all = await(_presets->getAllPresets());
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].state->flawRemovalDegree, 40.0);
  // The stored 10 is overruled by the face's 40 on reading, even though the row names both
  // columns. Neither value is scaled or clamped on the way.
  EXPECT_EQ(all[0].state->flawRemovalBodyDegree, 40.0);
}

TEST_F(PrPresetRepositoryTest, RowsThatDoNotReadAndMissingColumnsFail) {
  exec(QStringLiteral("INSERT INTO pr_presets (name, created_at) VALUES ('fine', 1)"));
  // The map stands in for a row, so it can hold values of the wrong type without going through the
  // table. Here a text sits where a number belongs.
  QVariantMap row = {{"id", 1LL}, {"name", "x"}, {"created_at", 1LL}, {"exposure", "bright"}};
  EXPECT_THROW(PrPreset::fromMap(row), RecordError);
  // Each bad value is taken out before the next goes in, so an earlier one can't be the cause of a
  // later throw.
  row.remove("exposure");
  row.insert("curve_red_points", 5LL);
  EXPECT_THROW(PrPreset::fromMap(row), RecordError);
  row.remove("curve_red_points");
  // Inserting under an existing key replaces its value, so the creation time turns null while the
  // key stays in the map.
  row.insert("created_at", QVariant());
  EXPECT_THROW(PrPreset::fromMap(row), RecordError);
  // A table that lacks a column fails the save as a whole.
  exec(QStringLiteral("ALTER TABLE pr_presets DROP COLUMN long_legs"));
  EXPECT_ANY_THROW(await(_presets->savePreset(QStringLiteral("b"), PrAdjustState::initial())));
  // The one row left is the one inserted at the start. The failed save added nothing, not even a
  // row without the dropped column.
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM pr_presets")), 1);
}

TEST_F(PrPresetRepositoryTest, MissingIdsChangeNothing) {
  const std::int64_t id = await(_presets->savePreset(QStringLiteral("a"), PrAdjustState::initial()));
  // The table holds a single row, so the next id is sure to be unused. Reading it gives an empty
  // optional, and the rename and the deletion report 0 changed rows instead of throwing.
  EXPECT_EQ(await(_presets->getPresetById(id + 1)), std::nullopt);
  EXPECT_EQ(await(_presets->updatePresetName(id + 1, QStringLiteral("b"))), 0);
  EXPECT_EQ(await(_presets->deletePreset(id + 1)), 0);
  EXPECT_EQ(await(_presets->updatePresetName(id, QStringLiteral("b"))), 1);
  EXPECT_EQ(await(_presets->getPresetById(id))->name, QStringLiteral("b"));
  EXPECT_EQ(await(_presets->deletePreset(id)), 1);
  EXPECT_TRUE(await(_presets->getAllPresets()).empty());
}

// A file from version 10 lacks most adjustment columns; the upgrade adds them, and the rows written then
// read with the defaults of the columns they never had.
TEST(PrPresetUpgradeTest, ADatabaseFromVersionTenListsAndSavesPresets) {
  // Declared first and so destroyed last: the database and the repository are gone before the
  // folder is removed.
  QTemporaryDir folder;
  const QString path = folder.filePath(QString::fromLatin1(kDatabaseFileName));
  // The old file has to be complete before AppDatabase opens the folder, which is why this test
  // stands apart from the fixture and its ready database.
  test_database::makeDatabase(path, 10, [](SqliteConnection& db) {
    test_database::takeBackTo(db, 10);
    db.execute("INSERT INTO pr_presets (name, created_at, flaw_removal_degree, exposure) VALUES ('旧', 1, 0.3, 0.7)");
  });
  AppDatabase database(AppDatabaseConfig::inFolder(folder.path(), QStringLiteral("1.0.0")));
  PrPresetRepository presets(database);
  const std::vector<PrPreset> old = test_support::runUntilDone(presets.getAllPresets());
  ASSERT_EQ(old.size(), 1u);
  EXPECT_EQ(old[0].state->exposure, 0.7);
  // The old row names the face degree alone, and the body follows it on reading here as well.
  EXPECT_EQ(old[0].state->flawRemovalBodyDegree, 0.3);
  // Columns the row never had read as their fields' own defaults, 0.6 and true, rather than as
  // zero and false.
  EXPECT_EQ(old[0].state->skinPresetDegree, 0.6);
  EXPECT_TRUE(old[0].state->eyeSizeLinked);
  const PrAdjustStatePtr state =
      PrAdjustState::initial()->copyWith({.neutralGraySkinDegree = 0.2, .mouthTiltAdjust = -0.4});
  // A save fails on a table that lacks one of its columns, so this one succeeding shows that the
  // upgraded table can take a complete preset.
  const std::int64_t id = test_support::runUntilDone(presets.savePreset(QStringLiteral("新"), state));
  const std::optional<PrPreset> saved = test_support::runUntilDone(presets.getPresetById(id));
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->state->neutralGraySkinDegree, 0.2);
  EXPECT_EQ(saved->state->mouthTiltAdjust, -0.4);
  EXPECT_EQ(test_support::runUntilDone(presets.getAllPresets()).size(), 2u);
}

}  // namespace
