// Every bridge record, by domain.
#pragma once

#include "bridge/records/cluster.h"
#include "bridge/records/eye.h"
#include "bridge/records/face.h"
#include "bridge/records/face_avatar.h"
#include "bridge/records/group_photo_edit.h"
#include "bridge/records/group_photo_import.h"
#include "bridge/records/image_tools.h"
#include "bridge/records/inpaint.h"
#include "bridge/records/matting.h"
#include "bridge/records/progress.h"
#include "bridge/records/retouch.h"
#include "bridge/records/smart_pick.h"
#include "bridge/records/system.h"
