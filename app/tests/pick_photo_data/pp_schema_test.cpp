// The nine pick tables on a new database and after the upgrade from version 1, and their cascades.
#include <gtest/gtest.h>

#include <QStringList>

#include "data/database_fixtures.h"
#include "data/database_schema_ladder.h"
#include "pp_data_fixture.h"

namespace {

using pp_test::PpDataFixture;

// name type notnull default, one line per column in table order.
QStringList columnsOf(SqliteConnection& db, const QString& table) {
  QStringList lines;
  SqliteStatement statement = db.prepare("SELECT name, type, \"notnull\", dflt_value FROM pragma_table_info(?)");
  statement.bind(1, table);
  while (statement.step()) {
    lines.append(QStringLiteral("%1 %2%3%4")
                     .arg(statement.text(0), statement.text(1), statement.int64(2) ? QStringLiteral(" NOT NULL") : QString(),
                          statement.isNull(3) ? QString() : QStringLiteral(" DEFAULT ") + statement.text(3)));
  }
  return lines;
}

QStringList foreignKeysOf(SqliteConnection& db, const QString& table) {
  QStringList keys;
  SqliteStatement statement = db.prepare("SELECT \"from\", \"table\", \"to\", on_delete FROM pragma_foreign_key_list(?)");
  statement.bind(1, table);
  while (statement.step()) {
    keys.append(QStringLiteral("%1>%2.%3 %4").arg(statement.text(0), statement.text(1), statement.text(2), statement.text(3)));
  }
  return keys;
}

QStringList indexesOf(SqliteConnection& db, const QString& table) {
  QStringList names;
  SqliteStatement statement = db.prepare(
      "SELECT il.name, ii.name FROM pragma_index_list(?1) il, pragma_index_info(il.name) ii WHERE il.origin = 'c' "
      "ORDER BY il.name");
  statement.bind(1, table);
  while (statement.step()) names.append(statement.text(0) + u'(' + statement.text(1) + u')');
  return names;
}

// Every pick table with its columns (in any order), foreign keys and indexes.
QStringList pickSchemaOf(SqliteConnection& db) {
  QStringList tables;
  SqliteStatement statement =
      db.prepare("SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'pp\\_%' ESCAPE '\\' ORDER BY name");
  while (statement.step()) tables.append(statement.text(0));
  QStringList lines;
  for (const QString& table : tables) {
    QStringList sorted = columnsOf(db, table);
    sorted.sort();
    lines.append(table + QStringLiteral(": ") + sorted.join(QStringLiteral(", ")));
    lines.append(table + QStringLiteral(" keys: ") + foreignKeysOf(db, table).join(QStringLiteral(", ")));
    lines.append(table + QStringLiteral(" indexes: ") + indexesOf(db, table).join(QStringLiteral(", ")));
  }
  return lines;
}

class PpSchemaTest : public PpDataFixture {
 protected:
  QStringList columns(const QString& table) {
    return await(database().run([table](SqliteConnection& db) { return columnsOf(db, table); }));
  }
  QStringList foreignKeys(const QString& table) {
    return await(database().run([table](SqliteConnection& db) { return foreignKeysOf(db, table); }));
  }
  QStringList indexes(const QString& table) {
    return await(database().run([table](SqliteConnection& db) { return indexesOf(db, table); }));
  }
  QStringList pickSchema() {
    return await(database().run([](SqliteConnection& db) { return pickSchemaOf(db); }));
  }
};

// The three older tables as version 1 had them, with rows, and none of the later tables.
void shapeVersionOnePickTables(SqliteConnection& db) {
  db.execute(R"sql(
DROP TABLE pp_upsell_template; DROP TABLE pp_upsell_template_category; DROP TABLE pp_project_upsell_package;
DROP TABLE pp_global_default_upsell_package; DROP TABLE pp_pick_presets; DROP TABLE pp_images;
DROP TABLE pp_project_settings; DROP TABLE pp_projects;
CREATE TABLE pp_projects (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, path TEXT NOT NULL,
  created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL, image_count INTEGER DEFAULT 0,
  selected_count INTEGER DEFAULT 0, preset_id INTEGER, remote_pick_token TEXT,
  remote_pick_thumb_max_edge INTEGER NOT NULL DEFAULT 1280, remote_pick_token_validity INTEGER NOT NULL DEFAULT 4,
  remote_pick_token_expires_at INTEGER);
CREATE TABLE pp_project_settings (id INTEGER PRIMARY KEY AUTOINCREMENT, project_id INTEGER NOT NULL,
  pick_mode INTEGER DEFAULT 1, status_remark INTEGER DEFAULT 0, status_tags INTEGER DEFAULT 1, tags TEXT,
  random_order INTEGER DEFAULT 0, is_pass_mode INTEGER DEFAULT 0,
  FOREIGN KEY (project_id) REFERENCES pp_projects (id) ON DELETE CASCADE);
CREATE TABLE pp_images (id INTEGER PRIMARY KEY AUTOINCREMENT, project_id INTEGER NOT NULL, path TEXT NOT NULL,
  name TEXT NOT NULL, width INTEGER DEFAULT 0, height INTEGER DEFAULT 0, status INTEGER DEFAULT 0,
  stars INTEGER DEFAULT 0, flag INTEGER DEFAULT 0, tags TEXT, remark TEXT, created_at INTEGER NOT NULL,
  FOREIGN KEY (project_id) REFERENCES pp_projects (id) ON DELETE CASCADE);
CREATE INDEX idx_pp_images_project_id ON pp_images (project_id);
CREATE INDEX idx_pp_project_settings_project_id ON pp_project_settings (project_id);
INSERT INTO pp_projects (id, name, path, created_at, updated_at) VALUES (1, 'old', '/old', 5, 6);
INSERT INTO pp_project_settings (project_id, pick_mode) VALUES (1, 0);
INSERT INTO pp_images (project_id, path, name, status, created_at) VALUES (1, '/old/a.jpg', 'a.jpg', 1, 7);
)sql");
}

TEST_F(PpSchemaTest, ANewDatabaseHoldsTheNinePickTablesWithTheirKeysAndIndexes) {
  EXPECT_EQ(columns(QStringLiteral("pp_projects")),
            (QStringList{"id INTEGER", "name TEXT NOT NULL", "path TEXT NOT NULL", "created_at INTEGER NOT NULL",
                         "updated_at INTEGER NOT NULL", "image_count INTEGER DEFAULT 0", "selected_count INTEGER DEFAULT 0",
                         "preset_id INTEGER", "pick_phase INTEGER NOT NULL DEFAULT 0", "remote_pick_token TEXT",
                         "remote_pick_thumb_max_edge INTEGER NOT NULL DEFAULT 1280",
                         "remote_pick_token_validity INTEGER NOT NULL DEFAULT 4", "remote_pick_token_expires_at INTEGER",
                         "remote_delivery_token TEXT", "remote_delivery_token_expires_at INTEGER",
                         "remote_delivery_token_validity INTEGER NOT NULL DEFAULT 4", "remote_delivery_root_path TEXT"}));
  EXPECT_EQ(columns(QStringLiteral("pp_images")),
            (QStringList{"id INTEGER", "project_id INTEGER NOT NULL", "path TEXT NOT NULL", "name TEXT NOT NULL",
                         "width INTEGER DEFAULT 0", "height INTEGER DEFAULT 0", "status INTEGER DEFAULT 0",
                         "stars INTEGER DEFAULT 0", "flag INTEGER DEFAULT 0", "recommended INTEGER NOT NULL DEFAULT 0",
                         "tags TEXT", "remark TEXT", "order_num INTEGER DEFAULT 0", "retouched_path TEXT",
                         "created_at INTEGER NOT NULL"}));
  const QStringList presetColumns = columns(QStringLiteral("pp_pick_presets"));
  for (const char* noDefault : {"wm_type INTEGER NOT NULL", "wm_layout INTEGER NOT NULL", "wm_text_color INTEGER NOT NULL",
                                "status_tags INTEGER NOT NULL DEFAULT 0", "upsell_packages_allow_multi INTEGER NOT NULL DEFAULT 0"}) {
    EXPECT_TRUE(presetColumns.contains(QString::fromLatin1(noDefault))) << noDefault;
  }
  EXPECT_EQ(presetColumns.size(), 22);
  const QStringList settingsColumns = columns(QStringLiteral("pp_project_settings"));
  EXPECT_EQ(settingsColumns.size(), 25);
  EXPECT_TRUE(settingsColumns.contains(QStringLiteral("wm_text_color INTEGER NOT NULL DEFAULT 4294967295")));
  EXPECT_TRUE(settingsColumns.contains(QStringLiteral("pick_thumb_fit INTEGER NOT NULL DEFAULT 1")));
  EXPECT_EQ(columns(QStringLiteral("pp_upsell_template_category")),
            (QStringList{"id INTEGER", "name TEXT NOT NULL", "sort_order INTEGER NOT NULL DEFAULT 0"}));
  EXPECT_EQ(columns(QStringLiteral("pp_settings")).size(), 7);

  const struct {
    const char* table;
    QStringList keys;
    QStringList indexes;
  } keyed[] = {
      {"pp_images", {"project_id>pp_projects.id CASCADE"}, {"idx_pp_images_project_id(project_id)"}},
      {"pp_project_settings", {"project_id>pp_projects.id CASCADE"}, {"idx_pp_project_settings_project_id(project_id)"}},
      {"pp_project_upsell_package", {"project_id>pp_projects.id CASCADE"}, {"idx_pp_project_upsell_pkg_project(project_id)"}},
      {"pp_global_default_upsell_package", {"pick_preset_id>pp_pick_presets.id CASCADE"}, {}},
      {"pp_upsell_template", {"category_id>pp_upsell_template_category.id SET NULL"}, {"idx_pp_upsell_tpl_category(category_id)"}},
      {"pp_projects", {}, {}},
  };
  for (const auto& k : keyed) {
    EXPECT_EQ(foreignKeys(QString::fromLatin1(k.table)), k.keys) << k.table;
    EXPECT_EQ(indexes(QString::fromLatin1(k.table)), k.indexes) << k.table;
  }
}

TEST_F(PpSchemaTest, AVersionOneDatabaseGainsExactlyTheListedColumnsAndTablesOnce) {
  // The schema of a new database, from a file of its own.
  QStringList fresh;
  QTemporaryDir freshDir;
  const QString freshPath = freshDir.filePath(QStringLiteral("new.db"));
  test_database::makeDatabase(freshPath, DatabaseSchema::kCurrentVersion);
  test_database::withConnection(freshPath, [&fresh](SqliteConnection& db) { fresh = pickSchemaOf(db); });
  ASSERT_EQ(fresh.size(), 27);
  test_database::makeDatabase(databaseFile(), 1, shapeVersionOnePickTables);
  const QStringList upgraded = pickSchema();  // the first use upgrades the file to the current version

  EXPECT_EQ(columns(QStringLiteral("pp_projects")).mid(12),
            (QStringList{"pick_phase INTEGER NOT NULL DEFAULT 0", "remote_delivery_token TEXT",
                         "remote_delivery_token_expires_at INTEGER",
                         "remote_delivery_token_validity INTEGER NOT NULL DEFAULT 4", "remote_delivery_root_path TEXT"}));
  EXPECT_EQ(columns(QStringLiteral("pp_images")).mid(12),
            (QStringList{"order_num INTEGER DEFAULT 0", "retouched_path TEXT", "recommended INTEGER NOT NULL DEFAULT 0"}));
  EXPECT_EQ(columns(QStringLiteral("pp_project_settings")).size(), 8 + 17);
  EXPECT_EQ(queryText(QStringLiteral("SELECT pick_phase || ',' || remote_delivery_token_validity FROM pp_projects")),
            QStringLiteral("0,4"));
  EXPECT_EQ(queryText(QStringLiteral("SELECT order_num || ',' || recommended || ',' || status FROM pp_images")),
            QStringLiteral("0,0,1"));
  EXPECT_EQ(queryText(QStringLiteral("SELECT pick_mode || ',' || wm_grid_index || ',' || wm_text_color || ',' || "
                                     "pick_thumb_fit || ',' || IFNULL(base_selectable_count, 'null') FROM pp_project_settings")),
            QStringLiteral("0,4,4294967295,1,null"));
  // The old tables with what was added, and the new ones, stand as on a new database.
  EXPECT_EQ(upgraded, fresh);

  // The step again on the upgraded file changes nothing.
  write([](SqliteConnection& db) {
    DatabaseSchema::upgrade(db, 1);
    return std::int64_t{0};
  });
  EXPECT_EQ(pickSchema(), upgraded);
  EXPECT_EQ(count(QStringLiteral("pp_images")), 1);
}

TEST_F(PpSchemaTest, DeletionsCascadeToOwnedRowsAndLeaveTemplatesWithoutCategory) {
  const std::int64_t project = addProject(QStringLiteral("p"));
  const std::int64_t other = addProject(QStringLiteral("q"));
  for (const std::int64_t id : {project, other}) {
    addImage(id, QStringLiteral("a.jpg"));
    exec(QStringLiteral("INSERT INTO pp_project_settings (project_id) VALUES (%1)").arg(id));
    exec(QStringLiteral("INSERT INTO pp_project_upsell_package (project_id, name) VALUES (%1, 'k')").arg(id));
  }
  const std::int64_t preset = addPreset(QStringLiteral("x"));
  addPresetPackage(preset, QStringLiteral("k"), 0);
  exec(QStringLiteral("INSERT INTO pp_upsell_template_category (id, name) VALUES (9, 'c')"));
  exec(QStringLiteral("INSERT INTO pp_upsell_template (category_id, name, created_at, updated_at) VALUES (9, 't', 1, 1)"));

  exec(QStringLiteral("DELETE FROM pp_projects WHERE id = %1").arg(project));
  exec(QStringLiteral("DELETE FROM pp_pick_presets WHERE id = %1").arg(preset));
  exec(QStringLiteral("DELETE FROM pp_upsell_template_category WHERE id = 9"));

  for (const char* table : {"pp_images", "pp_project_settings", "pp_project_upsell_package"}) {
    EXPECT_EQ(count(QString::fromLatin1(table)), 1) << table;
    EXPECT_EQ(queryInt(QStringLiteral("SELECT project_id FROM ") + QString::fromLatin1(table)), other) << table;
  }
  EXPECT_EQ(count(QStringLiteral("pp_global_default_upsell_package")), 0);
  EXPECT_EQ(queryText(QStringLiteral("SELECT name || ':' || IFNULL(category_id, 'none') FROM pp_upsell_template")),
            QStringLiteral("t:none"));
}

}  // namespace
