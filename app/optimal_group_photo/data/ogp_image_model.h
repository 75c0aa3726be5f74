// A photo of a best-group project: one row of ogp_images.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

#include "app_export.h"

class RecordRow;

struct APP_EXPORT OgpImageModel {
  std::int64_t id = 0;
  std::int64_t projectId = 0;
  QString path;  // the file the tool works on (a RAW photo's working JPEG)
  std::optional<QString> sourcePath;  // the RAW original behind `path`
  std::optional<std::int64_t> width;
  std::optional<std::int64_t> height;
  std::optional<std::int64_t> fileSize;
  std::int64_t createdAt = 0;
  bool isDeleted = false;
  int starRating = 0;  // 0..5

  static constexpr int kMaxStarRating = 5;
  static int clampStarRating(std::int64_t rating);

  // Throws RecordError. A joined row's "image_star_rating" takes the place of star_rating.
  static OgpImageModel fromMap(const RecordRow& row);
  OgpImageModel withStarRating(int rating) const;

  bool operator==(const OgpImageModel&) const = default;
};

// The order of a project's photos everywhere: file name (natural, case-insensitive), then import time, then id.
APP_EXPORT bool compareOgpProjectImages(const OgpImageModel& a, const OgpImageModel& b);
