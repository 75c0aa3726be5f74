#include "data/face/face_landmarks.h"

#include "bridge/records/face.h"
#include "data/record_row.h"
#include "data/sqlite_database.h"

const std::array<QString, FaceLandmarks::kCount>& FaceLandmarks::columns() {
  static const std::array<QString, kCount> kColumns{
      QStringLiteral("left_eye_x"),   QStringLiteral("left_eye_y"),   QStringLiteral("right_eye_x"),
      QStringLiteral("right_eye_y"),  QStringLiteral("nose_x"),       QStringLiteral("nose_y"),
      QStringLiteral("left_mouth_x"), QStringLiteral("left_mouth_y"), QStringLiteral("right_mouth_x"),
      QStringLiteral("right_mouth_y")};
  return kColumns;
}

FaceLandmarks FaceLandmarks::fromRow(const RecordRowReader& reader) {
  FaceLandmarks landmarks;
  for (std::size_t i = 0; i < kCount; ++i) landmarks.values[i] = reader.optionalReal(columns()[i]);
  return landmarks;
}

FaceLandmarks FaceLandmarks::fromEngine(const bridge::FaceLandmark& landmark) {
  FaceLandmarks landmarks;
  const std::array points{&landmark.left_eye, &landmark.right_eye, &landmark.nose, &landmark.left_mouth,
                          &landmark.right_mouth};
  for (std::size_t i = 0; i < points.size(); ++i) {
    landmarks.values[2 * i] = points[i]->x;
    landmarks.values[2 * i + 1] = points[i]->y;
  }
  return landmarks;
}

void FaceLandmarks::writeTo(QVariantMap& map) const {
  for (std::size_t i = 0; i < kCount; ++i) map.insert(columns()[i], values[i] ? QVariant(*values[i]) : QVariant());
}

void FaceLandmarks::bindTo(SqliteStatement& statement, int first) const {
  for (std::size_t i = 0; i < kCount; ++i) {
    const int index = first + static_cast<int>(i);
    if (values[i]) {
      statement.bind(index, *values[i]);
    } else {
      statement.bind(index, nullptr);
    }
  }
}
