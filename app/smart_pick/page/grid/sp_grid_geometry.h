// The numbers and texts of the smart pick photo grid that follow from the window and the stored photo rows:
// columns and cell width (10 px free on every side and between cells), masonry tile heights from the stored
// dimensions, the hover preview's size, the issue chips and the information bar's texts.
#pragma once

#include <QSizeF>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "app_export.h"
#include "smart_pick/data/sp_project.h"

struct SpGridColumns {
  int count = 1;
  double cellWidth = 0;
  bool operator==(const SpGridColumns&) const = default;
};

// floor((W − 20) / t) columns, at least one, for the target cell width t clamped to 200..600.
APP_EXPORT SpGridColumns spGridColumns(double windowWidth, int targetExtent);
// c × height / width when both stored sides are at least 1, else c (a square).
APP_EXPORT double spMasonryTileHeight(double cellWidth, std::optional<std::int64_t> width,
                                      std::optional<std::int64_t> height);
// The shorter side 300, the longer one following the stored aspect ratio; 300 × 300 without it.
APP_EXPORT QSizeF spHoverPreviewSize(std::optional<std::int64_t> width, std::optional<std::int64_t> height);
// The issue kinds in the order of their chips and menu items.
inline constexpr SpPhotoFilterKind kSpIssueKinds[] = {SpPhotoFilterKind::closedEye, SpPhotoFilterKind::blur,
                                                      SpPhotoFilterKind::overexposure,
                                                      SpPhotoFilterKind::underexposure, SpPhotoFilterKind::duplicate};
// "闭眼", "模糊", "过曝", "欠曝", "重复" for the kinds the photo has, in this order.
APP_EXPORT QStringList spIssueChipTexts(const SpImage& photo);
// For a photo the analysis could not read, "无法读取此文件" over the reason it was given (when it has one);
// empty for any other photo.
APP_EXPORT QString spUnreadableReasonText(const SpImage& photo);
// "—" for none or a negative size; bytes, KB (one decimal below 10 KB) or MB (two decimals).
APP_EXPORT QString spFileSizeText(std::optional<std::int64_t> bytes);
// "4000×3000", or "—" unless both sides are at least 1.
APP_EXPORT QString spDimensionsText(std::optional<std::int64_t> width, std::optional<std::int64_t> height);
