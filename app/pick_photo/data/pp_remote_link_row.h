// The token, expiry and validity code of a project's pick link or delivery link, and the rule that reads
// them from a row whose older values may be of another type.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

#include "app_export.h"

class RecordRow;

struct APP_EXPORT PpRemoteLinkRow {
  // Validity codes run 0..5; anything else, and a missing row, is code 1 (three days).
  static constexpr std::int64_t kDefaultValidity = 1;

  std::optional<QString> token;
  std::optional<std::int64_t> expiresAt;  // epoch milliseconds
  std::int64_t validity = kDefaultValidity;

  // Reads the columns "token" (none unless it is non-empty text), "expires_at" and "validity".
  static PpRemoteLinkRow fromMap(const RecordRow& row);
  // A stored code kept when it is 0..5, else 1.
  static std::int64_t validCode(std::optional<std::int64_t> code);

  bool operator==(const PpRemoteLinkRow&) const = default;
};

struct APP_EXPORT RemotePickTokenRow : PpRemoteLinkRow {};
struct APP_EXPORT RemoteDeliveryTokenRow : PpRemoteLinkRow {};
