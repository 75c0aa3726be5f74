// Live face avatars: the head square by landmarks and by box, its fallback, the shared decode widths, the
// placement of the decoded photo, and the view's placeholder, size lookup (also answered late), decode off
// the UI thread (also answered late, or for a view already gone) and decode error.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QThreadPool>
#include <cmath>
#include <limits>
#include <memory>

#include "page/component/common/fade_in_image_widget.h"
#include "page/component/face/face_box_avatar_widget.h"
#include "run_until_done.h"
#include "support/pump_until.h"
#include "utils/shared_completion.h"

namespace {

// Carries a photo path but no stored size, so a widget given this face has to ask its size reader.
// Tests that want no lookup use storedSizeFace.
FaceModel boxFace(double x, double y, double w, double h) {
  FaceModel face;
  face.id = 7;
  face.x = x;
  face.y = y;
  face.width = w;
  face.height = h;
  face.image = ImageModel{};
  face.image->path = QStringLiteral("/photos/p.jpg");
  return face;
}

// Eyes at (ex ± d/2, ey), the nose below their centre, optionally the mouth corners.
FaceModel landmarkFace(double ex, double ey, double d, double noseY, std::optional<double> mouthY) {
  // The box is derived from the eyes, 2d wide and 3d high from one d above them; for eyes at
  // (1000, 500) and d = 100 it is (900, 400, 200, 300).
  FaceModel face = boxFace(ex - d, ey - d, 2 * d, 3 * d);
  auto& v = face.landmarks.values;
  // Ten numbers as x, y pairs: the two eyes, the nose, then the two mouth corners. Without a mouth
  // height the last four stay empty, which is the case of a face with no mouth found.
  v = {ex - d / 2, ey, ex + d / 2, ey, ex, noseY, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
  if (mouthY) {
    v[6] = ex - d / 3;
    v[7] = *mouthY;
    v[8] = ex + d / 3;
    v[9] = *mouthY;
  }
  return face;
}

// The square is centred on the face and as long as the larger extent. For the box-only case the
// extents are 1265 - 865 = 400 and 741 - 302 = 439, so the side is 439 and the left edge 1065 -
// 219.5 = 845.5. In the narrow photo the left edge would be 40 - 150 = -110 and is moved to 0,
// while the top becomes 567.5 - 150 = 417.5.
TEST(FaceCropSquareTest, SquaresByLandmarksByBoxAndAtThePhotoEdges) {
  struct Case {
    const char* name;
    FaceModel face;
    double width;
    double height;
    FaceCropSquare expected;
  };
  const Case cases[] = {
      // t0 = 302, b0 = 741, l0 = 865, r0 = 1265, s0 = 439.
      {"box only", boxFace(1000, 500, 130, 130), 4000, 3000, {845.5, 302, 439}},
      // d = 100, m = 700 + 35: t0 = 250, b0 = 885, s0 = 635, cy = 567.5.
      {"eyes and nose, no mouth", landmarkFace(1000, 500, 100, 700, std::nullopt), 4000, 3000, {682.5, 250, 635}},
      // m = 760: b0 = 910, s0 = 660, cy = 580.
      {"eyes, nose and mouth", landmarkFace(1000, 500, 100, 700, 760), 4000, 3000, {670, 250, 660}},
      // Near the left edge of a narrow photo: s0 = 635 is cut to the 300 that fit, then centred again.
      {"near the left edge", landmarkFace(40, 500, 100, 700, std::nullopt), 300, 3000, {0, 417.5, 300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FaceCropSquare square = computeIdPhotoCropSquareLogical(c.face, c.width, c.height);
    EXPECT_DOUBLE_EQ(square.left, c.expected.left);
    EXPECT_DOUBLE_EQ(square.top, c.expected.top);
    EXPECT_DOUBLE_EQ(square.side, c.expected.side);
    // Whatever the expected numbers, the square must lie inside the photo, since the plan takes
    // its crop from it.
    EXPECT_GE(square.left, 0);
    EXPECT_GE(square.top, 0);
    EXPECT_LE(square.left + square.side, c.width);
    EXPECT_LE(square.top + square.side, c.height);
  }
}

TEST(FaceCropSquareTest, AnUnusableSquareFallsBackToTheBoxKeptInsideThePhoto) {
  // This box sticks out of the photo, from 950 to 1050 on a width of 1000, so the fallback has to
  // shift it. Its side is the longer edge, 100, not the height of 80.
  FaceModel face = boxFace(950, 10, 100, 80);
  // A single coordinate that is not a number is enough to spoil the landmark square; the other eye
  // and the nose are ordinary values.
  face.landmarks.values = {std::numeric_limits<double>::quiet_NaN(),
                           5,
                           20,
                           5,
                           10,
                           9,
                           std::nullopt,
                           std::nullopt,
                           std::nullopt,
                           std::nullopt};
  const FaceCropSquare square = computeIdPhotoCropSquareLogical(face, 1000, 600);
  EXPECT_EQ(square, (FaceCropSquare{900, 0, 100})) << "centre (1000, 50) clamped to (950, 50)";
}

// A wanted width is raised to the next tier and then cut to the photo's width: 257 becomes 384,
// 256 stays, and 5000 would become 6144 but ends at 6000 on a photo that wide. Even 0 gets the
// lowest tier, 256, and 9000 stops at 8192 though the photo has more.
TEST(DecodeWidthTest, SnapsToTheSharedTiersWithinThePhotoWidth) {
  struct Case {
    int wanted;
    int imageWidth;
    int expected;
  };
  const Case cases[] = {{700, 10000, 768},  {5000, 10000, 6144}, {9000, 10000, 8192},
                        {5000, 6000, 6000}, {300, 300, 300},     {1, 10000, 256},
                        {0, 10000, 256},    {256, 10000, 256},   {257, 10000, 384}};
  for (const Case& c : cases) {
    EXPECT_EQ(snapDecodeWidthForImageCacheShareTier(c.wanted, c.imageWidth), c.expected)
        << c.wanted << " on " << c.imageWidth;
  }
}

TEST(FaceBoxPlanTest, DecodeWidthFollowsSizeCropShareAndPixelRatioAndTheCropFillsTheAvatar) {
  const FaceModel face = boxFace(1000, 500, 130, 130);  // side 439 on 4000 × 3000
  struct Case {
    double size;
    // A lower bound applied before the tiers: in the size 20 case 397 is raised to 400, and both
    // 397 and 400 end at 512.
    int minDecodeWidth;
    double pixelRatio;
    int decodeWidth;
  };
  // needed = ⌈max(ratio, 1.5) × size × 4000 / 439 × 1.45⌉: 1586 → 2048; 2 × 80: 2114 → 3072; 20: 397 → 400 → 512.
  for (const Case& c : {Case{80, 200, 1, 2048}, Case{80, 200, 2, 3072}, Case{20, 400, 1, 512}, Case{20, 200, 1, 512},
                        Case{400, 200, 1, 4000}}) {
    // The last case needs 7928, which would snap to 8192 and is cut to the photo's 4000.
    SCOPED_TRACE(c.size);
    const auto plan = planFaceBoxAvatar(face, 4000, 3000, c.size, c.minDecodeWidth, c.pixelRatio);
    ASSERT_TRUE(plan.has_value());
    EXPECT_EQ(plan->decodeWidth, c.decodeWidth);
    // The height keeps the photo's proportions: a decode width of 2048 goes with 1536.
    EXPECT_EQ(plan->decodeHeight, static_cast<int>(std::lround(3000.0 * c.decodeWidth / 4000)));
    // Two scales in a row: k goes from photo to decoded pixels, scale from decoded pixels to the
    // avatar. For size 80 at 2048, k is 0.512 and the crop's 439 become about 224.8 decoded
    // pixels, which scale to 80.
    const double k = static_cast<double>(plan->decodeWidth) / 4000;
    const double scale = plan->imageRect.width() / plan->decodeWidth;
    // The whole decoded photo is placed so that the crop's corner lands on the avatar's origin,
    // hence a negative left edge: about -154 for size 80, with the photo drawn about 729 wide.
    EXPECT_NEAR(plan->imageRect.left() + plan->crop.left * k * scale, 0, 1e-9);
    EXPECT_NEAR(plan->imageRect.top() + plan->crop.top * k * scale, 0, 1e-9);
    EXPECT_NEAR(plan->crop.side * k * scale, c.size, 1e-9);
  }
  // The face lies outside this 300 × 300 photo, and a plan is still expected for it.
  EXPECT_EQ(planFaceBoxAvatar(face, 300, 300, 80, 200, 1)->decodeWidth, 300) << "never wider than the photo";
}

// Each refusal spoils one input of a face that is otherwise usable; the last line passes the same
// values unspoilt, which shows that the others fail for the reason meant.
TEST(FaceBoxPlanTest, PlaceholderWithoutPathSizeOrBox) {
  FaceModel noPath = boxFace(10, 10, 50, 50);
  noPath.image->path.clear();
  FaceModel noImage = boxFace(10, 10, 50, 50);
  noImage.image.reset();
  EXPECT_FALSE(planFaceBoxAvatar(noPath, 400, 300, 80, 200, 1));
  EXPECT_FALSE(planFaceBoxAvatar(noImage, 400, 300, 80, 200, 1));
  EXPECT_FALSE(planFaceBoxAvatar(boxFace(10, 10, 0, 50), 400, 300, 80, 200, 1));
  EXPECT_FALSE(planFaceBoxAvatar(boxFace(10, 10, 50, 50), 0, 300, 80, 200, 1));
  EXPECT_TRUE(planFaceBoxAvatar(boxFace(10, 10, 50, 50), 400, 300, 80, 200, 1));
}

// Works on real image files in a temporary folder and holds size answers back behind a gate, so a
// test decides when a lookup ends. Decoding is not gated: it runs on the thread pool, and tests
// wait for it by pumping events.
class FaceBoxAvatarWidgetTest : public testing::Test {
 protected:
  // A fatal failure here keeps the test body from running without a folder.
  void SetUp() override { ASSERT_TRUE(_files.isValid()); }
  // A photo whose pixels differ across it (a decode that crops or scales wrongly shows), tinted by `tint`.
  QString photo(QSize size, QString name = QStringLiteral("face"), QColor tint = Qt::gray) {
    const QString path = _files.path() + u'/' + name + QStringLiteral(".png");
    QImage image(size, QImage::Format_RGB32);
    // Red grows with x and green with y, while only the blue of the tint is used. At (0, 0) red
    // and green are 0, so the blue there alone tells which photo was decoded. PNG is lossless,
    // which lets tests compare exact pixels.
    for (int y = 0; y < size.height(); ++y)
      for (int x = 0; x < size.width(); ++x)
        image.setPixelColor(x, y, QColor((x * 255) / size.width(), (y * 255) / size.height(), tint.blue()));
    EXPECT_TRUE(image.save(path));
    return path;
  }
  // With width and height stored in the image the avatar can plan at once, without calling the
  // reader.
  static FaceModel storedSizeFace(const QString& path, QSize size) {
    FaceModel face = boxFace(150, 100, 60, 60);
    face.image->path = path;
    face.image->width = size.width();
    face.image->height = size.height();
    return face;
  }
  // The photo as the avatar's plan asks for it, decoded here on the test's thread.
  static QImage decodedForPlan(const FaceBoxAvatarWidget& avatar) {
    // Uses the decode size from the avatar's own plan, so the result can be compared pixel by
    // pixel. The avatar must have a plan already.
    return decodeFadeInImage(FadeInImageSource{.filePath = avatar.face().image->path,
                                               .cacheWidth = avatar.plan()->decodeWidth,
                                               .cacheHeight = avatar.plan()->decodeHeight});
  }
  static void waitForDecode(const FaceBoxAvatarWidget& avatar) {
    // A fatal assertion leaves only this helper, not the calling test, so callers still check the
    // image before they use it.
    ASSERT_TRUE(test_support::pumpUntil([&avatar] { return !avatar.isDecoding(); })) << "the decode never ended";
  }
  // A size reader whose answers wait for the test.
  FaceBoxAvatarWidget::DimensionsReader gatedReader() {
    return [this](QString path) -> QCoro::Task<bridge::ImageDimensions> {
      // Noted when the lookup starts, not when it is answered, so tests can count requests while
      // all of them are still waiting.
      asked.push_back(path);
      auto gate = _gate;
      co_await SharedCompletion::wait(gate);
      co_return answer;
    };
  }
  // One gate serves the lookups of a test, so a single call releases those waiting together.
  void answerSizes() { _gate->complete(); }

  QTemporaryDir _files;
  std::shared_ptr<SharedCompletion> _gate = std::make_shared<SharedCompletion>();
  // Read only once the gate has opened; a test may change it while requests are pending.
  bridge::ImageDimensions answer{400, 300};
  std::vector<QString> asked;
};

TEST_F(FaceBoxAvatarWidgetTest, AStoredSizeShowsThePlaceholderUntilThePhotoIsDecodedOffTheUiThread) {
  FaceModel face = storedSizeFace(photo(QSize(400, 300)), QSize(400, 300));
  FaceBoxAvatarWidget avatar(face, {.size = 140, .minDecodeWidth = 300, .borderRadius = 8}, gatedReader());
  // Readers are still passed where the size is stored, so that an unneeded lookup would show up in
  // this list.
  EXPECT_TRUE(asked.empty()) << "no size lookup";
  ASSERT_TRUE(avatar.plan());
  EXPECT_EQ(avatar.plan()->decodeWidth, 400);
  // No events have run since the constructor, so even a decode that is already finished cannot
  // have been delivered; these checks do not depend on timing.
  EXPECT_TRUE(avatar.isDecoding());
  EXPECT_TRUE(avatar.showsPlaceholder()) << "nothing decoded while the view was built";
  EXPECT_EQ(avatar.image(), nullptr);
  EXPECT_EQ(avatar.size(), QSize(140, 140));

  waitForDecode(avatar);
  EXPECT_FALSE(avatar.showsPlaceholder());
  EXPECT_FALSE(avatar.showsDecodeError());
  ASSERT_NE(avatar.image(), nullptr);
  const QImage shown = avatar.image()->image();
  EXPECT_EQ(shown.size(), QSize(400, 300));
  // Both sides are brought to one format first, because images in different formats do not compare
  // equal even if they look the same.
  EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32), decodedForPlan(avatar).convertToFormat(QImage::Format_RGB32))
      << "the pixels of a decode on the UI thread";
  EXPECT_EQ(avatar.image()->geometry(), avatar.plan()->imageRect.toRect());
  EXPECT_TRUE(avatar.mask().contains(QPoint(70, 70)));
  // Together with the centre point this tells a rounded mask from a missing one and from an empty
  // one.
  EXPECT_FALSE(avatar.mask().contains(QPoint(0, 0))) << "rounded corners";

  // Another face on the same photo at the same decode size shows at once from the photo already decoded.
  FaceModel other = face;
  other.id = 8;
  other.x = 200;
  avatar.setFace(other, {.size = 140, .minDecodeWidth = 300, .borderRadius = 8});
  // Checked right after setFace without pumping, so the image can only be the one decoded before.
  EXPECT_FALSE(avatar.isDecoding());
  ASSERT_NE(avatar.image(), nullptr);
  EXPECT_EQ(avatar.image()->geometry(), avatar.plan()->imageRect.toRect()) << "placed for the other face";
}

TEST_F(FaceBoxAvatarWidgetTest, ALateDecodeForAGoneOrChangedViewIsDropped) {
  // The photos have the same size and differ in blue alone, 0 against 255, so a mix-up shows in
  // the colour and not in the geometry.
  const QString first = photo(QSize(400, 300), QStringLiteral("first"), QColor(0, 0, 0));
  const QString second = photo(QSize(400, 300), QStringLiteral("second"), QColor(0, 0, 255));
  const FaceBoxAvatarOptions options{.size = 60, .minDecodeWidth = 200, .borderRadius = 6};
  std::vector<std::unique_ptr<FaceBoxAvatarWidget>> gone;
  // Several views with decodes under way make it likely that some are destroyed in the middle of
  // one and others before it starts.
  for (int n = 0; n < 8; ++n)
    gone.push_back(std::make_unique<FaceBoxAvatarWidget>(storedSizeFace(first, QSize(400, 300)), options, gatedReader()));
  FaceBoxAvatarWidget changed(storedSizeFace(first, QSize(400, 300)), options, gatedReader());
  ASSERT_TRUE(changed.isDecoding());
  gone.clear();  // every decode of theirs is still on the pool
  // Blocks until the pool is idle but runs no events on this thread, so the results stay queued.
  // The new face must be set before they are delivered; the other way round the first photo's
  // answer would still be the current one.
  QThreadPool::globalInstance()->waitForDone();  // the first photo's answer waits to be delivered
  changed.setFace(storedSizeFace(second, QSize(400, 300)), options);
  QCoreApplication::sendPostedEvents();  // the earlier answers arrive: none is heard
  // The second decode may or may not have finished by now, so no image is acceptable here; an
  // image of the first photo is not.
  if (changed.image() != nullptr) {
    EXPECT_EQ(changed.image()->image().pixelColor(0, 0).blue(), 255) << "a stale answer";
  }

  waitForDecode(changed);
  ASSERT_NE(changed.image(), nullptr);
  EXPECT_EQ(changed.face().image->path, second);
  EXPECT_EQ(changed.image()->image().pixelColor(0, 0).blue(), 255) << "the second photo, not the first";
  EXPECT_EQ(changed.image()->image().convertToFormat(QImage::Format_RGB32),
            decodedForPlan(changed).convertToFormat(QImage::Format_RGB32));
}

TEST_F(FaceBoxAvatarWidgetTest, AnUnknownSizeShowsThePlaceholderUntilTheSizeIsRead) {
  FaceModel face = boxFace(150, 100, 60, 60);
  face.image->path = photo(QSize(400, 300));
  FaceBoxAvatarWidget avatar(face, {.size = 80, .minDecodeWidth = 400, .borderRadius = std::nullopt}, gatedReader());
  EXPECT_TRUE(avatar.showsPlaceholder());
  EXPECT_EQ(asked, std::vector<QString>{face.image->path});
  answerSizes();
  // True without any events having run: opening the gate resumes the lookup at once, and the
  // decode starts from there.
  EXPECT_TRUE(avatar.isDecoding()) << "the size is known: the photo decodes";
  waitForDecode(avatar);
  EXPECT_FALSE(avatar.showsPlaceholder());
  EXPECT_EQ(avatar.photoSize(), QSize(400, 300));
  // On a circle of radius 40 about (40, 40) the point (2, 2) is about 54 away from the centre,
  // well outside.
  EXPECT_FALSE(avatar.mask().contains(QPoint(2, 2))) << "no radius: a circle";

  // The same face and photo keep the size they have; another face reads again.
  avatar.setFace(face, {.size = 60, .minDecodeWidth = 400, .borderRadius = std::nullopt});
  // The face passed again still has no stored size, so the avatar must have kept the one it read.
  EXPECT_EQ(asked.size(), 1u);
  // Size 80 and size 60 plan the same decode: the minimum of 400 already snaps to 512, and the
  // photo cuts that to 400.
  EXPECT_FALSE(avatar.isDecoding()) << "the same decode size: the decoded photo is kept";
  EXPECT_FALSE(avatar.showsPlaceholder());
  FaceModel other = face;
  // The path stays the same and only the id changes, which is enough to make the avatar ask again.
  other.id = 8;
  avatar.setFace(other, {.size = 60, .minDecodeWidth = 400, .borderRadius = std::nullopt});
  EXPECT_EQ(asked.size(), 2u);
}

TEST_F(FaceBoxAvatarWidgetTest, ALateSizeForAGoneOrChangedViewIsIgnored) {
  FaceModel face = boxFace(150, 100, 60, 60);
  face.image->path = photo(QSize(400, 300));
  auto gone = std::make_unique<FaceBoxAvatarWidget>(face, FaceBoxAvatarOptions{}, gatedReader());
  FaceBoxAvatarWidget changed(face, {}, gatedReader());
  FaceModel other = face;
  // A new id alone makes the view drop its first lookup and begin another while the first is still
  // waiting.
  other.id = 99;
  other.image->width = 0;  // still unknown: asks again, through a new request
  gone.reset();
  changed.setFace(other, {});
  answer = {0, 0};
  answerSizes();  // every pending answer arrives now
  EXPECT_TRUE(changed.showsPlaceholder()) << "a size of zero keeps the placeholder";
  // One lookup for the view that is gone and two for the changed one, before and after its new
  // face.
  EXPECT_EQ(asked.size(), 3u);
}

TEST_F(FaceBoxAvatarWidgetTest, AnUndecodablePhotoShowsTheErrorIcon) {
  FaceModel face = boxFace(150, 100, 60, 60);
  face.image->path = _files.path() + QStringLiteral("/not_there.jpg");
  // A stored size gives the avatar a plan without a lookup, so the missing file is first noticed
  // by the decode and not by the size reader.
  face.image->width = 400;
  face.image->height = 300;
  FaceBoxAvatarWidget avatar(face, {.size = 80, .minDecodeWidth = 200, .borderRadius = 6}, gatedReader());
  EXPECT_FALSE(avatar.showsDecodeError()) << "not known before the decode ends";
  waitForDecode(avatar);
  // The error icon takes the placeholder's place; the two are not shown together.
  EXPECT_FALSE(avatar.showsPlaceholder());
  EXPECT_TRUE(avatar.showsDecodeError());
  EXPECT_EQ(avatar.image(), nullptr);
}

TEST(FaceBoxPlaceholderTest, AFaintSquareOfTheGivenSize) {
  // The edge length is the second argument: 6 and 145 give a widget of 145 × 145.
  const auto placeholder = faceBoxPlaceholder(6, 145);
  EXPECT_EQ(placeholder->size(), QSize(145, 145));
}

}  // namespace
