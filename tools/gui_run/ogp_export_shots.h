// The export dialog of a best group photo page as a user meets it: opened through the top bar before any
// edit, it proposes a range that has photos and the photos' own folder, and its chooser opens at the folder
// shown; after the exports, the folder chosen for them is proposed again, and the reveal that finds no file
// manager says where the files are.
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
// After an export into `exportFolder` whose first file is `firstFile`: shoots "ogp_export_reveal_failed".
std::expected<void, QString> checkExportFolderKept(QWidget& window, OgpProjectDetailPage& page,
                                                   const QString& exportFolder, const QString& firstFile,
                                                   std::chrono::milliseconds safety, const OgpShoot& shoot);
