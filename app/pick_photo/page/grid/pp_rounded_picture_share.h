// Finished cell pictures that look the same for every cell of one size, shared by the cells of one grid: a cell
// that shows nothing yet but its tile (its thumbnail not decoded, its watermark not drawn) draws the one picture
// of its size instead of painting a picture of its own. A picture is held while a cell holds it. The cells also
// take the coverage of their rounded corners from here, filled once for the grid.
#pragma once

#include <QSize>

#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "app_export.h"
#include "pick_photo/page/grid/pp_rounded_picture.h"

class APP_EXPORT PpRoundedPictureShare {
 public:
  // The picture of `size` at `devicePixelRatio`, painted by `paint` when no cell holds one.
  std::shared_ptr<const PpRoundedPicture> pictureFor(QSize size, double devicePixelRatio,
                                                     const std::function<PpRoundedPicture()>& paint);
  // The pictures some cell still holds.
  int heldCount() const;
  PpCornerMasks& cornerMasks() { return _cornerMasks; }

 private:
  PpCornerMasks _cornerMasks;
  std::map<std::pair<std::pair<int, int>, double>, std::weak_ptr<const PpRoundedPicture>> _pictures;
};
