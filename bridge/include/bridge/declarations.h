// The declaration of every built bridge function, by area.
#pragma once

#include "bridge/declarations/eyes_smart_pick.h"
#include "bridge/declarations/face_cluster.h"
#include "bridge/declarations/group_photo_compose.h"
#include "bridge/declarations/group_photo_import.h"
#include "bridge/declarations/image_tools.h"
#include "bridge/declarations/portrait_matting.h"
#include "bridge/declarations/retouch.h"
#include "bridge/declarations/single_model_tools.h"
#include "bridge/declarations/system.h"
#include "bridge/declarations/tool_model_release.h"
