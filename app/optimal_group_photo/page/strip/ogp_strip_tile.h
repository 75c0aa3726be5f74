// One thumbnail of the detail page's photo strip: what it shows (the fused preview, else the baked base,
// else the photo), its state badges and the texts of its name line and information tooltip.
#pragma once

#include <QColor>
#include <QString>

#include <optional>

#include "app_export.h"
#include "optimal_group_photo/data/ogp_image_model.h"

struct OgpStripTile {
  OgpImageModel photo;
  QString thumbFile;
  bool edited = false;
  bool isPrimary = false;      // the project's chosen base (best group photo)
  bool isLeastDefect = false;  // the project's photo with the fewest defects
  std::optional<QColor> border;  // the current or a selected photo
  bool operator==(const OgpStripTile&) const = default;
};

// The last part of the photo's path, split at "/" or "\".
APP_EXPORT QString ogpStripFileName(const QString& path);
// Five lines: file name, size ("未知" unless both sides are known), file size, states and path.
APP_EXPORT QString ogpStripImageInfo(const OgpStripTile& tile);
// "最佳" shows for the chosen base; "瑕疵最少" only for a least-defect photo that is not it.
inline bool ogpStripShowsPrimaryBadge(const OgpStripTile& tile) { return tile.isPrimary; }
inline bool ogpStripShowsLeastDefectBadge(const OgpStripTile& tile) { return tile.isLeastDefect && !tile.isPrimary; }
