/*
 * Turns stored photo rows into the page's in-memory photos and takes detached copies of them.
 */
#include "pick_photo/data/local_photo.h"

LocalPhoto LocalPhoto::fromImage(const PpImage& image) {
  // Project id, order number and creation time are not carried over, and removalPending keeps its
  // initial false.
  LocalPhoto photo;
  photo.imageId = image.id;
  photo.path = image.path;
  photo.fileName = image.name;
  photo.width = static_cast<double>(image.width);
  photo.height = static_cast<double>(image.height);
  photo.status = image.status;
  photo.stars = image.stars;
  photo.flag = image.flag;
  photo.recommended = image.recommended;
  photo.tags = image.tags;
  photo.remark = image.remark;
  photo.retouchedPath = image.retouchedPath;
  return photo;
}

std::vector<LocalPhoto> copiesOfPhotos(const std::vector<LocalPhoto*>& photos) {
  std::vector<LocalPhoto> copied;
  copied.reserve(photos.size());
  // Each pointer is dereferenced, so none may be null; later in-place changes to the originals do
  // not reach the copies.
  for (const LocalPhoto* photo : photos) copied.push_back(*photo);
  return copied;
}
