// The five landmark points of a stored face (left eye, right eye, nose tip, left and right mouth corner) as
// the ten nullable REAL columns of fc_faces and fc_target_person_faces, in column order.
#pragma once

#include <QString>
#include <QVariantMap>

#include <array>
#include <optional>

#include "app_export.h"

class RecordRowReader;
class SqliteStatement;
namespace bridge {
struct FaceLandmark;
}

struct APP_EXPORT FaceLandmarks {
  static constexpr std::size_t kCount = 10;
  // Column names in table order.
  static const std::array<QString, kCount>& columns();

  std::array<std::optional<double>, kCount> values;  // leftEyeX, leftEyeY, rightEyeX, ... rightMouthY

  std::optional<double> leftEyeX() const { return values[0]; }
  std::optional<double> leftEyeY() const { return values[1]; }
  std::optional<double> rightEyeX() const { return values[2]; }
  std::optional<double> rightEyeY() const { return values[3]; }
  std::optional<double> noseX() const { return values[4]; }
  std::optional<double> noseY() const { return values[5]; }
  std::optional<double> leftMouthX() const { return values[6]; }
  std::optional<double> leftMouthY() const { return values[7]; }
  std::optional<double> rightMouthX() const { return values[8]; }
  std::optional<double> rightMouthY() const { return values[9]; }

  static FaceLandmarks fromRow(const RecordRowReader& reader);
  // All ten set from the engine's five points.
  static FaceLandmarks fromEngine(const bridge::FaceLandmark& landmark);
  void writeTo(QVariantMap& map) const;
  // Binds the ten values (NULL where none) from parameter `first` on.
  void bindTo(SqliteStatement& statement, int first) const;

  bool operator==(const FaceLandmarks&) const = default;
};
