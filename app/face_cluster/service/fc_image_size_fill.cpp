#include "face_cluster/service/fc_image_size_fill.h"

#include <exception>

#include "bridge_client/engine_exceptions.h"
#include "face_cluster/data/image_repository.h"

QCoro::Task<FcSizeFillOutcome> fillMissingImageSizes(ImageRepository& images, std::int64_t projectId,
                                                     FcImageDimensionsRead readDimensions, FcFileExists fileExists) {
  FcSizeFillOutcome outcome;
  const std::vector<ImageModel> missing = co_await images.getImagesWithoutDimensions(projectId);
  outcome.hadMissingSizes = !missing.empty();
  for (const ImageModel& image : missing) {
    if (!fileExists(image.path)) continue;
    try {
      auto measuring = readDimensions(image.path);
      const bridge::ImageDimensions size = co_await measuring;
      co_await images.updateImageDimensions(image.id, size.width, size.height);
    } catch (const EngineCallException&) {
      outcome.unreadablePaths << image.path;  // the engine's answer: not a photo it can read
    } catch (const std::exception&) {
      continue;  // an engine not ready only leaves that photo without size, to be measured another time
    }
  }
  co_return outcome;
}
