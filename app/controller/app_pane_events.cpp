/*
 * Maps a pane index to its telemetry name through a fixed table.
 */
#include "controller/app_pane_events.h"

#include <array>

namespace {
// The position is the pane index, so reordering panes means reordering this table: index 7 gives
// "inpaint".
constexpr std::array<const char*, kHomePaneCount> kPaneEventNames{
    "pick_photo", "face_cluster", "group_photo_roster", "optimal_group_photo", "portrait_retouch",
    "smart_pick", nullptr,        "inpaint",            "portrait_matting",
};
}  // namespace

std::optional<QString> paneEventName(int paneIndex) {
  // Checked before the cast, which would turn -1 into a huge index.
  if (paneIndex < 0 || paneIndex >= kHomePaneCount) return std::nullopt;
  const char* name = kPaneEventNames[static_cast<size_t>(paneIndex)];
  if (!name) return std::nullopt;
  return QString::fromLatin1(name);
}
