/*
 * Stores and loads presets in pr_presets as jobs on AppDatabase. The insert statement and its
 * bindings are both driven by the field table, so a field with a preset column is saved without
 * further code here. Loading leaves the decoding of rows to PrPreset::fromMap.
 */
#include "portrait_retouch/data/pr_preset_repository.h"

#include "data/app_database.h"
#include "data/record_row.h"
#include "portrait_retouch/data/pr_adjust_field_table.h"
#include "portrait_retouch/data/pr_decimal_text.h"

namespace {

// Nothing is caught here, so a row that PrPreset::fromMap rejects fails the whole read instead of
// being skipped.
std::vector<PrPreset> readPresets(SqliteStatement& statement) {
  std::vector<PrPreset> presets;
  const StatementRecordRow row(statement);
  while (statement.step()) presets.push_back(PrPreset::fromMap(row));
  return presets;
}

// Columns and placeholders grow in the same step to stay equal in number. With two preset columns
// a and b the result names (name, a, b, created_at) and has four placeholders.
std::string insertSql() {
  std::string columns = "name";
  std::string values = "?";
  for (const PrFieldInfo& field : prAdjustFields()) {
    if (!field.presetColumn) continue;
    columns += std::string(", ") + field.presetColumn;
    values += ", ?";
  }
  return "INSERT INTO pr_presets (" + columns + ", created_at) VALUES (" + values + ", ?)";
}

// Binds the state's adjustment columns from parameter 2 on, in table order; the next free parameter.
int bindAdjustments(SqliteStatement& statement, const PrAdjustState& state) {
  // Parameter 1 is the name. With three preset columns the loop binds 2, 3 and 4 and returns 5,
  // the place of created_at.
  int index = 2;
  for (const PrFieldInfo& field : prAdjustFields()) {
    // Must skip the same fields as insertSql; otherwise later values would land in the wrong
    // columns.
    if (!field.presetColumn) continue;
    switch (field.kind) {
      case PrFieldKind::Real:
        statement.bind(index, state.*field.real);
        break;
      case PrFieldKind::Integer:
        statement.bind(index, state.*field.integer);
        break;
      case PrFieldKind::Flag:
        statement.bind(index, state.*field.flag ? 1 : 0);
        break;
      case PrFieldKind::Points:
        // The curve pointer is dereferenced, so it must not be null. An empty curve is stored as
        // empty text, which prParsePresetPoints reads back as the identity curve.
        statement.bind(index, prJoinedDecimals(*(state.*field.points)));
        break;
    }
    ++index;
  }
  return index;
}

// Call it in the same job, directly after the statement whose rows are to be counted.
std::int64_t changedRows(SqliteConnection& db) { return db.queryInt64("SELECT changes()").value_or(0); }

}  // namespace

PrPresetRepository::PrPresetRepository(AppDatabase& database, std::shared_ptr<AppClock> clock)
    : _database(database), _clock(std::move(clock)) {}

QCoro::Task<std::vector<PrPreset>> PrPresetRepository::getAllPresets() {
  auto task = _database.run([](SqliteConnection& db) {
    SqliteStatement statement = db.prepare("SELECT * FROM pr_presets ORDER BY created_at DESC");
    return readPresets(statement);
  });
  co_return co_await task;
}

QCoro::Task<std::optional<PrPreset>> PrPresetRepository::getPresetById(std::int64_t id) {
  // The return type is spelled out because the two returns, nullopt and a preset, would otherwise
  // deduce different types.
  auto task = _database.run([id](SqliteConnection& db) -> std::optional<PrPreset> {
    SqliteStatement statement = db.prepare("SELECT * FROM pr_presets WHERE id = ?");
    statement.bind(1, id);
    std::vector<PrPreset> presets = readPresets(statement);
    if (presets.empty()) return std::nullopt;
    return std::move(presets.front());
  });
  co_return co_await task;
}

QCoro::Task<std::int64_t> PrPresetRepository::savePreset(QString name, PrAdjustStatePtr state) {
  const std::int64_t now = _clock->now().toMSecsSinceEpoch();
  // Capturing the pointer is enough to keep the state alive, and later edits make new states, so
  // the job saves the values as they were at the call.
  auto task = _database.runWrite([name = std::move(name), state = std::move(state), now](SqliteConnection& db) {
    SqliteStatement statement = db.prepare(insertSql());
    statement.bind(1, name);
    // The inner call runs first: it binds the adjustments, and its result tells where the
    // timestamp goes.
    statement.bind(bindAdjustments(statement, *state), now);
    statement.run();
    return db.lastInsertRowId();
  });
  co_return co_await task;
}

QCoro::Task<std::int64_t> PrPresetRepository::updatePresetName(std::int64_t id, QString name) {
  auto task = _database.runWrite([id, name = std::move(name)](SqliteConnection& db) {
    db.prepare("UPDATE pr_presets SET name = ? WHERE id = ?").bind(1, name).bind(2, id).run();
    // SQLite counts matched rows, so saving an unchanged name still gives 1; 0 means that no
    // preset has this id.
    return changedRows(db);
  });
  co_return co_await task;
}

QCoro::Task<std::int64_t> PrPresetRepository::deletePreset(std::int64_t id) {
  auto task = _database.runWrite([id](SqliteConnection& db) {
    db.prepare("DELETE FROM pr_presets WHERE id = ?").bind(1, id).run();
    return changedRows(db);
  });
  co_return co_await task;
}
