// Project settings and pick presets on a database in a temporary folder, above all the step that makes a
// project's settings from a preset.
#include <gtest/gtest.h>

#include <QFileInfo>

#include "pick_photo/data/pp_global_default_upsell_package_repository.h"
#include "pick_photo/data/pp_project_upsell_package_repository.h"
#include "pick_photo/data/pp_settings_repository.h"
#include "pick_photo/data/pp_state_error.h"
#include "pp_data_fixture.h"

namespace {

using pp_test::PpDataFixture;

class PpSettingsRepositoryTest : public PpDataFixture {
 protected:
  PpSettingsRepository repository() { return PpSettingsRepository(database()); }
  QString presetWatermark(std::int64_t presetId, const QString& file) const {
    return appDataDir() + QStringLiteral("/pp_pick_preset_watermark/%1/").arg(presetId) + file;
  }
  QString projectWatermark(std::int64_t projectId) const {
    return ppFolder(QStringLiteral("pp_%1/watermark/wm_custom.png").arg(projectId));
  }
  // Fails the next project package insert of sort order `sortOrder`, as a full disk or a broken row would.
  void failPackageCopyAt(std::int64_t sortOrder) {
    exec(QStringLiteral("CREATE TRIGGER fail_copy BEFORE INSERT ON pp_project_upsell_package WHEN NEW.sort_order = %1 "
                        "BEGIN SELECT RAISE(ABORT, 'injected failure'); END")
             .arg(sortOrder));
  }
};

// Two creations for one project started together; both results.
QCoro::Task<std::vector<PpProjectSettings>> createTwiceTogether(PpSettingsRepository& settings, std::int64_t projectId,
                                                                std::int64_t presetId) {
  auto first = settings.createProjectSettingsFromPickPreset(projectId, presetId);
  auto second = settings.createProjectSettingsFromPickPreset(projectId, presetId);
  std::vector<PpProjectSettings> results;
  results.push_back(co_await first);
  results.push_back(co_await second);
  co_return results;
}

// The message of the state error the task ends with; empty when it ends otherwise.
template <class T>
QString stateErrorOf(QCoro::Task<T> task) {
  try {
    test_support::runUntilDone(std::move(task));
  } catch (const PpStateError& error) {
    return error.message();
  }
  return QString();
}

TEST_F(PpSettingsRepositoryTest, SettingsTakeThePresetsValuesAndItsTwoPackagesWithNewIds) {
  const std::int64_t project = addProject(QStringLiteral("p"));
  const std::int64_t preset = addPreset(QStringLiteral("婚礼"));
  exec(QStringLiteral("UPDATE pp_pick_presets SET pick_mode = 0, status_remark = 1, tags = '好,坏', is_pass_mode = 1, "
                      "base_selectable_count = 0, upsell_enabled = 1, upsell_per_photo_extra = 500, "
                      "upsell_packages_allow_multi = 1, wm_enabled = 1, wm_grid_index = 8, wm_opacity = 55, "
                      "wm_text = '样片', wm_text_color = 4278190080"));
  const std::int64_t a = addPresetPackage(preset, QStringLiteral("A"), 0, 1, 0);
  const std::int64_t b = addPresetPackage(preset, QStringLiteral("B"), 3, 0, 1);
  // Another project's packages, so that copies keeping the preset's ids would show.
  const std::int64_t other = addProject(QStringLiteral("other"));
  for (int i = 0; i < 3; ++i) exec(QStringLiteral("INSERT INTO pp_project_upsell_package (project_id, name) VALUES (%1, 'o')").arg(other));
  PpSettingsRepository settings = repository();
  const PpProjectSettings made = await(settings.createProjectSettingsFromPickPreset(project, preset));
  EXPECT_EQ(made.projectId, project);
  EXPECT_EQ(made.pickMode, 0);
  EXPECT_EQ(made.statusRemark, 1);
  EXPECT_EQ(made.statusTags, 0);
  EXPECT_EQ(made.tags, QStringLiteral("好,坏"));
  EXPECT_EQ(made.baseSelectableCount, 0);
  EXPECT_EQ(made.upsellPerPhotoExtra, 500);
  EXPECT_EQ(made.upsellPackagesAllowMulti, 1);
  EXPECT_EQ(made.wmGridIndex, 8);
  EXPECT_EQ(made.wmTextColor, 4278190080);
  EXPECT_EQ(made.pickThumbFit, 1);
  EXPECT_EQ(made.selectedUpsellPackageIds, std::nullopt);
  EXPECT_EQ(await(settings.getProjectSettings(project)), made);

  const auto copies = await(PpProjectUpsellPackageRepository(database()).listByProject(project));
  ASSERT_EQ(copies.size(), 2u);
  const auto originals = await(PpGlobalDefaultUpsellPackageRepository(database()).listByPickPresetId(preset));
  for (std::size_t i = 0; i < copies.size(); ++i) {
    PpUpsellPackageFields expected = originals[i];
    expected.id = copies[i].id;
    EXPECT_EQ(static_cast<const PpUpsellPackageFields&>(copies[i]), expected) << i;
    EXPECT_NE(copies[i].id, a);
    EXPECT_NE(copies[i].id, b);
  }
  EXPECT_NE(copies[0].id, copies[1].id);
  EXPECT_EQ(copies[0].sortOrder, 0);
  EXPECT_EQ(copies[1].sortOrder, 3);
  EXPECT_EQ(copies[0].isRecommended, 1);
  EXPECT_EQ(copies[1].isRequired, 1);
  EXPECT_EQ(copies[0].services, QStringList{QStringLiteral("精修")});
}

TEST_F(PpSettingsRepositoryTest, ASecondCreationReturnsTheStoredRowAndCopiesNothing) {
  const std::int64_t project = addProject(QStringLiteral("p"));
  const std::int64_t preset = addPreset(QStringLiteral("x"), 0, 1, QStringLiteral("logo.png"));
  addPresetPackage(preset, QStringLiteral("A"), 0);
  writeFile(presetWatermark(preset, QStringLiteral("logo.png")), "png");
  PpSettingsRepository settings = repository();
  const PpProjectSettings first = await(settings.createProjectSettingsFromPickPreset(project, preset));
  QFile::remove(projectWatermark(project));
  PpProjectSettings changed = first;
  changed.wmOpacity = 80;
  await(settings.updateProjectSettings(changed));
  const PpProjectSettings second = await(settings.createProjectSettingsFromPickPreset(project, preset));
  EXPECT_EQ(second, changed);
  EXPECT_EQ(count(QStringLiteral("pp_project_settings")), 1);
  EXPECT_EQ(count(QStringLiteral("pp_project_upsell_package")), 1);
  EXPECT_FALSE(QFileInfo::exists(projectWatermark(project)));
}

TEST_F(PpSettingsRepositoryTest, TwoCreationsStartedTogetherGiveOneRowAndOneCopyOfThePackages) {
  const std::int64_t project = addProject(QStringLiteral("p"));
  const std::int64_t preset = addPreset(QStringLiteral("x"));
  addPresetPackage(preset, QStringLiteral("A"), 0);
  addPresetPackage(preset, QStringLiteral("B"), 1);
  PpSettingsRepository settings = repository();
  const std::vector<PpProjectSettings> results = await(createTwiceTogether(settings, project, preset));
  EXPECT_EQ(results[0], results[1]);
  EXPECT_EQ(count(QStringLiteral("pp_project_settings")), 1);
  EXPECT_EQ(count(QStringLiteral("pp_project_upsell_package")), 2);
}

TEST_F(PpSettingsRepositoryTest, AFailureAfterTheRowInsertLeavesNeitherRowNorPackages) {
  const std::int64_t project = addProject(QStringLiteral("p"));
  const std::int64_t preset = addPreset(QStringLiteral("x"));
  addPresetPackage(preset, QStringLiteral("A"), 0);
  addPresetPackage(preset, QStringLiteral("B"), 1);
  failPackageCopyAt(1);
  PpSettingsRepository settings = repository();
  EXPECT_THROW(await(settings.createProjectSettingsFromPickPreset(project, preset)), SqliteError);
  EXPECT_EQ(count(QStringLiteral("pp_project_settings")), 0);
  EXPECT_EQ(count(QStringLiteral("pp_project_upsell_package")), 0);

  // Once the fault is gone, the next call makes the whole settings.
  exec(QStringLiteral("DROP TRIGGER fail_copy"));
  await(settings.createProjectSettingsFromPickPreset(project, preset));
  EXPECT_EQ(count(QStringLiteral("pp_project_settings")), 1);
  EXPECT_EQ(count(QStringLiteral("pp_project_upsell_package")), 2);
}

TEST_F(PpSettingsRepositoryTest, OnlyAnImagePresetWithItsFilePresentCopiesTheWatermark) {
  const struct {
    const char* name;
    std::int64_t wmType;
    std::optional<QString> file;
    bool filePresent;
    std::optional<QString> settingsFile;
    bool copied;
  } cases[] = {
      {"image type, file present", 1, QStringLiteral("logo.png"), true, QStringLiteral("wm_custom.png"), true},
      {"text type, file set", 0, QStringLiteral("logo.png"), true, QStringLiteral("logo.png"), false},
      {"image type, file vanished", 1, QStringLiteral("gone.png"), false, QStringLiteral("gone.png"), false},
      {"image type, no file", 1, QStringLiteral(""), false, QStringLiteral(""), false},
      // A stored name leading out of the preset's folder names no image of it.
      {"image type, a path out of the folder", 1, QStringLiteral("../secret.png"), false, QStringLiteral("../secret.png"), false},
  };
  PpSettingsRepository settings = repository();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::int64_t project = addProject(QString::fromLatin1(c.name));
    const std::int64_t preset = addPreset(QString::fromLatin1(c.name), 0, c.wmType, c.file);
    if (c.filePresent) writeFile(presetWatermark(preset, *c.file), "png bytes");
    makeFolder(QFileInfo(presetWatermark(preset, QStringLiteral("x"))).path());
    writeFile(appDataDir() + QStringLiteral("/pp_pick_preset_watermark/secret.png"), "secret");
    // An older image is replaced.
    if (c.copied) writeFile(projectWatermark(project), "stale");
    const PpProjectSettings made = await(settings.createProjectSettingsFromPickPreset(project, preset));
    EXPECT_EQ(made.wmImageFile, c.settingsFile);
    EXPECT_EQ(await(settings.getProjectSettings(project))->wmImageFile, c.settingsFile);
    EXPECT_EQ(QFileInfo::exists(projectWatermark(project)), c.copied);
    if (c.copied) {
      EXPECT_EQ(readFile(projectWatermark(project)), "png bytes");
    }
  }
}

TEST_F(PpSettingsRepositoryTest, StateErrorsNameTheMissingPreset) {
  const std::int64_t project = addProject(QStringLiteral("p"));
  PpSettingsRepository settings = repository();
  EXPECT_EQ(stateErrorOf(settings.createProjectSettingsFromDefaultPickPreset(project)), QStringLiteral("无选片预设"));
  EXPECT_EQ(stateErrorOf(settings.getDefaultPickPresetId()), QStringLiteral("无选片预设"));
  EXPECT_EQ(stateErrorOf(settings.createProjectSettingsFromPickPreset(project, 77)), QStringLiteral("选片预设不存在"));
  EXPECT_EQ(count(QStringLiteral("pp_project_settings")), 0);
  const std::int64_t preset = addPreset(QStringLiteral("x"));
  EXPECT_EQ(await(settings.createProjectSettingsFromDefaultPickPreset(project)).projectId, project);
  EXPECT_EQ(await(settings.getDefaultPickPresetId()), preset);
}

TEST_F(PpSettingsRepositoryTest, TheDefaultPresetIsTheMarkedOneElseTheLowestId) {
  PpSettingsRepository settings = repository();
  EXPECT_EQ(await(settings.getDefaultPickPreset()), std::nullopt);
  const std::int64_t a = addPreset(QStringLiteral("a"));
  const std::int64_t b = addPreset(QStringLiteral("b"));
  EXPECT_EQ(await(settings.getDefaultPickPreset())->id, a);
  await(settings.setDefaultPickPreset(b));
  EXPECT_EQ(await(settings.getDefaultPickPreset())->id, b);
  std::vector<PpPickPreset> listed = await(settings.listPickPresets());
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].id, b);
  EXPECT_EQ(listed[1].isDefault, 0);

  EXPECT_EQ(stateErrorOf(settings.setDefaultPickPreset(404)), QStringLiteral("预设不存在"));
  EXPECT_EQ(await(settings.getDefaultPickPreset())->id, b);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT SUM(is_default) FROM pp_pick_presets")), 1);
}

TEST_F(PpSettingsRepositoryTest, DeletingRefusesTheDefaultAMissingIdAndTheLastPreset) {
  PpSettingsRepository settings = repository();
  const std::int64_t only = addPreset(QStringLiteral("only"));
  EXPECT_FALSE(await(settings.deletePickPreset(only)));
  const std::int64_t marked = addPreset(QStringLiteral("marked"), 1);
  EXPECT_FALSE(await(settings.deletePickPreset(marked)));
  EXPECT_FALSE(await(settings.deletePickPreset(404)));
  EXPECT_EQ(count(QStringLiteral("pp_pick_presets")), 2);

  addPresetPackage(only, QStringLiteral("A"), 0);
  writeFile(presetWatermark(only, QStringLiteral("logo.png")), "png");
  EXPECT_TRUE(await(settings.deletePickPreset(only)));
  EXPECT_EQ(count(QStringLiteral("pp_pick_presets")), 1);
  EXPECT_EQ(count(QStringLiteral("pp_global_default_upsell_package")), 0);
  EXPECT_FALSE(QFileInfo::exists(QFileInfo(presetWatermark(only, QStringLiteral("x"))).path()));
}

TEST_F(PpSettingsRepositoryTest, FreshPresetsAndTheDefaultWhenEmpty) {
  PpSettingsRepository settings = repository();
  await(settings.ensureDefaultPickPresetIfEmpty());
  await(settings.ensureDefaultPickPresetIfEmpty());
  std::vector<PpPickPreset> listed = await(settings.listPickPresets());
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].name, QStringLiteral("默认"));
  EXPECT_EQ(listed[0].isDefault, 1);
  EXPECT_EQ(listed[0].statusTags, 0);

  PpPickPreset made = await(settings.createEmptyPickPreset(QStringLiteral("新预设")));
  PpPickPreset expected;
  static_cast<PpPickOptions&>(expected) = PpPickOptions::freshPreset();
  expected.id = made.id;
  expected.name = QStringLiteral("新预设");
  EXPECT_EQ(made, expected);
  made.wmType = 1;
  made.wmImageFile = QStringLiteral("a.png");
  made.baseSelectableCount = 20;
  await(settings.updatePickPreset(made));
  EXPECT_EQ(await(settings.getPickPreset(made.id)), made);
  // Read through a statement: a colour stored as other text reads as opaque white.
  exec(QStringLiteral("UPDATE pp_pick_presets SET wm_text_color = 'red'"));
  EXPECT_EQ(await(settings.getPickPreset(made.id))->wmTextColor, 4294967295);
}

}  // namespace
