/*
 * Maps a size and pixel ratio to a weak pointer, so the callers own the pictures and the map alone
 * keeps none alive.
 */
#include "pick_photo/page/grid/pp_rounded_picture_share.h"

#include <algorithm>

std::shared_ptr<const PpRoundedPicture> PpRoundedPictureShare::pictureFor(QSize size, double devicePixelRatio,
                                                                          const std::function<PpRoundedPicture()>& paint) {
  // Pictures no cell holds any more are let go as new ones are asked for.
  std::erase_if(_pictures, [](const auto& entry) { return entry.second.expired(); });
  // A new key gets an empty pointer here, whose lock() fails and leads to painting. `paint` must
  // not call pictureFor on this share: the sweep above would erase this still empty entry and
  // leave `held` dangling.
  std::weak_ptr<const PpRoundedPicture>& held = _pictures[{{size.width(), size.height()}, devicePixelRatio}];
  if (std::shared_ptr<const PpRoundedPicture> shared = held.lock()) return shared;
  auto made = std::make_shared<const PpRoundedPicture>(paint());
  held = made;
  return made;
}

int PpRoundedPictureShare::heldCount() const {
  return static_cast<int>(
      std::count_if(_pictures.begin(), _pictures.end(), [](const auto& entry) { return !entry.second.expired(); }));
}
