// A face on a roster's group photo (gpr_group_face), one in its recycle bin (gpr_group_face_recycle), and
// the values callers hand to the repositories to write faces.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <optional>

#include "app_export.h"

class RecordRow;

struct APP_EXPORT GprGroupFace {
  std::int64_t id = 0;
  std::int64_t projectId = 0;
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  std::optional<double> confidence;
  QByteArray feature;
  std::optional<std::int64_t> gridRow;
  std::optional<std::int64_t> gridCol;
  std::optional<QString> matchedName;
  std::optional<double> matchScore;
  std::optional<std::int64_t> idImageId;
  std::int64_t updatedAt = 0;
  std::optional<QByteArray> landmarkBlob;

  // Throws RecordError naming the column; an integer in a REAL column reads as that number.
  static GprGroupFace fromMap(const RecordRow& row);
  static GprGroupFace fromMap(const QVariantMap& map);
  bool operator==(const GprGroupFace&) const = default;
};

// Only the id and the box are kept; every other column is checked against its declared kind.
struct APP_EXPORT GprRecycledGroupFace {
  std::int64_t id = 0;
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  static GprRecycledGroupFace fromMap(const RecordRow& row);
  static GprRecycledGroupFace fromMap(const QVariantMap& map);
  bool operator==(const GprRecycledGroupFace&) const = default;
};

struct APP_EXPORT GprGroupFaceInsertRow {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  std::optional<double> confidence;
  QByteArray feature;
  // Already in the landmark blob format.
  std::optional<QByteArray> landmarkBlob;
  std::optional<std::int64_t> gridRow;
  std::optional<std::int64_t> gridCol;
  std::optional<std::int64_t> idImageId;
  std::optional<double> matchScore;
  std::optional<QString> matchedName;
};

struct APP_EXPORT GprGroupFaceSeatUpdate {
  std::int64_t id = 0;
  std::int64_t gridRow = 0;
  std::int64_t gridCol = 0;
  std::optional<std::int64_t> idImageId;
  std::optional<double> matchScore;
  std::optional<QString> matchedName;
};

struct APP_EXPORT GprRecycleBox {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  bool operator==(const GprRecycleBox&) const = default;
};
