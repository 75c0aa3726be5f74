// One face's parsing classes expanded to image size: class id to an H × W grid. Class 1 is the face skin,
// 2 and 3 the brows, 4 and 5 the eyes, 6 a further facial class; 10 the nose and 11 … 13 the lips when a
// caller supplies them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <vector>

#include "image/float_grid.h"

namespace engine {

using FaceClassMap = std::map<uint64_t, FloatGrid>;

// The class's grid when the map holds it with exactly `height` rows and `width` columns, else null.
inline const FloatGrid* image_sized_class(const FaceClassMap* classes, uint64_t id, uint32_t width, uint32_t height) {
  if (!classes) return nullptr;
  const auto found = classes->find(id);
  if (found == classes->end() || found->second.rows != height || found->second.cols != width) return nullptr;
  return &found->second;
}

// The classes of `ids`, in that order, that the map holds at image size.
inline std::vector<const FloatGrid*> image_sized_classes(const FaceClassMap* classes, std::initializer_list<uint64_t> ids,
                                                         uint32_t width, uint32_t height) {
  std::vector<const FloatGrid*> found;
  for (uint64_t id : ids)
    if (const FloatGrid* grid = image_sized_class(classes, id, width, height)) found.push_back(grid);
  return found;
}

}  // namespace engine
