// Builds the inference cache of one photo: every model result the retouch stages read, each step only
// when the needs ask for it. The builder never fails as a whole: a step without its model, with bad data
// or with a failed run logs a warning, leaves its slot empty and lets the next step run.
#pragma once

#include <memory>
#include <vector>

#include "image/rgb8_image.h"
#include "models/onnx_runtime/session_slot.h"
#include "models/registry/model_records.h"
#include "portrait_retouching/orchestration/retouch_inference_cache.h"

namespace engine {

struct InferenceNeeds {
  bool face_preprocess = false;  // read by the caller: face detection and the per-face caches
  bool landmarks_106 = false;
  bool face_parsing = false;
  bool hair_parsing = false;
  bool skin_segmentation = false;
  bool rtmpose = false;
  bool fbbr_precompute = false;  // only together with rtmpose
  bool body_flaw_precompute = false;  // only when the skin map exists

  static InferenceNeeds all();
};

// The models of one retouch call that the builder takes from its caller; it looks up the others itself.
struct RetouchModelSet {
  SessionSlot skin_seg;
  SessionSlot face_parsing;
  std::shared_ptr<RtmposeModel> rtmpose;
};

// The models of the set that are loaded now.
RetouchModelSet loaded_retouch_models();

// The whole-photo results and the faces with landmarks and parsing added; no face caches.
RetouchInferenceCache build_inference_cache(const RetouchModelSet& models, const Rgb8Image& rgb8,
                                            std::vector<RetouchFace> faces, const InferenceNeeds& needs);

// The preview's cache: the build above, then one face cache slot per face.
RetouchInferenceCache build_session_inference_cache(const RetouchModelSet& models, const Rgb8Image& rgb8,
                                                    std::vector<RetouchFace> faces);

// Some face's longer box side is strictly above 0.4 × the photo's longer side.
bool has_large_face(const std::vector<RetouchFace>& faces, uint32_t width, uint32_t height);

}  // namespace engine
