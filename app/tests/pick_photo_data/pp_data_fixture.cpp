/*
 * Rows and files that pick tests start from are put in place here without going through the
 * repositories under test. The row helpers run one insert inside the base fixture's `write` and
 * return the new row's id, which callers pass on as the project or preset id of dependent rows.
 * The file helpers work on plain paths, usually built from the folder getters that rest on
 * `appDataDir`.
 */
#include "pp_data_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "pick_photo/data/pp_sql.h"

namespace pp_test {

QString PpDataFixture::appDataDir() const { return QFileInfo(projectsRoot()).path(); }

// The path is derived from the name, so two projects of one name also share a path. Both
// timestamps take the same value, which lets a test see a later change of `updated_at`.
std::int64_t PpDataFixture::addProject(const QString& name, std::int64_t createdAt) {
  return write([=](SqliteConnection& db) {
    return pp_sql::insertRow(db, "pp_projects",
                             {{"name", name},
                              {"path", QStringLiteral("/photos/") + name},
                              {"created_at", pp_sql::integer(createdAt)},
                              {"updated_at", pp_sql::integer(createdAt)}});
  });
}

// `created_at` is fixed at 1, so photos added here tie on creation time; a test about that order
// has to insert its own.
std::int64_t PpDataFixture::addImage(std::int64_t projectId, const QString& name, std::int64_t status, std::int64_t stars,
                                     std::int64_t flag) {
  return write([=](SqliteConnection& db) {
    using pp_sql::integer;
    return pp_sql::insertRow(db, "pp_images",
                             {{"project_id", integer(projectId)},
                              {"path", QStringLiteral("/photos/") + name},
                              {"name", name},
                              {"status", integer(status)},
                              {"stars", integer(stars)},
                              {"flag", integer(flag)},
                              {"created_at", integer(1)}});
  });
}

// The text colour 4294967295 is above the signed 32-bit range and needs the 64-bit integer
// binding.
std::int64_t PpDataFixture::addPreset(const QString& name, std::int64_t isDefault, std::int64_t wmType,
                                      std::optional<QString> wmImageFile) {
  return write([=](SqliteConnection& db) {
    using pp_sql::integer;
    return pp_sql::insertRow(db, "pp_pick_presets",
                             {{"name", name},
                              {"is_default", integer(isDefault)},
                              {"wm_type", integer(wmType)},
                              {"wm_layout", integer(0)},
                              {"wm_text_color", integer(4294967295)},
                              {"wm_image_file", pp_sql::textOrNull(wmImageFile)}});
  });
}

// Count and price follow from the sort order, so packages differ: order 4 gives 6 photos at 1004
// cents.
std::int64_t PpDataFixture::addPresetPackage(std::int64_t presetId, const QString& name, std::int64_t sortOrder,
                                             std::int64_t isRecommended, std::int64_t isRequired) {
  return write([=](SqliteConnection& db) {
    using pp_sql::integer;
    return pp_sql::insertRow(db, "pp_global_default_upsell_package",
                             {{"pick_preset_id", integer(presetId)},
                              {"name", name},
                              {"photo_count", integer(sortOrder + 2)},
                              {"services_json", QStringLiteral("[\"精修\"]")},
                              {"price_cents", integer(1000 + sortOrder)},
                              {"strike_price_cents", integer(2000)},
                              {"is_recommended", integer(isRecommended)},
                              {"is_required", integer(isRequired)},
                              {"sort_order", integer(sortOrder)}});
  });
}

// The table name is joined into the SQL as it stands, so pass a plain table name.
std::int64_t PpDataFixture::count(const QString& table) { return queryInt(QStringLiteral("SELECT COUNT(*) FROM ") + table); }

void PpDataFixture::makeFolder(const QString& folder) { ASSERT_TRUE(QDir().mkpath(folder)) << folder.toStdString(); }

// Parent folders come first because opening a file does not create them. Existing content is
// replaced. A failed assertion leaves just this helper, and the calling test runs on.
void PpDataFixture::writeFile(const QString& path, const QByteArray& bytes) {
  makeFolder(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// A file that cannot be opened reads as empty, just like an empty one.
QByteArray PpDataFixture::readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace pp_test
