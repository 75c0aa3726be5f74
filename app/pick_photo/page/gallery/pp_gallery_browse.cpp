/*
 * Tracks the shown photo as an index into the list, and the compared photos as separate copies
 * matched by imageId, because whole lists get replaced. Between calls the index lies within the
 * list, or is 0 when it is empty, and the compared list holds either nothing or two to
 * kMaxCompared photos. Each change to the compared list ends by restoring that rule, which may
 * also move the index.
 */
#include "pick_photo/page/gallery/pp_gallery_browse.h"

#include <algorithm>

namespace {

int clampedIndex(int index, std::size_t count) {
  if (count == 0) return 0;
  // For 3 photos, index 9 becomes 2 and index -1 becomes 0.
  return std::max(0, std::min(index, static_cast<int>(count) - 1));
}

}  // namespace

// _photos is declared before _currentIndex and so is initialised first; the size read here is that
// of the moved-in list.
PpGalleryBrowse::PpGalleryBrowse(std::vector<LocalPhoto> photos, int startIndex)
    : _photos(std::move(photos)), _currentIndex(clampedIndex(startIndex, _photos.size())) {}

const LocalPhoto* PpGalleryBrowse::current() const {
  return _photos.empty() ? nullptr : &_photos[static_cast<std::size_t>(_currentIndex)];
}

int PpGalleryBrowse::_indexOf(std::int64_t imageId) const {
  const auto found = std::find_if(_photos.begin(), _photos.end(),
                                  [imageId](const LocalPhoto& photo) { return photo.imageId == imageId; });
  return found == _photos.end() ? -1 : static_cast<int>(found - _photos.begin());
}

bool PpGalleryBrowse::isCompared(const LocalPhoto& photo) const {
  return std::any_of(_compared.begin(), _compared.end(),
                     [&photo](const LocalPhoto& compared) { return compared.imageId == photo.imageId; });
}

bool PpGalleryBrowse::toNext() {
  // An empty list has lastIndex() -1, so index 0 already counts as past the end.
  if (_currentIndex >= lastIndex()) return false;
  ++_currentIndex;
  return true;
}

bool PpGalleryBrowse::toPrev() {
  if (_currentIndex <= 0) return false;
  --_currentIndex;
  return true;
}

bool PpGalleryBrowse::select(int index) {
  if (index < 0 || index > lastIndex()) return false;
  _currentIndex = index;
  return true;
}

void PpGalleryBrowse::_endCompareWithOneLeft() {
  if (_compared.size() != 1) return;
  const int index = _indexOf(_compared.front().imageId);
  // If the last compared photo is no longer listed, the index stays as it was.
  if (index >= 0) _currentIndex = index;
  _compared.clear();
}

PpGalleryBrowse::CompareOutcome PpGalleryBrowse::checkToCompare(const LocalPhoto& photo) {
  CompareOutcome outcome = CompareOutcome::Added;
  if (isCompared(photo)) {
    std::erase_if(_compared, [&photo](const LocalPhoto& compared) { return compared.imageId == photo.imageId; });
    outcome = CompareOutcome::Removed;
  } else {
    // With A shown, ticking B compares A and B. Ticking A itself leaves only A, which ends the
    // comparison at once below.
    if (_compared.empty() && current() != nullptr) _compared.push_back(*current());
    // Tested before adding, so a refusal leaves the four as they are; a photo already compared
    // took the branch above and can still be removed.
    if (_compared.size() >= kMaxCompared) return CompareOutcome::Refused;
    if (!isCompared(photo)) _compared.push_back(photo);
  }
  if (_compared.size() == 1) {
    _endCompareWithOneLeft();
    return CompareOutcome::Ended;
  }
  return outcome;
}

void PpGalleryBrowse::replacePhotos(std::vector<LocalPhoto> photos) {
  // The id is copied out first, since current() points into the list that the next line replaces.
  const std::optional<std::int64_t> shown = current() ? std::optional(current()->imageId) : std::nullopt;
  _photos = std::move(photos);
  const int kept = shown ? _indexOf(*shown) : -1;
  // If the shown photo is gone, its position is kept: index 5 of 6 becomes 4 in a list of 5.
  _currentIndex = kept >= 0 ? kept : clampedIndex(_currentIndex, _photos.size());
  // Compared photos take the list's fresh marks; those that left it are dropped.
  std::vector<LocalPhoto> compared;
  for (const LocalPhoto& photo : _compared)
    if (const int index = _indexOf(photo.imageId); index >= 0) compared.push_back(_photos[static_cast<std::size_t>(index)]);
  _compared = std::move(compared);
  if (_compared.size() < 2) {
    // A single survivor becomes the current photo, overriding the index chosen above.
    _endCompareWithOneLeft();
    _compared.clear();
  }
}

void PpGalleryBrowse::stepBackAfterRemoval(bool removedWasCurrent) {
  // Either order with replacePhotos gives the same photo. Removing B from A, B, C at index 1:
  // stepping first shows A, which the new list keeps; replacing first lands on C at index 1, then
  // steps to A.
  if (removedWasCurrent && _currentIndex > 0) --_currentIndex;
}
