/*
 * Gathers the eye results of one photo's faces into a single record. The per-face lists get one
 * entry for each face in the order given, so their indexes match the input, while closed regions
 * come from closed faces only.
 */
#include "face/eyes/eye_batch_output.h"

#include <utility>

namespace engine {

bridge::OgpEyeBatchOutput build_ogp_eye_batch_output(std::string path, uint32_t width, uint32_t height,
                                                     std::span<const FaceEyeResult> faces,
                                                     std::optional<std::string> error) {
  bridge::OgpEyeBatchOutput output;
  output.image_path = std::move(path);
  output.eye_state = {false, static_cast<int32_t>(faces.size()), {}, width, height};
  for (const FaceEyeResult& face : faces) {
    if (face.closed) {
      output.eye_state.has_closed_eyes = true;
      output.eye_state.closed_regions.insert(output.eye_state.closed_regions.end(), face.closed_regions.begin(),
                                             face.closed_regions.end());
    }
    output.min_open_per_face.push_back(face.min_open_prob);
    output.closed_per_face.push_back(face.closed);
  }
  // An error does not empty the record; the face results stay beside it.
  output.error = std::move(error);
  return output;
}

}  // namespace engine
