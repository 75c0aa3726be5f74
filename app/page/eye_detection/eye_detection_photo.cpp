/*
 * Turns the strictness into an engine threshold and a label, and derives counts, filter rows and
 * export files from the photo list. All list functions work on the vector the caller passes and
 * keep no state of their own. Counting, filtering and exporting share the photo's own
 * checkedOpen() and checkedClosed(), so the three agree on what is normal or closed.
 */
#include "page/eye_detection/eye_detection_photo.h"

#include <QStringList>

double eyeClosedThreshold(EyeClosedStrictness strictness) {
  switch (strictness) {
    case EyeClosedStrictness::Loose:
      return 0.7;
    case EyeClosedStrictness::Medium:
      return 0.8;
    case EyeClosedStrictness::Strict:
      return 0.9;
  }
  // Reached only by a value outside the enumerators; it then counts as Medium.
  return 0.8;
}

QString eyeClosedLabel(EyeClosedStrictness strictness) {
  switch (strictness) {
    case EyeClosedStrictness::Loose:
      return QStringLiteral("宽松");
    case EyeClosedStrictness::Medium:
      return QStringLiteral("适中");
    case EyeClosedStrictness::Strict:
      return QStringLiteral("严格");
  }
  return {};
}

// An unreadable photo that is Done counts as detected but as neither closed nor normal. Ten
// checked photos with 3 closed and 1 unreadable give detected 10, closed 3, normal 6, unreadable
// 1.
EyePhotoCounts countEyePhotos(const EyePhotoList& photos) {
  EyePhotoCounts counts{.total = int(photos.size()), .detected = 0, .closed = 0, .normal = 0, .unreadable = 0};
  for (const EyePhotoState& photo : photos) {
    // Counted before the status test, because a photo can already be unreadable while still
    // pending.
    if (!photo.unreadable.isEmpty()) ++counts.unreadable;
    if (photo.status != EyeStatus::Done) continue;
    ++counts.detected;
    if (photo.checkedClosed()) ++counts.closed;
    if (photo.checkedOpen()) ++counts.normal;
  }
  return counts;
}

QStringList exportableEyePhotos(const EyePhotoList& photos) {
  QStringList files;
  for (const EyePhotoState& photo : photos)
    if (photo.checkedOpen()) files.append(photo.file);
  return files;
}

// Returns positions in `photos`, so the result is stale once the list loses or reorders entries.
QList<int> visibleEyePhotos(const EyePhotoList& photos, EyeDetectionPhase phase, EyePhotoFilter filter) {
  QList<int> shown;
  const bool filtering = phase != EyeDetectionPhase::Idle && filter != EyePhotoFilter::All;
  for (int index = 0; index < int(photos.size()); ++index) {
    const EyePhotoState& photo = photos[std::size_t(index)];
    if (filtering && !(filter == EyePhotoFilter::Closed ? photo.checkedClosed() : photo.checkedOpen())) continue;
    shown.append(index);
  }
  return shown;
}

// With an engine verdict of closed, choosing open stores false and choosing closed again empties
// the correction. Without an engine verdict the choice is stored either way.
void applyEyeVerdictFromViewer(EyePhotoState& photo, bool closed) {
  if (photo.detectedClosed && *photo.detectedClosed == closed)
    photo.manualClosed.reset();
  else
    photo.manualClosed = closed;
}

// `nextId` is advanced for the caller: starting at 5, three paths get 5, 6 and 7 and leave 8. A
// path listed twice gets two entries with different ids.
EyePhotoList newEyePhotos(const QStringList& paths, int& nextId) {
  EyePhotoList photos;
  photos.reserve(std::size_t(paths.size()));
  for (const QString& path : paths) photos.push_back(EyePhotoState{.file = path,
                                   .id = nextId++,
                                   .status = EyeStatus::Pending,
                                   .detectedClosed = std::nullopt,
                                   .manualClosed = std::nullopt,
                                   .closedRegions = {},
                                   .imageWidth = 0,
                                   .imageHeight = 0,
                                   .unreadable = {}});
  return photos;
}

// The pointer leads into the vector, so appending or removing photos can invalidate it; look the
// id up again after each wait.
EyePhotoState* findEyePhoto(EyePhotoList& photos, int id) {
  for (EyePhotoState& photo : photos)
    if (photo.id == id) return &photo;
  return nullptr;
}
