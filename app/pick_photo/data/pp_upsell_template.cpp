/*
 * Reads upsell templates and their categories from rows and lists the columns to write back. The
 * written lists are narrower than what is read: both leave out the id, and the template's also
 * leaves out created_at, so an update from it keeps the creation time.
 */
#include "pick_photo/data/pp_upsell_template.h"

#include "data/record_row.h"
#include "pick_photo/data/pp_column_codecs.h"
#include "pick_photo/data/pp_pick_options.h"

PpUpsellTemplate PpUpsellTemplate::fromMap(const RecordRow& row) {
  const RecordRowReader reader(row, QStringLiteral("PpUpsellTemplate"));
  PpUpsellTemplate tpl;
  tpl.id = reader.requiredInt(QString::fromLatin1(pp_columns::kId));
  // A template may have no category; NULL stays an empty optional and is written back as NULL, not
  // as 0.
  tpl.categoryId = reader.optionalInt(QStringLiteral("category_id"));
  tpl.name = reader.optionalText(QString::fromLatin1(pp_columns::kName)).value_or(QString());
  tpl.photoCount = reader.intOrZero(QStringLiteral("photo_count"));
  tpl.priceCents = reader.intOrZero(QStringLiteral("price_cents"));
  tpl.services = pp_codecs::decodeServices(reader.optionalText(QString::fromLatin1(pp_columns::kServicesJson)));
  tpl.strikePriceCents = reader.optionalInt(QStringLiteral("strike_price_cents"));
  // Both times are required like the id, so a row without one is refused instead of being dated 0.
  tpl.createdAt = reader.requiredInt(QStringLiteral("created_at"));
  tpl.updatedAt = reader.requiredInt(QStringLiteral("updated_at"));
  return tpl;
}

PpUpsellTemplate PpUpsellTemplate::fromMap(const QVariantMap& map) { return fromMap(MapRecordRow(map)); }

PpRowValues PpUpsellTemplate::toRow() const {
  using pp_sql::integer;
  // The list carries updatedAt as the record holds it. A caller that changes a template must set
  // the new time before calling this.
  return {{"category_id", pp_sql::integerOrNull(categoryId)},
          {pp_columns::kName, name},
          {"photo_count", integer(photoCount)},
          {pp_columns::kServicesJson, pp_sql::textOrNull(pp_codecs::encodeServices(services))},
          {"price_cents", integer(priceCents)},
          {"strike_price_cents", pp_sql::integerOrNull(strikePriceCents)},
          {"updated_at", integer(updatedAt)}};
}

PpUpsellTemplateCategory PpUpsellTemplateCategory::fromMap(const RecordRow& row) {
  const RecordRowReader reader(row, QStringLiteral("PpUpsellTemplateCategory"));
  PpUpsellTemplateCategory category;
  category.id = reader.requiredInt(QString::fromLatin1(pp_columns::kId));
  // Unlike a template's name, which falls back to an empty string, a category's name must be
  // present.
  category.name = reader.requiredText(QString::fromLatin1(pp_columns::kName));
  category.sortOrder = reader.intOrZero(QString::fromLatin1(pp_columns::kSortOrder));
  return category;
}

PpUpsellTemplateCategory PpUpsellTemplateCategory::fromMap(const QVariantMap& map) { return fromMap(MapRecordRow(map)); }

PpRowValues PpUpsellTemplateCategory::toRow() const {
  // Holds the two editable columns; the id has to be given separately to update a category.
  return {{pp_columns::kName, name}, {pp_columns::kSortOrder, pp_sql::integer(sortOrder)}};
}
