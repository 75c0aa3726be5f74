// The HTTP routes' seams in the running app: the token checks of the service and the engine's image
// tools (the pick thumbnail with its fixed JPEG quality, and resized copies for delivery previews); both
// are for guests, so neither carries the photo's place, serial numbers or owner.
#pragma once

#include "app_export.h"
#include "pick_photo/service/pp_delivery_route.h"
#include "pick_photo/service/pp_pick_thumb_route.h"

class PickServerService;

// `service` must outlive the seams.
APP_EXPORT PpPickThumbSeams ppAppThumbSeams(PickServerService& service);
APP_EXPORT PpDeliverySeams ppAppDeliverySeams(PickServerService& service);
