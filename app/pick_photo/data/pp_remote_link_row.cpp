/*
 * Reads a link row leniently, so an unusable value becomes none or the default code.
 */
#include "pick_photo/data/pp_remote_link_row.h"

#include "data/record_row.h"
#include "pick_photo/data/pp_sql.h"

PpRemoteLinkRow PpRemoteLinkRow::fromMap(const RecordRow& row) {
  const RecordRowReader reader(row, QStringLiteral("PpRemoteLinkRow"));
  PpRemoteLinkRow link;
  // The statement hands over the token only when it is stored as text.
  const std::optional<QString> token = reader.optionalText(QStringLiteral("token"));
  if (token && !token->isEmpty()) link.token = token;
  // Goes through text, so an expiry stored as an integer or as digits gives the same number.
  link.expiresAt = pp_sql::parseInteger(pp_sql::anyAsText(row, QStringLiteral("expires_at")));
  link.validity = validCode(pp_sql::parseInteger(pp_sql::anyAsText(row, QStringLiteral("validity"))));
  return link;
}

// 0 and 5 are kept; 6, -1 and an absent code give 1.
std::int64_t PpRemoteLinkRow::validCode(std::optional<std::int64_t> code) {
  if (code && *code >= 0 && *code <= 5) return *code;
  return kDefaultValidity;
}
