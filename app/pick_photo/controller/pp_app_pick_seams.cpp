/*
 * Asks the engine library for a photo's pixel size and turns any standard exception, thrown at the
 * call or during the wait, into an empty answer.
 */
#include "pick_photo/controller/pp_app_pick_seams.h"

#include <exception>

#include "bridge_client/engine_image_tools_api.h"

QCoro::Task<std::optional<QSize>> PpEnginePhotoSizes::pixelSize(QString path) {
  EngineApiClient& engine = _engine;
  try {
    auto reading = EngineImageToolsApi(engine).getImageDimensions(path);
    const bridge::ImageDimensions size = co_await reading;
    co_return QSize(static_cast<int>(size.width), static_cast<int>(size.height));
  } catch (const std::exception&) {
    co_return std::nullopt;  // not ready or unreadable: the caller takes its default size
  }
}
