/*
 * Moves the shared package columns between database rows, templates and the struct. read() takes
 * the id along, while appendColumns() leaves it out: an insert gets a new id and an update names
 * its row by a separate parameter. The services pass through the pp_codecs pair in both
 * directions. The owner column is left to the derived package types.
 */
#include "pick_photo/data/pp_upsell_package_fields.h"

#include "data/record_row.h"
#include "pick_photo/data/pp_pick_options.h"
#include "pick_photo/data/pp_upsell_template.h"

PpUpsellPackageFields PpUpsellPackageFields::read(const RecordRowReader& reader) {
  PpUpsellPackageFields fields;
  fields.id = reader.requiredInt(QString::fromLatin1(pp_columns::kId));
  // Only the id is required; a NULL name becomes an empty string.
  fields.name = reader.optionalText(QString::fromLatin1(pp_columns::kName)).value_or(QString());
  fields.photoCount = reader.intOrZero(QStringLiteral("photo_count"));
  fields.services = pp_codecs::decodeServices(reader.optionalText(QString::fromLatin1(pp_columns::kServicesJson)));
  fields.priceCents = reader.intOrZero(QStringLiteral("price_cents"));
  // Kept optional, so that NULL and a price of 0 stay different when the row is written back.
  fields.strikePriceCents = reader.optionalInt(QStringLiteral("strike_price_cents"));
  fields.isRecommended = reader.intOrZero(QStringLiteral("is_recommended"));
  fields.isRequired = reader.intOrZero(QStringLiteral("is_required"));
  fields.sortOrder = reader.intOrZero(QString::fromLatin1(pp_columns::kSortOrder));
  return fields;
}

PpUpsellPackageFields PpUpsellPackageFields::fromTemplate(const PpUpsellTemplate& source, std::int64_t sortOrder) {
  PpUpsellPackageFields fields;
  // The values are copied, so later edits of the template do not reach the package. The template's
  // id is not taken over, as it belongs to another table.
  fields.name = source.name;
  fields.photoCount = source.photoCount;
  fields.services = source.services;
  fields.priceCents = source.priceCents;
  fields.strikePriceCents = source.strikePriceCents;
  fields.sortOrder = sortOrder;
  return fields;
}

void PpUpsellPackageFields::appendColumns(PpRowValues& values) const {
  using pp_sql::integer;
  // Appending keeps the columns that the caller has already put in front. A column added here must
  // be added to read() as well, or updating a package that was read would overwrite it with the
  // field's default.
  values.insert(values.end(), {{pp_columns::kName, name},
                               {"photo_count", integer(photoCount)},
                               {pp_columns::kServicesJson, pp_sql::textOrNull(pp_codecs::encodeServices(services))},
                               {"price_cents", integer(priceCents)},
                               {"strike_price_cents", pp_sql::integerOrNull(strikePriceCents)},
                               {"is_recommended", integer(isRecommended)},
                               {"is_required", integer(isRequired)},
                               {pp_columns::kSortOrder, integer(sortOrder)}});
}
