/*
 * Measures a project's photos that have no stored size and saves width and height one by one, so
 * sizes already written survive a later failure.
 */
#include "controller/face_cluster/fc_image_size_fill.h"

#include <exception>

#include "data/face_cluster/image_repository.h"

QCoro::Task<bool> fillMissingImageSizes(ImageRepository& images, std::int64_t projectId,
                                        FcImageDimensionsRead readDimensions, FcFileExists fileExists) {
  const std::vector<ImageModel> missing = co_await images.getImagesWithoutDimensions(projectId);
  if (missing.empty()) co_return false;
  for (const ImageModel& image : missing) {
    if (!fileExists(image.path)) continue;
    try {
      auto measuring = readDimensions(image.path);
      const bridge::ImageDimensions size = co_await measuring;
      co_await images.updateImageDimensions(image.id, size.width, size.height);
    } catch (const std::exception&) {
      continue;  // one unmeasurable photo (or an engine not ready) only leaves that photo without size
    }
  }
  // True means photos without a size were found, not that one was measured: three listed photos
  // whose files are gone still give true.
  co_return true;
}
