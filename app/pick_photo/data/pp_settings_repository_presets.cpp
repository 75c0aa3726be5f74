// The pick presets of PpSettingsRepository.
#include <QDebug>

#include "data/app_database.h"
#include "pick_photo/data/pp_settings_repository.h"
#include "pick_photo/data/pp_sql.h"
#include "pick_photo/data/pp_state_error.h"
#include "pick_photo/data/pp_project_folders.h"
#include "utils/app_file_system.h"

namespace {

constexpr const char* kPresetTable = "pp_pick_presets";

// Works on a connection rather than opening its own task, so a caller can use it inside an open
// transaction, as deletePickPreset does.
std::optional<PpPickPreset> presetOf(SqliteConnection& db, std::int64_t presetId) {
  return pp_sql::selectOne<PpPickPreset>(db, "SELECT * FROM pp_pick_presets WHERE id = ?", presetId);
}

// Only the PpPickOptions part comes from freshPreset(); the name and the flag are the caller's. No
// other row's flag is cleared here, so a caller passing 1 must know that there is no other
// default. The result is the new row's id.
std::int64_t insertFreshPreset(SqliteConnection& db, const QString& name, std::int64_t isDefault) {
  PpPickPreset preset;
  static_cast<PpPickOptions&>(preset) = PpPickOptions::freshPreset();
  preset.name = name;
  preset.isDefault = isDefault;
  return pp_sql::insertRow(db, kPresetTable, preset.toRow());
}

std::int64_t presetCount(SqliteConnection& db) { return db.queryInt64("SELECT COUNT(*) FROM pp_pick_presets").value_or(0); }

}  // namespace

QCoro::Task<std::vector<PpPickPreset>> PpSettingsRepository::listPickPresets() {
  auto task = _database.run([](SqliteConnection& db) {
    SqliteStatement statement = db.prepare("SELECT * FROM pp_pick_presets ORDER BY is_default DESC, id ASC");
    return pp_sql::readAll<PpPickPreset>(statement);
  });
  co_return co_await task;
}

QCoro::Task<std::optional<PpPickPreset>> PpSettingsRepository::getPickPreset(std::int64_t presetId) {
  auto task = _database.run([presetId](SqliteConnection& db) { return presetOf(db, presetId); });
  co_return co_await task;
}

QCoro::Task<std::optional<PpPickPreset>> PpSettingsRepository::getDefaultPickPreset() {
  auto task = _database.run([](SqliteConnection& db) -> std::optional<PpPickPreset> {
    // The comparison sorts rows flagged exactly 1 first and the id breaks ties. With ids 3, 5 and
    // 7, of which 5 and 7 are flagged, this gives 5; with none flagged it gives 3.
    SqliteStatement statement =
        db.prepare("SELECT * FROM pp_pick_presets ORDER BY (is_default = 1) DESC, id ASC LIMIT 1");
    std::vector<PpPickPreset> presets = pp_sql::readAll<PpPickPreset>(statement);
    if (presets.empty()) return std::nullopt;
    return std::move(presets.front());
  });
  co_return co_await task;
}

QCoro::Task<std::int64_t> PpSettingsRepository::getDefaultPickPresetId() {
  auto finding = getDefaultPickPreset();
  const std::optional<PpPickPreset> preset = co_await finding;
  if (!preset) throw PpStateError(QStringLiteral("无选片预设"));
  co_return preset->id;
}

QCoro::Task<PpPickPreset> PpSettingsRepository::createEmptyPickPreset(QString name) {
  auto task = _database.run([name = std::move(name)](SqliteConnection& db) {
    const std::int64_t id = insertFreshPreset(db, name, 0);
    // The insert and this read run in one closure on one connection, so the row is there to
    // dereference. Reading it back gives the caller the new id and the values as stored.
    return *presetOf(db, id);
  });
  co_return co_await task;
}

QCoro::Task<> PpSettingsRepository::ensureDefaultPickPresetIfEmpty() {
  auto task = _database.run([](SqliteConnection& db) {
    // An immediate transaction takes SQLite's write lock before the count, so no other connection
    // can add a preset between the count and the insert. A second call finds a count of 1 or more
    // and inserts nothing.
    SqliteTransaction transaction(db, SqliteTransaction::Kind::Immediate);
    if (presetCount(db) == 0) insertFreshPreset(db, kDefaultPresetName, 1);
    transaction.commit();
  });
  co_await task;
}

QCoro::Task<> PpSettingsRepository::updatePickPreset(PpPickPreset preset) {
  auto task = _database.run([preset = std::move(preset)](SqliteConnection& db) {
    // The number of changed rows is dropped, so an id that no longer exists changes nothing and
    // raises no error.
    pp_sql::updateRowById(db, kPresetTable, preset.toRow(), preset.id);
  });
  co_await task;
}

QCoro::Task<bool> PpSettingsRepository::deletePickPreset(std::int64_t presetId) {
  auto deleting = _database.run([presetId](SqliteConnection& db) {
    SqliteTransaction transaction(db, SqliteTransaction::Kind::Immediate);
    const std::optional<PpPickPreset> preset = presetOf(db, presetId);
    // The flag and the count are read under the same write lock as the delete, so they still hold
    // when it runs. The count matters when no preset is flagged: a single unflagged preset passes
    // the flag test but stops at a count of 1.
    if (!preset || preset->isDefault == 1 || presetCount(db) <= 1) return false;
    pp_sql::runWithId(db, "DELETE FROM pp_pick_presets WHERE id = ?", presetId);
    transaction.commit();
    return true;
  });
  // The folder goes only after the commit, because removing files cannot be rolled back. From here
  // on the result is true whether or not the folder could be removed.
  if (!co_await deleting) co_return false;
  try {
    auto locating = pp_folders::presetWatermarkDir(presetId);
    const QString folder = co_await locating;
    AppFileSystem& fileSystem = AppFileSystem::current();
    if (fileSystem.exists(folder)) {
      // A failed removal arrives as an error value and is logged here; an AppFileSystemException
      // from the steps around it ends in the catch below.
      if (auto removed = fileSystem.removeRecursively(folder); !removed) {
        qDebug().noquote() << "[PickPreset] 删除预设水印目录失败:" << removed.error().message();
      }
    }
  } catch (const AppFileSystemException& error) {
    // The preset is gone; a folder that cannot even be found is left behind.
    qDebug().noquote() << "[PickPreset] 删除预设水印目录失败:" << error.what();
  }
  co_return true;
}

QCoro::Task<> PpSettingsRepository::setDefaultPickPreset(std::int64_t presetId) {
  auto task = _database.run([presetId](SqliteConnection& db) {
    SqliteTransaction transaction(db, SqliteTransaction::Kind::Immediate);
    // Clearing every row first leaves one default afterwards, even if several rows were flagged
    // before. Both updates share the transaction, so other connections do not see a moment without
    // a default.
    db.execute("UPDATE pp_pick_presets SET is_default = 0");
    // Throwing rolls the transaction back, so the old default stays.
    if (pp_sql::runWithId(db, "UPDATE pp_pick_presets SET is_default = 1 WHERE id = ?", presetId) == 0) {
      throw PpStateError(QStringLiteral("预设不存在"));
    }
    transaction.commit();
  });
  co_await task;
}
