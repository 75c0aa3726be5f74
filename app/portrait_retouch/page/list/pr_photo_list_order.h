// Which photos the photo list shows and in which order: filtered by edit state, sorted by one key with
// equal keys in project order both ways, and the texts of its count and delete confirmation.
#pragma once

#include <QString>

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "app_export.h"
#include "portrait_retouch/data/pr_project.h"

enum class PrListFilter { All, Edited, NotEdited };
enum class PrSortField { ShootTime, EditTime, FileSize, FileName };

struct APP_EXPORT PrSortKeys {
  std::int64_t shootTimeMs = 0;
  std::int64_t editTimeMs = 0;  // 0: never edited
  std::int64_t sizeBytes = 0;
  QString baseName;

  // Stored values first, else the file system's; a file that cannot be read gives 0.
  static PrSortKeys compute(const PrImage& photo, const QString& projectDir);
};

struct PrListOrder {
  PrListFilter filter = PrListFilter::All;
  PrSortField field = PrSortField::FileName;
  bool ascending = true;
};

// Indices into `photos`, in display order.
APP_EXPORT std::vector<int> prVisibleOrder(const std::vector<PrImage>& photos, const std::set<std::int64_t>& editedIds,
                                           const PrListOrder& order, const std::map<std::int64_t, PrSortKeys>& keys);
// `selectedVisible` counts the visible selected photos and the current one when visible.
APP_EXPORT QString prPhotoCountText(int visible, int selectedVisible);
APP_EXPORT QString prDeleteSubject(bool inSelection, int selectionCount);
