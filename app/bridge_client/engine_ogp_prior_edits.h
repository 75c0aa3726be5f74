// Re-applying earlier AI repaint patches to a packed image needs no engine call when none of their files is
// left and the image already has the asked size.
#pragma once

#include <QByteArray>
#include <bridge/records/group_photo_edit.h>

#include <cstdint>
#include <vector>

#include "app_export.h"

// True when no edit's patch file exists, both sides are above 0 and the buffer's 8-byte header (little-endian
// width, height) states width × height.
APP_EXPORT bool ogpPriorEditsLeavePackedUnchanged(const QByteArray& packedRgba,
                                                  const std::vector<bridge::OgpAiInpaintPriorEdit>& priorEdits,
                                                  uint32_t width, uint32_t height);
