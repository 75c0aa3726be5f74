/*
 * Builds the entries of a tile's right-click menu from a set of callbacks. The star ratings form a
 * submenu whose entries are made when its function is called.
 */
#include "optimal_group_photo/page/strip/ogp_strip_tile_menu.h"

#include "optimal_group_photo/data/ogp_image_model.h"

namespace {

MenuItem item(const QString& text, std::function<void()> action) {
  MenuItem entry;
  entry.text = text;
  entry.onPressed = std::move(action);
  return entry;
}

}  // namespace

std::vector<MenuEntry> ogpStripTileMenu(OgpStripTileActions actions) {
  // Copied rather than referenced, because the submenu's function and the actions it makes can run
  // after this call has returned.
  auto rate = actions.onStarRating;
  MenuSubItem stars;
  stars.text = QStringLiteral("星标");
  stars.entries = [rate] {
    std::vector<MenuEntry> ratings{item(QStringLiteral("无"), [rate] { if (rate) rate(0); })};
    // A rating of 3 gives the text "★★★" and passes 3 to the callback.
    for (int rating = 1; rating <= OgpImageModel::kMaxStarRating; ++rating)
      ratings.emplace_back(item(QString(rating, QChar(0x2605)), [rate, rating] { if (rate) rate(rating); }));
    return ratings;
  };
  return {stars, item(QStringLiteral("一键合成最佳"), std::move(actions.onAutoBest)),
          item(QStringLiteral("打开所在文件夹"), std::move(actions.onReveal)),
          item(QStringLiteral("删除"), std::move(actions.onDelete))};
}
