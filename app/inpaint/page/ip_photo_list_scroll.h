// Where the editor's photo list scrolls to bring one thumbnail into view: items are 80 pixels high with 10
// pixels between them and 10 pixels of padding above the first, so an item's place needs no layout.
#pragma once

#include <optional>

#include "app_export.h"

inline constexpr int kPhotoListScrollMs = 200;

// The scroll offset that shows item `index` with the least movement, clamped to [0, maximum]; none when it is
// already wholly visible.
APP_EXPORT std::optional<int> ipPhotoListScrollTarget(int index, int offset, int viewportHeight, int maximum);

// The items [first, last) that meet the view at `offset` or lie within `margin` pixels of it.
struct IpPhotoListRange {
  int first = 0;
  int last = 0;
  bool operator==(const IpPhotoListRange&) const = default;
};
APP_EXPORT IpPhotoListRange ipPhotoListItemsNear(int offset, int viewportHeight, int margin, int count);
