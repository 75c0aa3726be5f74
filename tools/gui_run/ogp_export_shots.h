// The export dialog of a best group photo page as a user meets it: opened through the top bar before any
// edit, it proposes a range that has photos and the photos' own folder, and its chooser opens at the folder
// shown; each export shows its folder in the desktop's file manager, and the folder chosen for the exports is
// proposed again.
#pragma once

#include <QString>

#include <chrono>
#include <expected>

#include "ogp_shots.h"

class OgpProjectDetailPage;

// Before any edit: shoots "ogp_export_unedited" and "ogp_export_chooser".
std::expected<void, QString> checkExportDialogBeforeEdits(QWidget& window, OgpProjectDetailPage& page,
                                                          const QString& photoFolder, std::chrono::milliseconds safety,
                                                          const OgpShoot& shoot);
// After `exportsMade` exports into `exportFolder`, each revealing its first file and the last one's being
// `firstFile`: shoots "ogp_export_revealed".
std::expected<void, QString> checkExportFolderKept(QWidget& window, OgpProjectDetailPage& page,
                                                   const QString& exportFolder, const QString& firstFile,
                                                   qsizetype exportsMade, std::chrono::milliseconds safety,
                                                   const OgpShoot& shoot);
