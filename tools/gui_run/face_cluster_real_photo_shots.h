// Face clustering of real photos, driven as a user drives it, on the public models the model host serves: a
// new project, a folder of real photos (Debian's sample portraits and a landscape, each as it is, mirrored, at
// half its size and darkened) dropped on it, "开始分片" and "立即分片" clicked at the dialog's default
// choices, and the clustered view shot once it shows its persons.
#pragma once

#include <QDir>
#include <QImage>
#include <QString>

#include <chrono>
#include <cstdint>
#include <expected>
#include <vector>

#include "face_cluster_shots.h"

class ClusteredView;

// Waits for the shown, enabled button with this text and clicks it as a user does.
std::expected<void, QString> clickShownButton(QWidget& window, const QString& text, std::chrono::milliseconds safety);

// The names of a photo's four copies in the dropped folders: as it is, mirrored, at half size, darkened.
QStringList photoCopyNames(const QString& base);
// Writes `photo`'s four copies into `folder` under photoCopyNames(base).
std::expected<void, QString> writePhotoCopies(const QDir& folder, const QString& base, const QImage& photo);

// A new project named `projectName` opened from the face-clustering pane, the folder `photos` (of `count`
// photos) dropped on it, "开始分片" and "立即分片" clicked at the dialog's default choices; the clustered view once
// it shows its persons. The screens go to `shoot` as shotPrefix + "_imported" and "_clustered".
std::expected<ClusteredView*, QString> clusterPhotoFolder(QWidget& window, const QString& projectName,
                                                          const QString& photos, qsizetype count,
                                                          std::chrono::milliseconds safety, const QString& shotPrefix,
                                                          const FaceClusterShoot& shoot);
// Fails unless the view shows one person for each entry of `personPhotos`, with that many photos (any order).
std::expected<void, QString> expectPersonPhotoCounts(const ClusteredView& view, std::vector<std::int64_t> personPhotos);

// The portraits and the landscape the folder is made of, by the photos' paths on this machine.
QStringList realPhotoSources(const QString& sourceDir);

// `folder`: where the dropped folder is written (an empty folder the caller removes). Fails unless the
// clustered view shows one person for each entry of `personPhotos`, with that many photos (in any order).
std::expected<void, QString> captureRealPhotoClustering(QWidget& window, const QString& folder,
                                                        const QStringList& sources,
                                                        std::vector<std::int64_t> personPhotos,
                                                        std::chrono::milliseconds safety, const FaceClusterShoot& shoot);
