/*
 * Holds the two process-wide result slots, each built on the first call and shared by later ones,
 * so the storing and the taking side meet at the same object.
 */
#include "eye_detection/eye_result_slots.h"

#include "runtime/no_destructor.h"

namespace engine {

KeptResultSlot<bridge::EyeStateWithFaceMinOpenResult>& last_eye_state_result() {
  static NoDestructor<KeptResultSlot<bridge::EyeStateWithFaceMinOpenResult>> slot("eye result lock", kNoEyeStateResult);
  return slot.get();
}

KeptResultSlot<std::vector<bridge::OgpEyeBatchOutput>>& last_ogp_eye_batch() {
  static NoDestructor<KeptResultSlot<std::vector<bridge::OgpEyeBatchOutput>>> slot("eye batch lock", kNoOgpEyeBatchResult);
  return slot.get();
}

}  // namespace engine
