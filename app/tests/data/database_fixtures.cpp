/*
 * Builds database files of a chosen version and a file system that fails on cue, and ties them
 * into a config for the tests. A file starts with the current tables, is optionally reshaped, then
 * stamped and closed; takeBackTo does the reshaping for old versions by removing what a table of
 * later additions lists. The scripted file system looks for a matching rule before each real
 * operation and either reports a refusal or passes the call to its base class, while commands are
 * only recorded. One mutex guards rules and commands, which the test and the database's thread
 * share.
 */
#include "data/database_fixtures.h"

#include <string>
#include <system_error>
#include <vector>

#include "data/database_schema_ladder.h"

namespace test_database {

namespace {

// What the steps above a version add: columns that an older file lacks, and tables it does not have yet.
struct Added {
  // The first version that has the addition: an entry with step 50 is missing from a file at 49
  // and present at 50.
  int step;
  // The pointers are borrowed, so the text behind them must live as long as the list: literals, or
  // the static vectors further down.
  const char* table;
  const char* column;  // nullptr: the step creates the table
};

// Built once, on the first call. A new schema step that adds a table or column needs an entry
// here, or files taken back to an older version would keep it.
const std::vector<Added>& laterAdditions() {
  static const std::vector<Added> additions = [] {
    std::vector<Added> list = {
        {2, "ogp_projects", nullptr}, {2, "ogp_images", nullptr}, {2, "ogp_clusters", nullptr},
        {2, "ogp_faces", nullptr}, {2, "ogp_face_replacements", nullptr}, {2, "gpr_projects", nullptr},
        {2, "gpr_group_image", nullptr}, {2, "gpr_id_image", nullptr}, {2, "gpr_group_face", nullptr},
        {2, "pp_pick_presets", nullptr}, {2, "pp_global_default_upsell_package", nullptr},
        {2, "pp_project_upsell_package", nullptr}, {2, "pp_upsell_template_category", nullptr},
        {2, "pp_upsell_template", nullptr},
        {4, "ogp_faces", "min_eye_open_prob"}, {5, "fc_projects", "is_file_name_auto_named"},
        {6, "fc_clusters", "named_cover_image_path"}, {7, "ogp_faces", "landmarks_106_json"},
        {9, "gpr_group_face_recycle", nullptr}, {10, "tracking_events", nullptr},
        {11, "pr_presets", "flaw_removal_body_degree"}, {11, "pr_presets", "retouch_body_degree"},
        {12, "pr_presets", "head_shrink_adjust"}, {13, "pr_presets", "small_face_adjust"},
        {14, "pr_presets", "leg_lengthening"}, {15, "pr_presets", "waist_length_adjust"},
        {16, "pr_presets", "upper_body_length_adjust"}, {17, "pr_presets", "neck_length_adjust"},
        {18, "pr_presets", "long_legs"}, {20, "pr_presets", "skin_preset_index"},
        {20, "pr_presets", "skin_preset_degree"}, {21, "ogp_images", "star_rating"},
        {24, "ogp_projects", "auto_detect_closed_eye"}, {25, "sp_projects", nullptr}, {26, "sp_images", nullptr},
        {28, "fc_projects", "is_scene_split"}, {28, "fc_scene_clusters", nullptr}, {28, "fc_image_scenes", nullptr},
        {30, "gpr_projects", "gpr_adjacent_gap_ui"}, {32, "pr_presets", "skin_clarity_degree"},
        {36, "pr_presets", "neutral_gray_skin_degree"}, {43, "ogp_faces", "head_pitch_deg"},
        {43, "ogp_faces", "head_yaw_deg"}, {43, "ogp_faces", "head_roll_deg"}, {46, "ogp_images", "source_path"},
        {46, "ogp_ai_inpaint_edits", nullptr}, {47, "ogp_baked_images", nullptr}, {47, "ogp_baked_faces", nullptr},
        {48, "ip_projects", nullptr}, {48, "ip_images", nullptr}, {49, "pm_projects", nullptr},
        {49, "pm_images", nullptr}, {50, "pm_images", "id_photo_crop_enabled"}, {50, "pm_images", "id_photo_spec_id"},
        {51, "sp_images", "analysis_error"}};
    // Static because the list keeps pointers into these strings. The vector is complete before the
    // first pointer is taken and is not changed afterwards, so none of them goes stale. Five
    // features with three endings give 15 names.
    static const std::vector<std::string> linked = [] {
      std::vector<std::string> names;
      for (const char* feature : {"brow_thickness", "brow_distance", "brow_tilt", "brow_shape", "brow_position"}) {
        for (const char* suffix : {"_left", "_right", "_linked"}) names.push_back(std::string(feature) + suffix);
      }
      return names;
    }();
    for (const std::string& name : linked) list.push_back({19, "pr_presets", name.c_str()});
    // Kept static for the same reason; 4 * 3 paired names and 11 single ones make 23.
    static const std::vector<std::string> facial = [] {
      std::vector<std::string> names;
      for (const char* feature : {"eye_size", "eye_distance", "eye_tilt", "eye_position"}) {
        for (const char* suffix : {"_left", "_right", "_linked"}) names.push_back(std::string(feature) + suffix);
      }
      for (const char* name : {"nose_size_adjust", "nose_height_adjust", "nose_lr_adjust", "nose_bridge_adjust",
                               "nose_ala_adjust", "nose_tip_adjust", "mouth_size_adjust", "mouth_width_adjust",
                               "mouth_ud_adjust", "mouth_lr_adjust", "mouth_tilt_adjust"}) {
        names.emplace_back(name);
      }
      return names;
    }();
    for (const std::string& name : facial) list.push_back({32, "pr_presets", name.c_str()});
    return list;
  }();
  return additions;
}

}  // namespace

// The current form taken back to what a file at `version` holds.
void takeBackTo(SqliteConnection& db, int version) {
  // Whole tables go first, so that the second pass need not touch columns of tables that are gone.
  // Going back to version 1 drops ogp_faces (step 2), and its step 4 column is then skipped; going
  // back to 3 keeps the table and drops only the column.
  for (const Added& added : laterAdditions()) {
    if (added.step <= version) continue;
    if (added.column == nullptr) {
      db.execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(QString::fromLatin1(added.table)).toStdString());
    }
  }
  for (const Added& added : laterAdditions()) {
    if (added.step <= version || added.column == nullptr) continue;
    const QString table = QString::fromLatin1(added.table);
    // Dropping a column from a missing table would be an error. SQLite has no IF EXISTS for
    // columns either, so the database must still have every later column when it comes in, and a
    // second run on it would fail.
    if (!queryInt(db, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = '%1'").arg(table))) continue;
    db.execute(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(table, QString::fromLatin1(added.column)).toStdString());
  }
}


// Tables and version number are independent: without a reshape, a file stamped 49 or 52 still has
// today's tables. The number is set last, so it holds whatever the reshape did. The connection is
// closed before returning, so that callers can read or copy the file.
void makeDatabase(const QString& path, int userVersion, const std::function<void(SqliteConnection&)>& reshape) {
  SqliteConnection db = SqliteConnection::open(path);
  DatabaseSchema::createAll(db);
  if (reshape) reshape(db);
  db.setUserVersion(userVersion);
  db.close();
}

void withConnection(const QString& path, const std::function<void(SqliteConnection&)>& body) {
  SqliteConnection db = SqliteConnection::open(path, SqliteConnection::Mode::ReadWrite);
  body(db);
  db.close();
}

// Gives -1 when the query yields no value, which a count cannot be mistaken for.
std::int64_t queryInt(SqliteConnection& db, const QString& sql) {
  return db.queryInt64(sql.toStdString()).value_or(-1);
}

// Rules add up and are never removed. A negative count fails without end, and zero never fires.
void ScriptedFileSystem::failOn(const QString& operation, const QString& pathPart, int times) {
  std::lock_guard lock(_mutex);
  _rules.push_back({operation, pathPart, times});
}

QStringList ScriptedFileSystem::commands() const {
  std::lock_guard lock(_mutex);
  return _commands;
}

// The operation must match exactly, the path only in part. The first matching rule that is not
// spent decides and alone is charged, so two rules with a count of 1 refuse two calls and let the
// third through.
bool ScriptedFileSystem::shouldFail(const QString& operation, const QString& path) {
  std::lock_guard lock(_mutex);
  for (Rule& rule : _rules) {
    if (rule.operation != operation || !path.contains(rule.pathPart) || rule.remaining == 0) continue;
    // Negative counts are left as they are, which is what makes them endless.
    if (rule.remaining > 0) --rule.remaining;
    return true;
  }
  return false;
}

AppFsError ScriptedFileSystem::denied(const QString& operation, const QString& path) {
  return AppFsError{operation, path, std::make_error_code(std::errc::permission_denied)};
}

// As in the overrides below, a refusal returns before the base class is called, so nothing on disk
// changes. The lock is held only while the rules are searched, not during the real operation.
AppFsResult<void> ScriptedFileSystem::createDirectories(const QString& path) {
  if (shouldFail(QStringLiteral("mkdir"), path)) return std::unexpected(denied(QStringLiteral("mkdir"), path));
  return DatabaseFileSystem::createDirectories(path);
}

AppFsResult<void> ScriptedFileSystem::writeFileSynced(const QString& path, const QByteArray& bytes) {
  if (shouldFail(QStringLiteral("write"), path)) return std::unexpected(denied(QStringLiteral("write"), path));
  return DatabaseFileSystem::writeFileSynced(path, bytes);
}

// Matched on the target, as for a rename: a rule naming the source file does not fire.
AppFsResult<void> ScriptedFileSystem::copyFile(const QString& from, const QString& to) {
  if (shouldFail(QStringLiteral("copy"), to)) return std::unexpected(denied(QStringLiteral("copy"), to));
  return DatabaseFileSystem::copyFile(from, to);
}

AppFsResult<void> ScriptedFileSystem::removeFile(const QString& path) {
  if (shouldFail(QStringLiteral("remove"), path)) return std::unexpected(denied(QStringLiteral("remove"), path));
  return DatabaseFileSystem::removeFile(path);
}

AppFsResult<std::vector<AppDirEntry>> ScriptedFileSystem::listDirectory(const QString& path) {
  if (shouldFail(QStringLiteral("list"), path)) return std::unexpected(denied(QStringLiteral("list"), path));
  return DatabaseFileSystem::listDirectory(path);
}

AppFsResult<void> ScriptedFileSystem::probeAppend(const QString& path) {
  if (shouldFail(QStringLiteral("append"), path)) return std::unexpected(denied(QStringLiteral("append"), path));
  return DatabaseFileSystem::probeAppend(path);
}

AppFsResult<void> ScriptedFileSystem::renameFile(const QString& from, const QString& to) {
  if (shouldFail(QStringLiteral("rename"), to)) return std::unexpected(denied(QStringLiteral("rename"), to));
  return DatabaseFileSystem::renameFile(from, to);
}

// Starts no program, so real permissions stay as they are. Tests compare the joined text, for
// example "chmod u+w" followed by the path.
void ScriptedFileSystem::runCommand(const QString& program, const QStringList& arguments) {
  std::lock_guard lock(_mutex);
  _commands.append(program + u' ' + arguments.join(u' '));
}

AppDatabaseConfig testConfig(const QString& folder, std::shared_ptr<DatabaseFileSystem> fs,
                             std::vector<std::chrono::milliseconds>* pauses) {
  AppDatabaseConfig config = AppDatabaseConfig::inFolder(folder, QStringLiteral("3.2.1"));
  // Without a file system of the test's own, the one that inFolder chose stays.
  if (fs) config.fileSystem = std::move(fs);
  // Notes the pause and returns at once, so retries cost no time. The pointer is held as given and
  // written without a lock: the vector must outlive the database and be read only when no work is
  // running.
  config.retryPause = [pauses](std::chrono::milliseconds pause) {
    if (pauses != nullptr) pauses->push_back(pause);
  };
  return config;
}

}  // namespace test_database
