#include "inpaint/page/ip_photo_list_scroll.h"

#include <algorithm>

namespace {

constexpr int kItem = 80;
constexpr int kStride = 90;
constexpr int kPadding = 10;

}  // namespace

std::optional<int> ipPhotoListScrollTarget(int index, int offset, int viewportHeight, int maximum) {
  const int top = index * kStride + kPadding;
  int target = 0;
  if (top < offset) {
    target = top;
  } else if (top + kItem > offset + viewportHeight) {
    target = top + kItem - viewportHeight;
  } else {
    return std::nullopt;
  }
  return std::clamp(target, 0, std::max(0, maximum));
}

IpPhotoListRange ipPhotoListItemsNear(int offset, int viewportHeight, int margin, int count) {
  const int top = offset - margin;
  const int bottom = offset + viewportHeight + margin;
  if (count <= 0 || bottom <= top) return {};
  // Item i spans [i × stride + padding, i × stride + padding + item).
  const int aboveEnd = top - kPadding - kItem;  // item i ends below the top when i × stride > aboveEnd
  const int first = aboveEnd < 0 ? 0 : aboveEnd / kStride + 1;
  const int last = std::clamp((bottom - kPadding + kStride - 1) / kStride, 0, count);
  return {std::min(first, last), last};
}
