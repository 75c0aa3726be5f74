// The annotated photo: which faces get frames, when frames are drawn at all, where they land on screen,
// and faces that arrive for a photo no longer shown.
#include <gtest/gtest.h>
#include <QEventLoop>
#include <QFuture>
#include <QImage>
#include <QTimer>

#include <map>
#include <stdexcept>

#include "face_builders.h"
#include "face_cluster_controllers/gated_calls.h"
#include "face_cluster/page/view/image_with_face_annotations_widget.h"
#include "run_until_done.h"

namespace fc_test {
namespace {

FaceModel detected(std::int64_t id, std::optional<std::int64_t> clusterId, QRectF box) {
  return detectedFace(id, clusterId, box);
}

ImageModel photo(std::int64_t id, std::optional<std::int64_t> width, std::optional<std::int64_t> height) {
  ImageModel image;
  image.id = id;
  image.path = QStringLiteral("/p/%1.jpg").arg(id);
  image.width = width;
  image.height = height;
  return image;
}

// The photo itself is available at once as a black image, while each face read waits in the gate
// until the test releases it. A test can therefore look at the widget before, between and after
// answers. answerAll releases the reads and runs until the widget is idle.
class AnnotatedPhotoTest : public ::testing::Test {
 protected:
  AnnotatedPhotoTest()
      : images([](const QString&, QSize) { return QtFuture::makeReadyFuture(blackPhoto()); }),
        calls([this](const QString& id) {
          if (failing) throw std::runtime_error("no such table");
          // at() throws for an id without an entry, which would count as a failed read and not as
          // a photo without faces. A photo without faces therefore needs an empty list in the map.
          return facesOf.at(id.toLongLong());
        }),
        widget(images, [this](std::int64_t imageId) { return calls.call(QString::number(imageId)); }) {
    // Photo 1: a face of person 7, one of person 8, and a whole-photo stand-in of person 7.
    FaceModel wholePhoto = detected(3, 7, {0, 0, 4000, 3000});
    // The missing confidence marks this face as no detection of its own. It belongs to person 7,
    // yet the tests expect no frame for it.
    wholePhoto.confidence.reset();
    facesOf[1] = {detected(1, 7, {200, 300, 100, 60}), detected(2, 8, {1200, 1300, 100, 60}), wholePhoto};
    facesOf[2] = {detected(4, 8, {10, 10, 50, 50})};
  }

  static QImage blackPhoto() {
    // Smaller than the recorded 4000 × 3000 but of the same 4:3 shape, so a layout that mixed up
    // the recorded and the decoded size would be noticed.
    QImage image(1200, 900, QImage::Format_RGB32);
    image.fill(Qt::black);
    return image;
  }
  std::vector<std::int64_t> faceIds() const { return faceIdsOf(widget.faces()); }
  void answerAll() {
    calls.releaseAll();
    test_support::runUntilDone(widget.idle());
  }

  // Members are built in this order and destroyed in reverse. The widget takes the cache and calls
  // into the gate, and the gate's reader uses the map and the flag, so the widget stays last.
  DecodedImageCache images;
  std::map<std::int64_t, std::vector<FaceModel>> facesOf;
  bool failing = false;
  GatedCalls<std::vector<FaceModel>> calls;
  ImageWithFaceAnnotationsWidget widget;
};

TEST_F(AnnotatedPhotoTest, FramesOnlyForDetectedFacesOnceTheyAreIn) {
  widget.setImage(photo(1, 4000, 3000), 7, {400, 300});
  EXPECT_TRUE(widget.isLoading());
  EXPECT_FALSE(widget.annotationLayout().has_value());
  answerAll();
  EXPECT_FALSE(widget.isLoading());
  EXPECT_EQ(faceIds(), (std::vector<std::int64_t>{1, 2}));
  EXPECT_EQ(widget.imageSize(), std::optional<QSize>(QSize(4000, 3000)));
  const std::optional<FcFaceAnnotationLayout> layout = widget.annotationLayout();
  ASSERT_TRUE(layout.has_value());
  // The recorded size, the decoded size and the size on screen, in that order. The face boxes are
  // in the first of these.
  EXPECT_EQ(*layout, (FcFaceAnnotationLayout{{4000, 3000}, {1200, 900}, {400, 300}}));
}

TEST_F(AnnotatedPhotoTest, NoFramesWithoutRecordedSizeOrFaces) {
  struct Case {
    const char* name;
    ImageModel image;
    bool failing;
  };
  facesOf[5] = {};
  // Each case lacks one thing that frames need: a full recorded size, a face, or a successful
  // read. Loading must still end in all four.
  const Case cases[] = {{"no recorded height", photo(1, 4000, std::nullopt), false},
                        {"no recorded width", photo(1, std::nullopt, 3000), false},
                        {"no faces", photo(5, 800, 600), false},
                        {"failed read", photo(2, 800, 600), true}};
  for (const Case& item : cases) {
    failing = item.failing;
    widget.setImage(photo(99, 1, 1), std::nullopt, {10, 10});  // another photo first, so that each case reads again
    facesOf[99] = {};
    widget.setImage(item.image, 7, {400, 300});
    answerAll();
    EXPECT_FALSE(widget.isLoading()) << item.name;
    EXPECT_FALSE(widget.annotationLayout().has_value()) << item.name;
  }
}

TEST_F(AnnotatedPhotoTest, FacesAreReadAgainOnlyForAnotherPhotoOrPerson) {
  widget.setImage(photo(1, 4000, 3000), 7, {400, 300});
  answerAll();
  widget.setImage(photo(1, 4000, 3000), 7, {200, 150});  // a new size only
  // Still one read: the same photo and person in a smaller box reuse the faces already in.
  EXPECT_EQ(calls.started().size(), 1);
  EXPECT_FALSE(widget.isLoading());
  widget.setImage(photo(1, 4000, 3000), 8, {200, 150});
  EXPECT_EQ(calls.started().size(), 2);
  EXPECT_TRUE(widget.isLoading());
  answerAll();
  EXPECT_EQ(widget.annotationLayout()->displaySize, QSizeF(200, 150));
}

TEST_F(AnnotatedPhotoTest, FacesOfAPhotoNoLongerShownAreDropped) {
  widget.setImage(photo(1, 4000, 3000), 7, {400, 300});
  widget.setImage(photo(2, 800, 600), 8, {400, 300});
  // Photo 1's answer meets a widget that already shows photo 2. It must neither fill in faces nor
  // end the loading state, which belongs to the read still pending.
  calls.releaseOldest();  // photo 1's faces arrive late
  EXPECT_TRUE(widget.isLoading());
  EXPECT_TRUE(widget.faces().empty());
  answerAll();
  EXPECT_EQ(faceIds(), (std::vector<std::int64_t>{4}));
  EXPECT_EQ(widget.imageSize(), std::optional<QSize>(QSize(800, 600)));
}

TEST_F(AnnotatedPhotoTest, LayoutLimitsShrinkTheBox) {
  widget.setMaximumSize(200, 1000);
  widget.setImage(photo(1, 4000, 3000), 7, {400, 300});
  // The maximum width allows 200 of 400, a factor of 0.5, and the height follows: 300 × 0.5 = 150.
  // The maximum height of 1000 does not matter here.
  EXPECT_EQ(widget.displaySize(), QSizeF(200, 150));
  EXPECT_EQ(widget.sizeHint(), QSize(200, 150));
  // Ends the read still held by the gate before the fixture is destroyed.
  answerAll();
}

TEST_F(AnnotatedPhotoTest, DrawsThePhotoWithColouredFrames) {
  widget.resize(400, 300);
  widget.setImage(photo(1, 4000, 3000), 7, {400, 300});
  answerAll();
  // The cache may hand over the decoded photo only later. The widget is grabbed once it is there,
  // and the timer bounds the wait.
  if (!images.image(QStringLiteral("/p/1.jpg"))) {
    QEventLoop loop;
    QObject::connect(&images, &DecodedImageCache::imageReady, &loop, &QEventLoop::quit);
    QTimer::singleShot(test_support::kSafetyTimeout, &loop, &QEventLoop::quit);
    loop.exec();
  }
  const QImage shot = widget.grab().toImage();
  // Person 7's frame from (18.5, 26.5), person 8's from (118.5, 126.5); the photo inside stays black.
  EXPECT_EQ(shot.pixelColor(18, 33).rgb(), QColor::fromRgba(kFcFaceFrameAccent).rgb());
  EXPECT_EQ(shot.pixelColor(118, 133).rgb(), QColor(Qt::white).rgb());
  // The scale is 400 / 4000 = 0.1, so person 7's box (200, 300, 100, 60) covers (20, 30) to (30,
  // 36) on screen. This pixel lies inside it, while the accent pixel at x = 18 lies just to its
  // left.
  EXPECT_EQ(shot.pixelColor(25, 33).rgb(), QColor(Qt::black).rgb());
}

}  // namespace
}  // namespace fc_test
