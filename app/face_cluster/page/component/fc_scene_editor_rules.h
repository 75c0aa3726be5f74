// The rules of the scene editor that need no widget: which groups a click selects, which group is active,
// which group a merge keeps, the texts of its messages and the size of its copy list.
#pragma once

#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>
#include <vector>

#include "app_export.h"
#include "face_cluster/data/fc_scene_cluster.h"

// The drag data of photos dragged out of the scene editor's grid: their ids.
inline constexpr char kFcSceneImageIdsMime[] = "application/x-vexilo-fc-scene-image-ids";

// The selected groups in the order they were chosen, and the anchor of Shift ranges (a list position).
struct FcSceneSelection {
  std::vector<std::int64_t> order;
  std::optional<int> anchor;

  bool contains(std::int64_t id) const;
  // Only the group at `position` of `rows`.
  void selectOnly(const std::vector<FcSceneClusterRow>& rows, int position);
  void clear();
  bool operator==(const FcSceneSelection&) const = default;
};

// A click on the group at `position`: Shift with an anchor takes the range between them in list order
// (the anchor stays), Control or Command toggles it, a plain click selects it alone; an emptied selection
// falls back to the first group.
APP_EXPORT void fcClickScene(FcSceneSelection& selection, const std::vector<FcSceneClusterRow>& rows, int position,
                             bool modifier, bool range);
// The group whose photos show: the last one chosen, or the first group while nothing is chosen.
APP_EXPORT std::optional<std::int64_t> fcActiveSceneId(const FcSceneSelection& selection,
                                                       const std::vector<FcSceneClusterRow>& rows);
// The position of a group in the list, or none.
APP_EXPORT std::optional<int> fcScenePosition(const std::vector<FcSceneClusterRow>& rows, std::int64_t id);
// Of the selected groups, the one with the most photos (the first in list order among equals).
APP_EXPORT std::optional<std::int64_t> fcMergeTarget(const FcSceneSelection& selection,
                                                     const std::vector<FcSceneClusterRow>& rows);
// The name a group shows: its name, or "场景 #" and its id when the name is empty.
APP_EXPORT QString fcSceneDisplayName(std::int64_t id, const QString& name);
// The name of a group in `rows`, or "场景 #" and its id when no row holds it.
APP_EXPORT QString fcSceneNameIn(const std::vector<FcSceneClusterRow>& rows, std::int64_t id);
// The copy dialog's list: 50 per group plus 64, between 200 and 380.
APP_EXPORT int fcCopySceneListHeight(int candidates);
// The event value of a rename: {"sceneClusterId", "newName"}.
APP_EXPORT QVariant fcSceneRenamedValue(std::int64_t id, const QString& name);
// The photo ids a drag carries, from its data; empty for anything else.
APP_EXPORT std::vector<std::int64_t> fcDecodeSceneImageIds(const QByteArray& data);
APP_EXPORT QByteArray fcEncodeSceneImageIds(const std::vector<std::int64_t>& ids);
