// A smart pick project (a row of sp_projects) and one of its photos (a row of sp_images) with its manual
// and AI marks.
#pragma once

#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <optional>

#include "app_export.h"
#include "smart_pick/data/sp_enums.h"
#include "smart_pick/data/sp_smart_pick_settings.h"

class RecordRow;

struct SpProjectChanges {
  std::int64_t updatedAt = 0;
  std::optional<QString> name = std::nullopt;
  std::optional<QString> path = std::nullopt;
  std::optional<QString> settingsJson = std::nullopt;
};

struct APP_EXPORT SpProject {
  std::int64_t id = 0;
  QString name{};
  std::optional<QString> description{};
  QString path{};
  std::int64_t createdAt = 0;
  std::int64_t updatedAt = 0;
  QString settingsJson = QStringLiteral("{}");
  std::int64_t totalPhotoCount = 0;
  std::int64_t normalPhotoCount = 0;
  SpPickSessionState pickSessionState = SpPickSessionState::notStarted;
  std::optional<std::int64_t> pickStartedAt{};
  std::optional<std::int64_t> pickCompletedAt{};

  // Throws RecordError when a required column is missing or of another type.
  static SpProject fromMap(const RecordRow& row);
  static SpProject fromMap(const QVariantMap& map);
  // The twelve columns under their names; NULL for the optional values that are absent.
  QVariantMap toMap() const;
  SpProject copyWith(const SpProjectChanges& changes) const;
  // Decoded on each call; the defaults when the stored text is unusable.
  SpSmartPickSettings settings() const { return SpSmartPickSettings::fromStoredText(settingsJson); }

  bool operator==(const SpProject&) const = default;
};

struct APP_EXPORT SpImage {
  std::int64_t id = 0;
  QString path{};
  std::optional<std::int64_t> width{};
  std::optional<std::int64_t> height{};
  std::optional<std::int64_t> fileSize{};
  bool mClosedEye = false;
  bool mBlur = false;
  bool mOverexposure = false;
  bool mUnderexposure = false;
  bool mDuplicate = false;
  bool aiClosedEye = false;
  bool aiBlur = false;
  bool aiOverexposure = false;
  bool aiUnderexposure = false;
  bool aiDuplicate = false;
  SpImageAnalysisState analysisState = SpImageAnalysisState::idle;
  // Why the analysis could not read the photo, as the user is told; empty unless it is `unreadable`.
  QString analysisError{};

  // A mark holds for any non-zero integer. The row must also carry integer project_id and created_at and an
  // integer or NULL is_deleted (read for their type only); throws RecordError otherwise.
  static SpImage fromMap(const RecordRow& row);
  static SpImage fromMap(const QVariantMap& map);
  // No mark is set and the analysis, if it ran, could read the photo: a photo it could not read is never
  // normal, whatever its marks say.
  bool isNormal() const;
  // The analysis of this session is over for the photo, with a verdict or without one.
  bool analysisFinished() const;
  // The kind is marked by hand or by the analysis; `all` is never marked.
  bool hasIssue(SpPhotoFilterKind kind) const;

  bool operator==(const SpImage&) const = default;
};
