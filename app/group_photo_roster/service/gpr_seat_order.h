// Seat order and seat labels of stored faces: the slot of a face counts from 1 at the left of its row by
// box centre x (equal centres by id), and a seat reads as 第N排、第M个.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "app_export.h"
#include "group_photo_roster/data/gpr_blobs.h"
#include "group_photo_roster/data/gpr_group_face.h"

// None when no face has the id or the face has no row.
APP_EXPORT std::optional<int> gprSlotOrdinalLeftToRight(const std::vector<GprGroupFace>& faces, std::int64_t faceId);
// The faces with a row, front row first, each row left to right.
APP_EXPORT std::vector<GprGroupFace> gprSortedPlacedFacesByRowSlot(const std::vector<GprGroupFace>& faces);
APP_EXPORT std::optional<QString> gprFormatGridRowSlotLabel(const std::vector<GprGroupFace>& faces, std::int64_t faceId);
// "第" + the Chinese numeral + suffix; numbers from 100 in decimal digits; the empty text below 1.
APP_EXPORT QString gprChineseOrdinal(int n, const QString& suffix);
// One decoded landmark blob per face; none for a face without a full blob.
APP_EXPORT std::vector<std::optional<GprFaceLandmark>> gprLandmarksFromGroupFaces(const std::vector<GprGroupFace>& faces);
