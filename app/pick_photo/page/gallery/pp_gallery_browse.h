// Which photo a pick gallery shows and which it compares, without a screen. The list can change under the
// page (the folder watch deletes a photo, a remote client unselects one, the controller re-orders): the
// current photo is kept when it is still there, else the index is kept within the list; compared photos that
// left the list are dropped, and comparing ends when fewer than two are left.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

#include "app_export.h"
#include "pick_photo/data/local_photo.h"

class APP_EXPORT PpGalleryBrowse {
 public:
  static constexpr std::size_t kMaxCompared = 4;
  static inline const QString kCompareLimitMessage = QStringLiteral("最多只能对比4张照片");

  enum class CompareOutcome { Added, Removed, Refused, Ended };

  PpGalleryBrowse(std::vector<LocalPhoto> photos, int startIndex);

  const std::vector<LocalPhoto>& photos() const { return _photos; }
  bool isEmpty() const { return _photos.empty(); }
  int currentIndex() const { return _currentIndex; }
  // None while the list is empty.
  const LocalPhoto* current() const;
  int lastIndex() const { return static_cast<int>(_photos.size()) - 1; }
  bool comparing() const { return !_compared.empty(); }
  const std::vector<LocalPhoto>& compared() const { return _compared; }
  bool isCompared(const LocalPhoto& photo) const;

  bool toNext();
  bool toPrev();
  // Makes photo `index` current (a filmstrip tile); false when there is none.
  bool select(int index);
  // Adds the photo to the compared ones (the current photo first, when none is compared yet), or removes it;
  // a fifth is refused. One left ends comparing on it.
  CompareOutcome checkToCompare(const LocalPhoto& photo);
  void endCompare() { _compared.clear(); }
  // The list as the controller now holds it.
  void replacePhotos(std::vector<LocalPhoto> photos);
  // After a photo left the selection, whether or not the list was replaced yet: when it was the current
  // photo, the one before it becomes current (at index 0 the one that followed); another photo leaving keeps
  // the current one, which the replaced list finds by itself.
  void stepBackAfterRemoval(bool removedWasCurrent);

 private:
  int _indexOf(std::int64_t imageId) const;
  void _endCompareWithOneLeft();

  std::vector<LocalPhoto> _photos;
  int _currentIndex;
  std::vector<LocalPhoto> _compared;
};
