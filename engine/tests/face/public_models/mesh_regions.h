// Regions of a person in a real photo for checking masks against: the face mesh's polygons (face oval,
// eyes, brows, lips) and, from the public matting model, the hair above the face, the clothes below it and
// the background around the person.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "face/detection/detected_face.h"
#include "image/rgb8_image.h"

namespace engine::testing {

// One pixel flag a pixel, row-major, of a width × height photo.
struct PixelRegion {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<bool> inside;
  size_t count() const;
};

// The pixels whose centres lie inside the polygon through the mesh points `indices` (even-odd rule).
PixelRegion mesh_polygon(std::span<const FacePoint> mesh, std::span<const size_t> indices, uint32_t width,
                         uint32_t height);
// Adds to `region` the pixels of mesh_polygon(mesh, indices, region.width, region.height).
void add_polygon(PixelRegion& region, std::span<const FacePoint> mesh, std::span<const size_t> indices);
PixelRegion without(PixelRegion region, const PixelRegion& taken);

// The mesh's contours: the eyes and brows "a" lie on the image's left of a frontal face.
enum class MeshPart { oval, eye_a, eye_b, brow_a, brow_b, nose, upper_lip, lower_lip, mouth_opening, lips };
std::span<const size_t> mesh_contour(MeshPart part);

// The bounds of the mesh's face oval.
struct OvalExtent {
  float left, top, right, bottom;
};
OvalExtent oval_extent(std::span<const FacePoint> mesh);

// The mesh's face oval less its eyes, brows and lips (the mouth with them).
PixelRegion face_skin_region(std::span<const FacePoint> mesh, uint32_t width, uint32_t height);

// The public matting model's person (probability above one half) and sure background (below 0.1) at the
// photo's size, from one run of the model; a failing run fails the test and answers empty regions.
struct PersonMatte {
  PixelRegion person;
  PixelRegion background;
};
PersonMatte person_matte(const Rgb8Image& photo);

struct PersonRegions {
  PixelRegion hair;        // the person above the brows and beside the forehead, clear of the face oval
  PixelRegion clothes;     // the person more than 0.6 face heights below the chin
  PixelRegion background;  // the matting model's sure background
};

// The regions of the person whose face mesh is `mesh`, with the public matting model's mask of `photo`;
// a failing run fails the test.
PersonRegions person_regions(const Rgb8Image& photo, std::span<const FacePoint> mesh);

// The 478 mesh points of the face the public detector finds on `truth` in `photo`, in photo pixels; a face
// not found fails the test and answers none.
std::vector<FacePoint> mesh_of_face(const Rgb8Image& photo, const FaceBox& truth);

// The share of `region`'s pixels where `mask` (row-major, of the region's size) is at least 0.5.
float share_at_least_half(std::span<const float> mask, const PixelRegion& region);

}  // namespace engine::testing
