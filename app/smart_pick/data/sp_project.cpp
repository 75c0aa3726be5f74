/*
 * Reads stored rows into SpProject and SpImage values, writes a project back as a column map, and
 * derives from an image's marks whether it has an issue. Both types read columns through a
 * RecordRowReader labelled with the type's name; the QVariantMap overloads wrap the map in a
 * MapRecordRow, so one set of column rules serves both sources. Counts, states and marks are read
 * with intOrZero, while ids, names and paths are required. isNormal is built on hasIssue and the
 * analysis state.
 */
#include "smart_pick/data/sp_project.h"

#include "data/record_row.h"

namespace {

// std::int64_t is `long` on some platforms and `long long` on others; naming qlonglong gives the
// variant the same type on each.
QVariant integer(std::int64_t value) { return QVariant::fromValue<qlonglong>(value); }

// An absent value becomes an invalid QVariant, which stays distinct from a stored 0.
QVariant optionalInteger(const std::optional<std::int64_t>& value) {
  return value ? integer(*value) : QVariant();
}

}  // namespace

SpProject SpProject::fromMap(const RecordRow& row) {
  const RecordRowReader reader(row, QStringLiteral("SpProject"));
  SpProject project;
  project.id = reader.requiredInt(QStringLiteral("id"));
  project.name = reader.requiredText(QStringLiteral("name"));
  project.description = reader.optionalText(QStringLiteral("description"));
  project.path = reader.requiredText(QStringLiteral("path"));
  project.createdAt = reader.requiredInt(QStringLiteral("created_at"));
  project.updatedAt = reader.requiredInt(QStringLiteral("updated_at"));
  // A NULL column becomes an object without keys, which settings() decodes to the default of each
  // setting.
  project.settingsJson = reader.optionalText(QStringLiteral("settings_json")).value_or(QStringLiteral("{}"));
  project.totalPhotoCount = reader.intOrZero(QStringLiteral("total_photo_count"));
  project.normalPhotoCount = reader.intOrZero(QStringLiteral("normal_photo_count"));
  project.pickSessionState = spPickSessionStateFromDb(reader.intOrZero(QStringLiteral("pick_session_state")));
  project.pickStartedAt = reader.optionalInt(QStringLiteral("pick_started_at"));
  project.pickCompletedAt = reader.optionalInt(QStringLiteral("pick_completed_at"));
  return project;
}

SpProject SpProject::fromMap(const QVariantMap& map) { return fromMap(MapRecordRow(map)); }

// The session state goes out as its spIndex number, the numeric form that fromMap takes back in.
QVariantMap SpProject::toMap() const {
  return {{QStringLiteral("id"), integer(id)},
          {QStringLiteral("name"), name},
          {QStringLiteral("description"), description ? QVariant(*description) : QVariant()},
          {QStringLiteral("path"), path},
          {QStringLiteral("settings_json"), settingsJson},
          {QStringLiteral("created_at"), integer(createdAt)},
          {QStringLiteral("updated_at"), integer(updatedAt)},
          {QStringLiteral("total_photo_count"), integer(totalPhotoCount)},
          {QStringLiteral("normal_photo_count"), integer(normalPhotoCount)},
          {QStringLiteral("pick_session_state"), spIndex(pickSessionState)},
          {QStringLiteral("pick_started_at"), optionalInteger(pickStartedAt)},
          {QStringLiteral("pick_completed_at"), optionalInteger(pickCompletedAt)}};
}

// updatedAt is not optional in the changes and is taken as given, so a caller has to set it: left
// out, the copy's time would be 0. Name, path and settings fall back to the present values; with
// only updatedAt 500 and name "B" given, the path stays. Description, counts and session fields
// come over with the initial copy.
SpProject SpProject::copyWith(const SpProjectChanges& changes) const {
  SpProject copy = *this;
  copy.updatedAt = changes.updatedAt;
  copy.name = changes.name.value_or(name);
  copy.path = changes.path.value_or(path);
  copy.settingsJson = changes.settingsJson.value_or(settingsJson);
  return copy;
}

SpImage SpImage::fromMap(const RecordRow& row) {
  const RecordRowReader reader(row, QStringLiteral("SpImage"));
  reader.requiredInt(QStringLiteral("project_id"));
  reader.requiredInt(QStringLiteral("created_at"));
  reader.optionalInt(QStringLiteral("is_deleted"));
  const auto mark = [&reader](const QString& column) { return reader.intOrZero(column) != 0; };
  SpImage image;
  image.id = reader.requiredInt(QStringLiteral("id"));
  image.path = reader.requiredText(QStringLiteral("path"));
  image.width = reader.optionalInt(QStringLiteral("width"));
  image.height = reader.optionalInt(QStringLiteral("height"));
  image.fileSize = reader.optionalInt(QStringLiteral("file_size"));
  image.mClosedEye = mark(QStringLiteral("m_closed_eye"));
  image.mBlur = mark(QStringLiteral("m_blur"));
  image.mOverexposure = mark(QStringLiteral("m_overexposure"));
  image.mUnderexposure = mark(QStringLiteral("m_underexposure"));
  image.mDuplicate = mark(QStringLiteral("m_duplicate"));
  image.aiClosedEye = mark(QStringLiteral("ai_closed_eye"));
  image.aiBlur = mark(QStringLiteral("ai_blur"));
  image.aiOverexposure = mark(QStringLiteral("ai_overexposure"));
  image.aiUnderexposure = mark(QStringLiteral("ai_underexposure"));
  image.aiDuplicate = mark(QStringLiteral("ai_duplicate"));
  image.analysisState = spImageAnalysisStateFromDb(reader.intOrZero(QStringLiteral("analysis_state")));
  // A NULL error becomes an empty string, so the field needs no optional.
  image.analysisError = reader.optionalText(QStringLiteral("analysis_error")).value_or(QString());
  return image;
}

SpImage SpImage::fromMap(const QVariantMap& map) { return fromMap(MapRecordRow(map)); }

// The manual and the AI mark are joined by OR, so clearing one does not clear the issue: mBlur
// false with aiBlur true still reports blur. With no default label, a compiler that checks enum
// switches can point out a kind that has no case here.
bool SpImage::hasIssue(SpPhotoFilterKind kind) const {
  switch (kind) {
    case SpPhotoFilterKind::all: return false;
    case SpPhotoFilterKind::closedEye: return mClosedEye || aiClosedEye;
    case SpPhotoFilterKind::blur: return mBlur || aiBlur;
    case SpPhotoFilterKind::overexposure: return mOverexposure || aiOverexposure;
    case SpPhotoFilterKind::underexposure: return mUnderexposure || aiUnderexposure;
    case SpPhotoFilterKind::duplicate: return mDuplicate || aiDuplicate;
  }
  return false;
}

// `unreadable` counts as finished as well, since such a photo would otherwise keep looking as if
// its analysis were still to come.
bool SpImage::analysisFinished() const {
  return analysisState == SpImageAnalysisState::done || analysisState == SpImageAnalysisState::unreadable;
}

// updateProjectStats counts normal photos with its own SQL over the same ten marks, so a change to
// the rule belongs in both places.
bool SpImage::isNormal() const {
  if (analysisState == SpImageAnalysisState::unreadable) return false;
  // The kinds are listed by hand: one that is missing here would not stop a photo from being
  // normal.
  for (const SpPhotoFilterKind kind : {SpPhotoFilterKind::closedEye, SpPhotoFilterKind::blur,
                                       SpPhotoFilterKind::overexposure, SpPhotoFilterKind::underexposure,
                                       SpPhotoFilterKind::duplicate}) {
    if (hasIssue(kind)) return false;
  }
  return true;
}
