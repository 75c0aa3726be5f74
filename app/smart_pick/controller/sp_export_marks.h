// Which photos an export takes: a photo matches the ticked mark kinds when at least one of them applies
// and no issue kind left unticked does (so {normal} takes the photos without any mark). And the texts of
// the companion choice, by the kinds of files offered.
#pragma once

#include <QString>
#include <cstddef>
#include <optional>
#include <set>
#include <vector>

#include "app_export.h"
#include "smart_pick/data/sp_project.h"

struct APP_EXPORT SpImageExportMarks {
  static bool matchesExportMark(const SpImage& photo, SpExportMarkKind kind);
  static bool matchesExportSelection(const SpImage& photo, const std::set<SpExportMarkKind>& kinds);
};

// The photos of `images` that the kinds select, in their order.
APP_EXPORT std::vector<SpImage> spExportSelection(const std::vector<SpImage>& images,
                                                  const std::set<SpExportMarkKind>& kinds);

struct SpCompanionLabels {
  QString checkbox;
  QString folder;
  bool operator==(const SpCompanionLabels&) const = default;
};

// "导出" needs photos and, with companions asked for, their folder.
APP_EXPORT bool spExportAllowed(std::size_t selectedCount, bool companions, const std::optional<QString>& companionFolder);
// "符合条件：" + count + " 张".
APP_EXPORT QString spExportCountText(std::size_t selectedCount);

// Only camera RAW photos offer their JPEGs, only other photos their RAW files, a mix (or none) both.
APP_EXPORT SpCompanionLabels spCompanionLabels(const std::vector<SpImage>& images);
