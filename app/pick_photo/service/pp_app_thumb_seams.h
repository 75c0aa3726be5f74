// The thumbnail route's seams in the running app: the pick token check of the service and the engine's
// pick thumbnail with its fixed JPEG quality.
#pragma once

#include "app_export.h"
#include "pick_photo/service/pp_pick_thumb_route.h"

class PickServerService;

// `service` must outlive the seams.
APP_EXPORT PpPickThumbSeams ppAppThumbSeams(PickServerService& service);
