/*
 * Reads photo rows and defines the order in which photos are sorted. Ratings pass through one
 * clamp, both when read and when changed on a copy.
 */
#include "optimal_group_photo/data/ogp_image_model.h"

#include <QFileInfo>

#include <algorithm>

#include "data/record_row.h"
#include "utils/file_util.h"

int OgpImageModel::clampStarRating(std::int64_t rating) {
  // Clamps in 64 bits before narrowing: 4294967297 gives 5, whereas narrowing first would wrap it
  // to 1.
  return static_cast<int>(std::min<std::int64_t>(kMaxStarRating, std::max<std::int64_t>(0, rating)));
}

OgpImageModel OgpImageModel::fromMap(const RecordRow& row) {
  const RecordRowReader reader(row, QStringLiteral("OgpImageModel"));
  OgpImageModel image;
  image.id = reader.requiredInt(QStringLiteral("id"));
  image.projectId = reader.requiredInt(QStringLiteral("project_id"));
  image.path = reader.requiredText(QStringLiteral("path"));
  image.sourcePath = reader.optionalText(QStringLiteral("source_path"));
  image.width = reader.optionalInt(QStringLiteral("width"));
  image.height = reader.optionalInt(QStringLiteral("height"));
  image.fileSize = reader.optionalInt(QStringLiteral("file_size"));
  image.createdAt = reader.requiredInt(QStringLiteral("created_at"));
  image.isDeleted = reader.flagNotZero(QStringLiteral("is_deleted"));
  const QString ratingKey = row.contains(QStringLiteral("image_star_rating")) ? QStringLiteral("image_star_rating")
                                                                              : QStringLiteral("star_rating");
  image.starRating = clampStarRating(reader.intOrZero(ratingKey));
  return image;
}

// Changes only the returned copy; nothing is stored.
OgpImageModel OgpImageModel::withStarRating(int rating) const {
  OgpImageModel copy = *this;
  copy.starRating = clampStarRating(rating);
  return copy;
}

bool compareOgpProjectImages(const OgpImageModel& a, const OgpImageModel& b) {
  const int byName = FileUtil::compareFileNames(QFileInfo(a.path).fileName(), QFileInfo(b.path).fileName());
  // Photos with equal names, such as those from different folders, fall through to import time.
  if (byName != 0) return byName < 0;
  if (a.createdAt != b.createdAt) return a.createdAt < b.createdAt;
  // The id settles the remaining ties, so two different rows never compare as equal and the sorted
  // order is repeatable.
  return a.id < b.id;
}
