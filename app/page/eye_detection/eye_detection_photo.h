// The closed-eye check's photos: each photo's state through a check, the verdict that counts (the user's
// correction before the engine's), the counts over the list, which photos a filter shows, and the strictness
// with the threshold it hands to the engine.
#pragma once

#include <QList>
#include <QStringList>
#include <QString>
#include <bridge/records/eye.h>

#include <optional>
#include <vector>

#include "app_export.h"

enum class EyeStatus { Pending, Detecting, Done };
enum class EyePhotoFilter { All, Open, Closed };
enum class EyeClosedStrictness { Loose, Medium, Strict };

// The page's run state: nothing run yet (or the last run was cancelled or failed), running, finished.
enum class EyeDetectionPhase { Idle = 0, Running = 1, Finished = 2 };

// 0.7, 0.8, 0.9.
APP_EXPORT double eyeClosedThreshold(EyeClosedStrictness strictness);
// "宽松", "适中", "严格".
APP_EXPORT QString eyeClosedLabel(EyeClosedStrictness strictness);

struct EyePhotoState {
  QString file;
  int id = 0;  // unique within the page's list, so a late answer finds its photo after removals
  EyeStatus status = EyeStatus::Pending;
  std::optional<bool> detectedClosed;  // the engine's verdict
  std::optional<bool> manualClosed;    // the user's correction
  std::vector<bridge::ClosedEyeRegion> closedRegions;
  int imageWidth = 0;
  int imageHeight = 0;
  // Why the photo could not be read (at import or by the check); empty while nothing says it cannot. Such a
  // photo is neither closed nor normal and is never exported.
  QString unreadable;

  // The correction when set, else the engine's verdict, else open.
  bool effectiveClosed() const { return manualClosed.value_or(detectedClosed.value_or(false)); }
  bool checkedClosed() const { return status == EyeStatus::Done && unreadable.isEmpty() && effectiveClosed(); }
  // Checked, read and open: counted normal and exported.
  bool checkedOpen() const { return status == EyeStatus::Done && unreadable.isEmpty() && !effectiveClosed(); }
  // Checked, closed and with regions on a known photo size: the marks can be drawn.
  bool showsRegions() const {
    return checkedClosed() && !closedRegions.empty() && imageWidth > 0 && imageHeight > 0;
  }
};

using EyePhotoList = std::vector<EyePhotoState>;

struct EyePhotoCounts {
  int total = 0;
  int detected = 0;  // checked
  int closed = 0;    // checked and closed
  int normal = 0;    // checked and open
  int unreadable = 0;
  bool operator==(const EyePhotoCounts&) const = default;
};

APP_EXPORT EyePhotoCounts countEyePhotos(const EyePhotoList& photos);

// The indices a filter shows in list order; outside the idle phase "睁眼" and "闭眼" show only checked photos of
// that verdict (an unreadable photo has none), otherwise every photo shows.
APP_EXPORT QList<int> visibleEyePhotos(const EyePhotoList& photos, EyeDetectionPhase phase, EyePhotoFilter filter);

// The viewer's correction: choosing the engine's own verdict clears the correction, anything else sets it.
APP_EXPORT void applyEyeVerdictFromViewer(EyePhotoState& photo, bool closed);

// The photos the export writes: checked, read and open, in list order.
APP_EXPORT QStringList exportableEyePhotos(const EyePhotoList& photos);

// A fresh photo list entry for each path, pending, numbered on from `nextId`.
APP_EXPORT EyePhotoList newEyePhotos(const QStringList& paths, int& nextId);
// The photo with the id; none once it was removed.
APP_EXPORT EyePhotoState* findEyePhoto(EyePhotoList& photos, int id);
