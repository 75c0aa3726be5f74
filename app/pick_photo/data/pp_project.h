// A pick project: the kept columns of one pp_projects row. The token, thumbnail and delivery columns are
// read by column through PpProjectRepository.
#pragma once

#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <optional>

#include "app_export.h"

class RecordRow;

// Pick phases (pick_phase).
namespace pp_pick_phase {
inline constexpr std::int64_t kNotStarted = 0;  // 待选片
inline constexpr std::int64_t kPicking = 1;     // 选片中
inline constexpr std::int64_t kPicked = 2;      // 已选片
inline constexpr std::int64_t kDone = 3;        // 已完成
}  // namespace pp_pick_phase

struct APP_EXPORT PpProject {
  std::int64_t id = 0;
  QString name;
  QString path;  // the photo folder
  std::int64_t createdAt = 0;
  std::int64_t imageCount = 0;
  std::int64_t selectedCount = 0;
  std::int64_t pickPhase = pp_pick_phase::kNotStarted;
  std::optional<std::int64_t> presetId;  // a portrait-retouch preset

  // Throws RecordError when id, created_at or updated_at is not an integer or name or path is not text.
  static PpProject fromMap(const RecordRow& row);
  static PpProject fromMap(const QVariantMap& map);
  PpProject withPickPhase(std::int64_t phase) const;

  bool operator==(const PpProject&) const = default;
};
