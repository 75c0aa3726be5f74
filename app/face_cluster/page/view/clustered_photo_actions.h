// The context menu of a clustered photo and what its items start: the cover, the moves to another person,
// the copy dialog and the delete confirmation. They act on the controller's photo selection.
#pragma once

#include <QWidget>

#include <memory>
#include <vector>

#include "app_export.h"
#include "page/component/common/menu_entry.h"
#include "face_cluster/page/component/fc_clustered_view_scope.h"

// "设为封面", "移动到", "复制到…", "删除"; only the second and last among unclassified photos.
APP_EXPORT std::vector<MenuEntry> fcClusteredPhotoMenu(std::shared_ptr<const FcClusteredViewScope> scope, QWidget* context);
// The persons the selected photos can move to, in list order: every person among unclassified photos,
// else every person but the shown one.
APP_EXPORT std::vector<MenuEntry> fcMoveToEntries(std::shared_ptr<const FcClusteredViewScope> scope);
APP_EXPORT void fcConfirmDeletePhotos(std::shared_ptr<const FcClusteredViewScope> scope, QWidget* context);
// The copy dialog over the persons other than the shown one; "没有其他人物可复制" when there is none.
APP_EXPORT void fcCopyPhotosToPersons(std::shared_ptr<const FcClusteredViewScope> scope, QWidget* context);
