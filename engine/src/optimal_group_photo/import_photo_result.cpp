/*
 * Builds result rows that hold little more than the photo's path and an error text; the cancelled
 * row is a failed row with a fixed text.
 */
#include "optimal_group_photo/import_photo_result.h"

#include "optimal_group_photo/import_face_pipeline.h"

namespace engine {

bridge::OgpEyeBatchOutput eye_output_for_path(std::string display_path) {
  bridge::OgpEyeBatchOutput output;
  output.image_path = std::move(display_path);
  return output;
}

ImportPhotoResult failed_photo_result(const std::string& display_path, std::string error) {
  bridge::ImageFaceResult result;
  result.image_path = display_path;
  result.error = std::move(error);
  // Both rows carry the same path.
  return {std::move(result), eye_output_for_path(display_path)};
}

ImportPhotoResult cancelled_photo_result(const std::string& display_path) {
  return failed_photo_result(display_path, std::string(kImportCancelledText));
}

}  // namespace engine
