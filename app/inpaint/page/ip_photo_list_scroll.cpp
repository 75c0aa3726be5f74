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
