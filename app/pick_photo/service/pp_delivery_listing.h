// One folder below the delivery root as the list endpoint shows it: its direct entries without symbolic
// links and without what the import filter skips, folders first, then by lower-cased name in plain
// character order; and the page of it that a request's offset and limit ask for.
#pragma once

#include <QMap>
#include <QString>

#include <cstdint>
#include <vector>

#include "app_export.h"

class PpDeliveryEntry;

struct APP_EXPORT PpDeliveryListItem {
  QString name;
  bool isDir = false;
  std::int64_t size = 0;  // 0 for a folder
  std::int64_t mtimeMs = 0;

  bool operator==(const PpDeliveryListItem&) const = default;
};

struct APP_EXPORT PpDeliveryPaging {
  static constexpr std::int64_t kDefaultLimit = 80;
  static constexpr std::int64_t kMaxLimit = 200;

  std::int64_t offset = 0;
  std::int64_t limit = kDefaultLimit;

  // "offset": 0 when absent or unparsable, raised to 0; "limit": 80 when absent, unparsable or below 1,
  // at most 200.
  static PpDeliveryPaging fromQuery(const QMap<QString, QString>& query);
  // The items from offset up to offset + limit.
  std::vector<PpDeliveryListItem> page(const std::vector<PpDeliveryListItem>& all) const;
};

// `folder` is an open folder; entries that vanish while it is read are left out.
APP_EXPORT std::vector<PpDeliveryListItem> ppReadDeliveryFolder(const PpDeliveryEntry& folder);
