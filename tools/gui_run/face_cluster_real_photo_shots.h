// Face clustering of real photos, driven as a user drives it, on the public models the model host serves: a
// new project, a folder of real photos (Debian's sample portraits and a landscape, each as it is, mirrored, at
// half its size and darkened) dropped on it, "开始分片" and "立即分片" clicked at the dialog's default
// choices, and the clustered view shot once it shows its persons.
#pragma once

#include <QString>

#include <chrono>
#include <cstdint>
#include <expected>
#include <vector>

#include "face_cluster_shots.h"

// The portraits and the landscape the folder is made of, by the photos' paths on this machine.
QStringList realPhotoSources(const QString& sourceDir);

// `folder`: where the dropped folder is written (an empty folder the caller removes). Fails unless the
// clustered view shows one person for each entry of `personPhotos`, with that many photos (in any order).
std::expected<void, QString> captureRealPhotoClustering(QWidget& window, const QString& folder,
                                                        const QStringList& sources,
                                                        std::vector<std::int64_t> personPhotos,
                                                        std::chrono::milliseconds safety, const FaceClusterShoot& shoot);
