// The file the pick screens show for a photo: its retouched copy when it has one, else its own file.
#pragma once

#include "pick_photo/data/local_photo.h"

inline QString ppShownFile(const LocalPhoto& photo) { return photo.retouchedPath.value_or(photo.path); }
