/*
 * Fills the routes' function slots with lambdas: token checks go to the service, with pick and
 * delivery links validated as separate kinds, and image work goes to the engine.
 */
#include "pick_photo/service/pp_app_route_seams.h"

#include "bridge_client/engine_image_tools_api.h"
#include "pick_photo/service/pick_server_service.h"

PpPickThumbSeams ppAppThumbSeams(PickServerService& service) {
  PpPickThumbSeams seams;
  seams.validateToken = [&service](std::int64_t projectId, QString token) {
    return service.validateProjectToken(projectId, std::move(token));
  };
  seams.makeThumbnail = [](QString path, std::uint32_t maxEdge, std::optional<QString> watermarkJson) {
    // Takes no quality argument, unlike the delivery resize below, where the route passes one in.
    return EngineImageTools::resizePickThumbWithWatermarkJson(path, maxEdge, watermarkJson);
  };
  return seams;
}

PpDeliverySeams ppAppDeliverySeams(PickServerService& service) {
  PpDeliverySeams seams;
  seams.validateToken = [&service](std::int64_t projectId, QString token) {
    return service.validateDeliveryToken(projectId, std::move(token));
  };
  seams.resizeImage = [](QString path, std::uint32_t longSide, std::uint8_t quality) {
    return EngineImageTools::resizeImageForGuests(path, longSide, quality);
  };
  return seams;
}
