// Face clustering of real group photos exported as a user exports it: group shots composed of Debian's sample
// portraits (four people, two or three to a shot), each as it is, mirrored, at half size and darkened,
// dropped on a new project and clustered through the window, then "导出分片结果" with a folder typed into the
// system's chooser and "确定". The export is read back from disk: one folder per person holding exactly the
// photos that person is on, nobody missing and no folder shared by two people.
#pragma once

#include <QString>

#include <chrono>
#include <expected>

#include "face_cluster_shots.h"

// `folder`: where the photos and the export are written (an empty folder the caller removes); `sourceDir`:
// the source tree, whose set-up holds the portraits.
std::expected<void, QString> captureRealGroupPhotoExport(QWidget& window, const QString& folder, const QString& sourceDir,
                                                         std::chrono::milliseconds safety, const FaceClusterShoot& shoot);
