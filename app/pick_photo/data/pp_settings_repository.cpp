/*
 * Reads and writes a project's settings row and creates it from a pick preset. Creation looks for
 * an existing row, loads the preset, inserts the row with its package copies in one transaction,
 * and then copies the watermark image outside that transaction. Only the call that inserted the
 * row goes on to the image. Reads that take a connection can join other reads in one turn of the
 * database thread.
 */
#include "pick_photo/data/pp_settings_repository.h"

#include <utility>

#include "data/app_database.h"
#include "pick_photo/data/pp_global_default_upsell_package_repository.h"
#include "pick_photo/data/pp_project_folders.h"
#include "pick_photo/data/pp_sql.h"
#include "pick_photo/data/pp_state_error.h"
#include "utils/app_file_system.h"

namespace {

constexpr const char* kSettingsTable = "pp_project_settings";

// A new project's settings: the preset's pick and watermark settings, the display options' defaults and no
// chosen packages.
PpProjectSettings settingsFromPreset(std::int64_t projectId, const PpPickPreset& preset) {
  PpProjectSettings settings;
  // Copies only the options part, so the preset's own id does not end up in the settings.
  static_cast<PpPickOptions&>(settings) = preset;
  settings.projectId = projectId;
  return settings;
}

// The settings row as it stands, or a new one from the preset with copies of its packages, in one
// transaction: a failure part way leaves neither, and a later call starts again.
std::pair<PpProjectSettings, bool> settingsRowFromPreset(SqliteConnection& db, std::int64_t projectId,
                                                         const PpPickPreset& preset) {
  // An immediate transaction takes SQLite's write lock at its start, so no other connection can
  // add a row between the check and the insert.
  SqliteTransaction transaction(db, SqliteTransaction::Kind::Immediate);
  // Checked again although the caller has looked already: that was an earlier database turn, and
  // another call may have inserted the row since. Nothing has been written here, so there is
  // nothing to commit.
  if (std::optional<PpProjectSettings> existing = PpSettingsRepository::projectSettings(db, projectId))
    return {std::move(*existing), false};
  PpProjectSettings settings = settingsFromPreset(projectId, preset);
  // The new id is kept in the record, since the watermark step later updates the row by it.
  settings.id = pp_sql::insertRow(db, kSettingsTable, settings.toRow());
  PpGlobalDefaultUpsellPackageRepository::copyPresetPackagesToProject(db, preset.id, projectId);
  transaction.commit();
  return {std::move(settings), true};
}

// A name of a file directly inside a folder: a stored name that would lead out of the preset's folder names
// no image of it.
bool isPlainFileName(const std::optional<QString>& name) {
  // "logo.png" passes, while "../logo.png", "a/logo.png" and ".." do not. Both kinds of slash are
  // refused on every platform.
  return name && !name->isEmpty() && *name != QLatin1String(".") && *name != QLatin1String("..") &&
      !name->contains(u'/') && !name->contains(u'\\') && !name->contains(QChar(0));
}

}  // namespace

std::optional<QString> PpSettingsRepository::encodeSelectedUpsellPackageIds(const std::set<std::int64_t>& ids) {
  return pp_codecs::encodePackageIds(ids);
}

std::set<std::int64_t> PpSettingsRepository::decodeSelectedUpsellPackageIds(const std::optional<QString>& text) {
  return pp_codecs::decodePackageIds(text);
}

QCoro::Task<std::optional<PpProjectSettings>> PpSettingsRepository::getProjectSettings(std::int64_t projectId) {
  auto task = _database.run([projectId](SqliteConnection& db) { return projectSettings(db, projectId); });
  co_return co_await task;
}

std::optional<PpProjectSettings> PpSettingsRepository::projectSettings(SqliteConnection& db, std::int64_t projectId) {
  return pp_sql::selectOne<PpProjectSettings>(db, "SELECT * FROM pp_project_settings WHERE project_id = ? LIMIT 1",
                                              projectId);
}

// Writes every column of toRow, so start from a record that was read in full: fields left at their
// defaults overwrite the stored values. The row is found by `settings.id`, not by the project id.
QCoro::Task<> PpSettingsRepository::updateProjectSettings(PpProjectSettings settings) {
  auto task = _database.run([settings = std::move(settings)](SqliteConnection& db) {
    pp_sql::updateRowById(db, kSettingsTable, settings.toRow(), settings.id);
  });
  co_await task;
}

// Can be called again: an existing row is returned unchanged, and then the preset is not even
// looked up. A missing preset throws before anything is written.
QCoro::Task<PpProjectSettings> PpSettingsRepository::createProjectSettingsFromPickPreset(std::int64_t projectId,
                                                                                        std::int64_t presetId) {
  auto reading = getProjectSettings(projectId);
  if (std::optional<PpProjectSettings> existing = co_await reading) co_return std::move(*existing);
  auto readingPreset = getPickPreset(presetId);
  std::optional<PpPickPreset> preset = co_await readingPreset;
  if (!preset) throw PpStateError(QStringLiteral("选片预设不存在"));
  auto creating = _database.run(
      [projectId, preset = *preset](SqliteConnection& db) { return settingsRowFromPreset(db, projectId, preset); });
  auto [settings, inserted] = co_await creating;
  // Another call created the row in between, so its settings are returned and the image is left to
  // that call.
  if (!inserted) co_return std::move(settings);
  auto copying = copyPresetWatermark(std::move(settings), std::move(*preset));
  co_return co_await copying;
}

// Finds the default preset first and then follows the same path, so existing settings win here
// too.
QCoro::Task<PpProjectSettings> PpSettingsRepository::createProjectSettingsFromDefaultPickPreset(std::int64_t projectId) {
  auto finding = getDefaultPickPresetId();
  const std::int64_t presetId = co_await finding;
  auto creating = createProjectSettingsFromPickPreset(projectId, presetId);
  co_return co_await creating;
}

// Gives the project its own copy of the preset's watermark image, so its settings no longer depend
// on the preset's folder. Where there is nothing to copy, the settings come back as they were; a
// failed file operation throws.
QCoro::Task<PpProjectSettings> PpSettingsRepository::copyPresetWatermark(PpProjectSettings settings, PpPickPreset preset) {
  if (preset.wmType != 1 || !isPlainFileName(preset.wmImageFile)) co_return std::move(settings);
  const std::int64_t projectId = settings.projectId;
  // The name is needed because the project's data folder may still be a name-based one.
  auto naming = _database.run([projectId](SqliteConnection& db) -> std::optional<QString> {
    SqliteStatement statement = db.prepare("SELECT name FROM pp_projects WHERE id = ?");
    statement.bind(1, projectId);
    if (!statement.step()) return std::nullopt;
    return statement.text(0);
  });
  const std::optional<QString> projectName = co_await naming;
  // The project was deleted in the meantime, so no folder is made for it.
  if (!projectName) co_return std::move(settings);
  auto presetFolder = pp_folders::presetWatermarkDir(preset.id);
  const QString source = co_await presetFolder + u'/' + *preset.wmImageFile;
  AppFileSystem& fileSystem = AppFileSystem::current();
  // A vanished image is no error: the settings keep the preset's file name.
  if (!fileSystem.isFile(source)) co_return std::move(settings);
  auto watermarkFolder = pp_folders::projectWatermarkDir(projectId, *projectName);
  const QString folder = co_await watermarkFolder;
  // The copy gets one fixed name, whatever the preset's file is called, so a project folder does
  // not collect old images under different names.
  const QString target = folder + u'/' + kProjectWatermarkFile;
  valueOrThrow(fileSystem.createDirectories(folder));
  // An image from an earlier attempt is removed first, so the copy finds its target free.
  if (fileSystem.exists(target)) valueOrThrow(fileSystem.removeFile(target));
  valueOrThrow(fileSystem.copyFile(source, target));
  settings.wmImageFile = kProjectWatermarkFile;
  // The row is changed only after the copy succeeded, so it does not name a file that was never
  // written. Only this one column is updated, which keeps any other settings changed since the
  // insert.
  auto storing = _database.run([id = settings.id](SqliteConnection& db) {
    pp_sql::updateRowById(db, kSettingsTable, {{pp_columns::kWmImageFile, kProjectWatermarkFile}}, id);
  });
  co_await storing;
  co_return std::move(settings);
}
