/*
 * Builds one strip tile per photo, in the controller's order, so a tile's position equals the
 * photo's index in the controller's list.
 */
#include "optimal_group_photo/page/detail/ogp_detail_strip_tiles.h"

#include "optimal_group_photo/controller/ogp_project_detail_controller.h"
#include "optimal_group_photo/data/ogp_preview_paths.h"

std::vector<OgpStripTile> ogpDetailStripTiles(const OgpProjectDetailController& controller) {
  const OgpProject& project = controller.project();
  std::vector<OgpStripTile> tiles;
  tiles.reserve(controller.images().size());
  int row = 0;
  for (const OgpImageModel& photo : controller.images()) {
    OgpStripTile tile;
    tile.photo = photo;
    tile.thumbFile = ogpPreviewDisplayPath(project.path, photo.id, photo.path);
    tile.edited = controller.imageIsEdited(photo.id);
    tile.isPrimary = project.primaryImageId == photo.id;
    tile.isLeastDefect = controller.leastDefectImageId() == photo.id;
    // The current photo is tested first, so if it is also among the extra selected ones it keeps
    // the current border. Other photos keep the tile's default border.
    if (row == controller.selectedIndex()) {
      tile.border = QColor::fromRgba(kOgpCurrentTileBorder);
    } else if (controller.extraSelectedIndices().contains(row)) {
      tile.border = QColor(Qt::white);
    }
    tiles.push_back(std::move(tile));
    ++row;
  }
  return tiles;
}
