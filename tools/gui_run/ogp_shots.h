// The best group photo screens of a running app at its home frame, driven through its widgets: the rail
// opens the tool's pane, a folder of generated group photos dropped on it prefills the create dialog, and
// creating the project opens its page, which imports the photos on the real engine. The page switches the
// defect highlight on when it asks after the import and again on the photo with closed eyes, a face is
// replaced through its flyout, the one-click dialog runs on that photo with its celebration (or its word of
// why it merged nothing), and every photo is exported as JPEG and as layered PSD through the export dialog,
// the files then read by outside readers. The page is closed, back to the pane listing the project, and opened
// again; the run ends quitting the app through the window during an import on it. Each screen is handed to
// `shoot` with its name once it has settled.
#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <chrono>
#include <expected>
#include <functional>
#include <optional>

class QWidget;

// The photos the run generates and imports.
inline constexpr qsizetype kOgpShotPhotos = 5;

using OgpShoot = std::function<void(const QString& name, QWidget& window)>;

// The frames of the face the defect highlight marks and of one it leaves unmarked, in the shots' pixels.
struct OgpHighlightFrames {
  QRect marked;
  QRect unmarked;
};

// How the one-click run ended: why it stopped before merging (no celebration then), or where on its shot the
// celebration whirled the photos' thumbnails (the preview's centre, in the shots' pixels).
struct OgpOneClickOutcome {
  std::optional<QString> stopped;
  std::optional<QPoint> celebrationCentre;
};

struct OgpRunReport {
  OgpHighlightFrames highlight;
  QStringList jpegs;
  QStringList psds;
  QString readers;  // what the outside readers saw, a line per file
  OgpOneClickOutcome oneClick;
};

// `folder`: an empty folder for the generated photos and the exports (the caller removes it).
std::expected<OgpRunReport, QString> captureOgpScreens(QWidget& window, const QString& folder,
                                                       std::chrono::milliseconds safety, const OgpShoot& shoot);
