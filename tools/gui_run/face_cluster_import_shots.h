// The face-clustering screens of bad input, from the home frame with the face-clustering pane shown: an empty
// project is opened, an empty folder and then a folder holding two photos, a note named .jpg and a JPEG cut
// short are dropped on it, and each import is handed to `shoot` with the bar that tells the user about it.
// Then the clustering progress dialog as a run leaves it once its result is stored. The page is closed again
// at the end.
#pragma once

#include <QString>

#include <chrono>
#include <expected>

#include "face_cluster_shots.h"

// `folder`: where the dropped folders are written (an empty folder the caller removes).
std::expected<void, QString> captureFaceClusterImportScreens(QWidget& window, const QString& folder,
                                                             std::chrono::milliseconds safety,
                                                             const FaceClusterShoot& shoot);
