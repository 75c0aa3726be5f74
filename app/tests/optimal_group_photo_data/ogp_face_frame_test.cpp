// Where a photo and its face frames are drawn.
#include <gtest/gtest.h>

#include "optimal_group_photo/data/ogp_face_model.h"
#include "page/component/face/ogp_face_frame_geometry.h"

namespace {

TEST(OgpFaceFrameTest, PhotoFitsWholeAndCentred) {
  struct Case {
    QSizeF image;
    QSizeF container;
    QRectF expected;
  };
  const std::vector<Case> cases{
      {{400, 200}, {200, 200}, {0, 50, 200, 100}},
      {{100, 200}, {300, 200}, {100, 0, 100, 200}},
      {{50, 50}, {100, 100}, {0, 0, 100, 100}},
  };
  for (const Case& c : cases) EXPECT_EQ(ogpCalculateImageRect(c.image, c.container), c.expected);
}

TEST(OgpFaceFrameTest, FaceFrameIsTheGrownBoxSquaredAboutItsCentre) {
  const QSizeF photo(800, 600);
  const QRectF half = ogpCalculateImageRect(photo, QSizeF(400, 300));
  OgpFaceModel face;
  face.x = 200;
  face.y = 100;
  face.width = 100;
  face.height = 60;
  EXPECT_EQ(ogpCalculateFaceRect(face, half, photo), QRectF(92.5, 32.5, 65, 65));
  // Offset photo: only the horizontal scale counts; a tall box makes the height the side.
  EXPECT_EQ(ogpCalculateFaceRectFromBox(QRectF(10, 20, 400, 100), photo, 15, 15, 10, 70), QRectF(-5, 20, 50, 50));
}

}  // namespace
