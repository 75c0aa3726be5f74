// Faces as the engine's face pipeline returns them, turned into the roster's rows: the image result of a
// path, a detected face as a face to insert or as a recycle snapshot, and the boxes as rectangles.
#pragma once

#include <QByteArray>
#include <QRectF>
#include <QString>
#include <bridge/records/cluster.h>
#include <bridge/records/face.h>
#include <bridge/records/image_tools.h>

#include <cstddef>
#include <optional>
#include <vector>

#include "app_export.h"
#include "group_photo_roster/data/gpr_group_face.h"
#include "group_photo_roster/data/gpr_store_repository.h"
#include "group_photo_roster/service/gpr_grid_measures.h"

// The entry whose path, normalised, equals the normalised path; none when there is none.
APP_EXPORT const bridge::ImageFaceResult* gprImageResultFor(const bridge::ClusterResult& result, const QString& path);
// The face's embedding as stored (empty when the engine gave none at its index).
APP_EXPORT QByteArray gprDetectedFaceFeature(const bridge::ImageFaceResult& image, std::size_t index);
APP_EXPORT std::optional<QByteArray> gprDetectedFaceLandmarkBlob(const bridge::FaceDetection& face);
APP_EXPORT GprFaceBox gprDetectedFaceBox(const bridge::FaceDetection& face);
APP_EXPORT QRectF gprDetectedFaceRect(const bridge::FaceDetection& face);
// A face found on a region crop, its box and every landmark point moved onto the group photo.
APP_EXPORT bridge::FaceDetection gprFaceFromCrop(const bridge::FaceDetection& face, const bridge::GprCropRegionJpegResult& crop);
// Seated when a seat is given, unbound.
APP_EXPORT GprGroupFaceInsertRow gprGroupFaceInsertRow(const bridge::ImageFaceResult& image, std::size_t index,
                                                      std::optional<GprSeat> seat);
