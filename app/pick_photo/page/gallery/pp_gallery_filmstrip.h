// The pick galleries' filmstrip: one tile per photo, 80 wide and 5 apart, the current one framed in white, a
// green dot on selected photos, and a compare box on the hovered tile (on every tile while comparing). Only
// the tiles in view are decoded and drawn.
#pragma once

#include <QScrollArea>

#include <cstdint>
#include <functional>
#include <vector>

#include "app_export.h"
#include "pick_photo/data/local_photo.h"

class DecodedImageCache;
class QPropertyAnimation;

class APP_EXPORT PpGalleryFilmstrip : public QScrollArea {
  Q_OBJECT

 public:
  static constexpr int kTileWidth = 80;
  static constexpr int kTileGap = 5;
  static constexpr int kStripHeight = 86;
  static constexpr int kCompareBox = 19;

  PpGalleryFilmstrip(DecodedImageCache& images, int decodeWidth, QWidget* parent = nullptr);

  struct Content {
    std::vector<LocalPhoto> photos;
    int currentIndex = 0;
    bool comparing = false;
    std::vector<std::int64_t> compared;
  };
  void setContent(Content content);
  // Brings tile `index` to the middle of a window `windowWidth` wide.
  void scrollToIndex(int index, int windowWidth, bool animated);
  QRect tileRect(int index) const;
  QRect compareBoxRect(int index) const;
  QWidget* strip() const { return widget(); }

 Q_SIGNALS:
  void tileClicked(int index);
  void compareClicked(int index);

 private:
  class Strip;
  Strip* _strip;
  QPropertyAnimation* _scroll;
};
