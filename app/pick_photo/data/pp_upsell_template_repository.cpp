/*
 * Reads and writes the two template tables through callbacks passed to the database's run, which
 * hands each one the connection. A method copies or moves its arguments into the callback, awaits
 * the run and returns the result; the structs turn themselves into rows, and pp_sql does the
 * generic reading and writing. The tables are linked by a nullable category_id, so removing a
 * category also has to touch the templates.
 */
#include "pick_photo/data/pp_upsell_template_repository.h"

#include "data/app_database.h"
#include "pick_photo/data/pp_sql.h"

namespace {

// The insert and update helpers take these names, but the SQL texts below spell the tables out, so
// a rename must change both.
constexpr const char* kTemplateTable = "pp_upsell_template";
constexpr const char* kCategoryTable = "pp_upsell_template_category";

}  // namespace

// The database is held by reference and must outlive the repository.
PpUpsellTemplateRepository::PpUpsellTemplateRepository(AppDatabase& database, std::shared_ptr<AppClock> clock)
    : _database(database), _clock(std::move(clock)) {}

std::int64_t PpUpsellTemplateRepository::nowMs() const { return _clock->now().toMSecsSinceEpoch(); }

QCoro::Task<std::vector<PpUpsellTemplate>> PpUpsellTemplateRepository::listTemplates(std::optional<std::int64_t> categoryId) {
  auto task = _database.run([categoryId](SqliteConnection& db) {
    // No id means every template, not just the uncategorised ones; their NULL matches no id, so
    // they appear only in the unfiltered list.
    if (categoryId) {
      return pp_sql::selectAll<PpUpsellTemplate>(
          db, "SELECT * FROM pp_upsell_template WHERE category_id = ? ORDER BY updated_at DESC", *categoryId);
    }
    SqliteStatement statement = db.prepare("SELECT * FROM pp_upsell_template ORDER BY updated_at DESC");
    return pp_sql::readAll<PpUpsellTemplate>(statement);
  });
  co_return co_await task;
}

QCoro::Task<std::int64_t> PpUpsellTemplateRepository::insertTemplate(std::optional<std::int64_t> categoryId, QString name,
                                                                    std::int64_t photoCount, std::int64_t priceCents,
                                                                    QStringList services,
                                                                    std::optional<std::int64_t> strikePriceCents) {
  PpUpsellTemplate tpl;
  tpl.categoryId = categoryId;
  tpl.name = std::move(name);
  tpl.photoCount = photoCount;
  tpl.priceCents = priceCents;
  tpl.services = std::move(services);
  tpl.strikePriceCents = strikePriceCents;
  // One clock reading serves both timestamps, so a new template starts with created_at equal to
  // updated_at; toRow leaves created_at out, hence the extra column.
  tpl.updatedAt = nowMs();
  PpRowValues row = tpl.toRow();
  row.push_back({"created_at", pp_sql::integer(tpl.updatedAt)});
  auto task = _database.run([row = std::move(row)](SqliteConnection& db) { return pp_sql::insertRow(db, kTemplateTable, row); });
  co_return co_await task;
}

QCoro::Task<> PpUpsellTemplateRepository::updateTemplate(PpUpsellTemplate tpl) {
  tpl.updatedAt = nowMs();
  auto task = _database.run([tpl = std::move(tpl)](SqliteConnection& db) {
    pp_sql::updateRowById(db, kTemplateTable, tpl.toRow(), tpl.id);
  });
  co_await task;
}

QCoro::Task<> PpUpsellTemplateRepository::deleteTemplate(std::int64_t templateId) {
  auto task = _database.run(
      [templateId](SqliteConnection& db) { pp_sql::runWithId(db, "DELETE FROM pp_upsell_template WHERE id = ?", templateId); });
  co_await task;
}

QCoro::Task<std::vector<PpUpsellTemplateCategory>> PpUpsellTemplateRepository::listCategories() {
  auto task = _database.run([](SqliteConnection& db) {
    // The id settles ties, so categories sharing a sort_order still come in a fixed order.
    SqliteStatement statement = db.prepare("SELECT * FROM pp_upsell_template_category ORDER BY sort_order ASC, id ASC");
    return pp_sql::readAll<PpUpsellTemplateCategory>(statement);
  });
  co_return co_await task;
}

QCoro::Task<std::int64_t> PpUpsellTemplateRepository::insertCategory(QString name) {
  auto task = _database.run([name = std::move(name)](SqliteConnection& db) {
    PpUpsellTemplateCategory category;
    category.name = name;
    // An empty table gives -1 + 1 = 0; with sort orders 0, 1 and 4 the new one gets 5, so gaps are
    // not refilled.
    category.sortOrder =
        db.queryInt64("SELECT COALESCE(MAX(sort_order), -1) + 1 FROM pp_upsell_template_category").value_or(0);
    return pp_sql::insertRow(db, kCategoryTable, category.toRow());
  });
  co_return co_await task;
}

QCoro::Task<> PpUpsellTemplateRepository::updateCategory(PpUpsellTemplateCategory category) {
  auto task = _database.run([category = std::move(category)](SqliteConnection& db) {
    pp_sql::updateRowById(db, kCategoryTable, category.toRow(), category.id);
  });
  co_await task;
}

QCoro::Task<> PpUpsellTemplateRepository::deleteCategory(std::int64_t categoryId) {
  auto task = _database.run([categoryId](SqliteConnection& db) {
    // Templates are detached before their category goes, so none is left naming a missing row.
    // Their updated_at is not touched, which keeps their place in listTemplates.
    pp_sql::runWithId(db, "UPDATE pp_upsell_template SET category_id = NULL WHERE category_id = ?", categoryId);
    pp_sql::runWithId(db, "DELETE FROM pp_upsell_template_category WHERE id = ?", categoryId);
  });
  co_await task;
}
