// The face avatar batch: the avatars of many faces, each photo decoded once for all its faces, photos in
// parallel, each decode within the decode budget.
#pragma once

#include <expected>
#include <functional>
#include <vector>

#include "bridge/records/progress.h"
#include "face_cluster/face_avatar_batch_slot.h"
#include "face_cluster/face_avatar_crop.h"
#include "image/decode_budget.h"
#include "runtime/engine_error.h"
#include "runtime/progress_sink.h"

namespace engine {

using FaceAvatarBatchProgressFn = std::function<void(const bridge::FaceAvatarBatchProgress&)>;

// One avatar (crop_face_avatar) per request, in request order; a face that cannot be cut leaves its entry
// empty (logged). Requests are grouped by path; each photo's size is read, its decode booked by
// plan_avatar_batch_decode, decoded by decode_batch_avatar_photo, its faces cut one after another, then
// the photo is dropped, free heap returned to the system and the booking given back. Photos run in
// parallel; `progress` gets one item per face, done counting up to the number of requests. A photo whose
// size cannot be read or that cannot be decoded fails the whole batch with that error.
std::expected<FaceAvatarBatchResult, EngineError> cut_face_avatar_batch(const std::vector<FaceAvatarRequest>& requests,
                                                                        bool upper_body, DecodeBudget& budget,
                                                                        const FaceAvatarBatchProgressFn& progress);

// cut_face_avatar_batch, then the result stored in the slot (an empty request list stores an empty result
// at once). A failed batch leaves the slot as it was.
std::expected<void, EngineError> run_face_avatar_batch(const std::vector<FaceAvatarRequest>& requests, bool upper_body,
                                                       DecodeBudget& budget, const FaceAvatarBatchProgressFn& progress,
                                                       FaceAvatarBatchSlot& slot);

// Bridge function extractFaceAvatarsBatch: run_face_avatar_batch with the engine's budget and slot. The
// second argument is not read.
std::expected<void, EngineError> extract_face_avatars_batch(const std::vector<FaceAvatarRequest>& requests, bool unused,
                                                            bool upper_body,
                                                            ProgressSinkOf<bridge::FaceAvatarBatchProgress> progress);

}  // namespace engine
