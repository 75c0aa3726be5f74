// The batch's single-thread detector sessions as one photo of an import uses them. A photo's runs go to the
// sessions in a fixed order, the first ones getting the most (the whole-photo pass, the first windows and
// the second looks), so the photos in work at once each start at a session of their own: their turn, the
// photo's place in the batch. Every session holds the same model, so the faces found do not depend on it.
#pragma once

#include <cstddef>
#include <memory>

#include "face/detection/detector_session_pool.h"

namespace engine {

// `sessions` starting at `turn` (taken round the pool) and going on in their order.
DetectorSessionPool sessions_in_turn(const DetectorSessionPool& sessions, size_t turn);

// The batch's sessions, opened when first asked for, in the photo's turn; none without them.
DetectorSessionPool photo_detector_sessions(const std::shared_ptr<LazyDetectorSessionPool>& batch_sessions,
                                            size_t turn);

}  // namespace engine
