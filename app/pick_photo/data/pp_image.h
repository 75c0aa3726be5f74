// A pick photo: one pp_images row with the client's marks.
#pragma once

#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <optional>

#include "app_export.h"
#include "pick_photo/data/pp_sql.h"

class RecordRow;

// Flag values (flag).
namespace pp_flag {
inline constexpr std::int64_t kNone = 0;
inline constexpr std::int64_t kFirst = 1;   // ✓
inline constexpr std::int64_t kSecond = 2;  // ✗
}  // namespace pp_flag

struct APP_EXPORT PpImage {
  std::int64_t id = 0;
  std::int64_t projectId = 0;
  QString path;
  QString name;  // the file name
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::int64_t status = 0;  // 1: selected in tick mode
  std::int64_t stars = 0;
  std::int64_t flag = pp_flag::kNone;
  std::int64_t recommended = 0;
  std::optional<QString> tags;  // joined with a comma
  std::optional<QString> remark;
  std::int64_t orderNum = 0;
  std::optional<QString> retouchedPath;
  std::int64_t createdAt = 0;

  // Throws RecordError when id, project_id or created_at is not an integer or path or name is not text.
  static PpImage fromMap(const RecordRow& row);
  static PpImage fromMap(const QVariantMap& map);
  // The columns of a new row (no id, no retouched path).
  PpRowValues toInsertRow() const;

  bool operator==(const PpImage&) const = default;
};
