// A stored face as the engine's avatar requests take it: the box and the five landmark points, each
// coordinate absent where the face has none.
#pragma once

#include <bridge/records/face.h>
#include <bridge/records/face_avatar.h>

#include <cstdint>

#include "app_export.h"
#include "bridge_client/engine_face_cluster_api.h"
#include "data/face/face_model.h"

APP_EXPORT bridge::FaceBox fcAvatarBox(const FaceModel& face);
APP_EXPORT FaceAvatarLandmarks fcAvatarLandmarks(const FaceModel& face);
// The face on its photo (which it must carry), cut at `outputSize` pixels.
APP_EXPORT bridge::FaceAvatarBatchItem fcAvatarBatchItem(const FaceModel& face, std::uint32_t outputSize);
