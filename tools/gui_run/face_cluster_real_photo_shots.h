// Face clustering of real photos, driven as a user drives it, on the public models the model host serves: a
// new project, a folder of real photos (Debian's sample portraits, each also mirrored, and a landscape)
// dropped on it, "开始分片" and "立即分片" clicked, and the clustered view shot once it shows its persons.
#pragma once

#include <QString>

#include <chrono>
#include <expected>

#include "face_cluster_shots.h"

// The portraits and the landscape the folder is made of, by the photos' paths on this machine.
QStringList realPhotoSources(const QString& sourceDir);

// `folder`: where the dropped folder is written (an empty folder the caller removes). Fails unless the
// clustered view shows `persons` persons.
std::expected<void, QString> captureRealPhotoClustering(QWidget& window, const QString& folder,
                                                        const QStringList& sources, int persons,
                                                        std::chrono::milliseconds safety, const FaceClusterShoot& shoot);
