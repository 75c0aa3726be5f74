// The pick page's photo in memory, built from a PpImage; the screens and the controller change its marks in
// place.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "app_export.h"
#include "pick_photo/data/pp_image.h"

struct APP_EXPORT LocalPhoto {
  std::int64_t imageId = 0;
  QString path;
  QString fileName;
  double width = 0;
  double height = 0;
  std::int64_t status = 0;
  std::int64_t stars = 0;
  std::int64_t flag = pp_flag::kNone;
  std::int64_t recommended = 0;
  std::optional<QString> tags;
  std::optional<QString> remark;
  std::optional<QString> retouchedPath;
  // Set while the page animates the photo's removal; a status toggle clears it.
  bool removalPending = false;

  static LocalPhoto fromImage(const PpImage& image);

  bool operator==(const LocalPhoto&) const = default;
};

// Copies of the listed photos, in their order.
APP_EXPORT std::vector<LocalPhoto> copiesOfPhotos(const std::vector<LocalPhoto*>& photos);
