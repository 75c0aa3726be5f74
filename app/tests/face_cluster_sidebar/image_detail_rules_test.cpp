// The sidebar's file size text and face grouping, and where the frames of the annotated photo land.
#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>

#include <limits>

#include "face_builders.h"
#include "face_cluster/page/view/fc_face_annotation_geometry.h"
#include "face_cluster/page/view/image_detail_faces.h"

namespace {

using fc_test::detectedFace;

FaceModel face(std::int64_t id, std::optional<std::int64_t> clusterId, QRectF box = {1, 2, 30, 40}) {
  return detectedFace(id, clusterId, box);
}

std::vector<std::int64_t> ids(const std::vector<FaceModel>& faces) { return fc_test::faceIdsOf(faces); }

// Units step by 1024 and carry one decimal from KB upwards. The unit is picked before rounding:
// 1048575 bytes are still below 1 MB, so 1023.999 KB is written as 1024.0 KB.
TEST(FcSidebarRules, FileSizeText) {
  const std::pair<std::int64_t, const char*> cases[] = {{0, "0 B"},
                                                        {1023, "1023 B"},
                                                        {1024, "1.0 KB"},
                                                        {1536, "1.5 KB"},
                                                        {1048575, "1024.0 KB"},
                                                        {1048576, "1.0 MB"},
                                                        {5 * 1048576 + 524288, "5.5 MB"}};
  for (const auto& [bytes, text] : cases) EXPECT_EQ(fcFormatFileSize(bytes), QString::fromUtf8(text)) << bytes;
}

// Own and other faces together make up the whole list, each in its original order. A face is
// clickable when it has a person and that person is not the one shown, so face 3 never is.
TEST(FcSidebarRules, OwnAndOtherFacesFollowWhatIsShown) {
  // Faces 1 and 4 of person 7, 2 of person 8, 3 of nobody.
  const std::vector<FaceModel> faces{face(1, 7), face(2, 8), face(3, std::nullopt), face(4, 7)};
  struct Case {
    const char* name;
    // The person shown, if any, and whether the list of unclassified faces is shown. With neither,
    // no face counts as own.
    FcSidebarShown shown;
    std::vector<std::int64_t> own;
    std::vector<std::int64_t> others;
    std::vector<std::int64_t> clickable;
  };
  const Case cases[] = {
      {"person 7 shown", {7, false}, {1, 4}, {2, 3}, {2}},
      {"person 8 shown", {8, false}, {2}, {1, 3, 4}, {1, 4}},
      {"person without faces here", {9, false}, {}, {1, 2, 3, 4}, {1, 2, 4}},
      {"unclassified list", {std::nullopt, true}, {3}, {1, 2, 4}, {1, 2, 4}},
      {"suspected list", {std::nullopt, false}, {}, {1, 2, 3, 4}, {1, 2, 4}},
  };
  for (const Case& item : cases) {
    const FcSidebarFaceGroups groups = fcSplitSidebarFaces(faces, item.shown);
    EXPECT_EQ(ids(groups.own), item.own) << item.name;
    EXPECT_EQ(ids(groups.others), item.others) << item.name;
    std::vector<std::int64_t> clickable;
    for (const FaceModel& model : faces) {
      if (fcIsFaceClickable(model, item.shown)) clickable.push_back(model.id);
      // The single-face rule has to agree with the grouping: true exactly for the ids listed as
      // own.
      EXPECT_EQ(fcIsSelfFace(model, item.shown), std::ranges::count(item.own, model.id) == 1)
          << item.name << " face " << model.id;
    }
    EXPECT_EQ(clickable, item.clickable) << item.name;
  }
}

// The face of nobody is skipped and the second face of person 8 adds nothing. The ids are not
// sorted, hence 8 before 7.
TEST(FcSidebarRules, PersonsOfTheFacesOnceEachInFirstSeenOrder) {
  const std::vector<FaceModel> faces{face(1, 8), face(2, std::nullopt), face(3, 7), face(4, 8)};
  EXPECT_EQ(fcFacePersonIds(faces), (std::vector<std::int64_t>{8, 7}));
}

// Only the width is limited, to 1200, and the height follows: 3000 * 1200 / 4000 = 900, and 1000 *
// 1200 / 1201 = 999.17 becomes 999. A photo 1200 wide and 1600 high therefore stays as it is. A
// missing, zero or negative side gives an empty size.
TEST(FcFaceAnnotations, DecodedSizeOfTheRecordedPhoto) {
  struct Case {
    std::optional<std::int64_t> width, height;
    QSize decoded;
  };
  const Case cases[] = {
      {4000, 3000, {1200, 900}},   {1201, 1000, {1200, 999}},   {1200, 1600, {1200, 1600}}, {800, 600, {800, 600}},
      {std::nullopt, 600, {0, 0}}, {800, std::nullopt, {0, 0}}, {0, 600, {0, 0}},           {800, -1, {0, 0}},
  };
  for (const Case& item : cases)
    EXPECT_EQ(fcDecodedImageLayoutSize(item.width, item.height), item.decoded)
        << item.width.value_or(-99) << "x" << item.height.value_or(-99);
}

// One factor serves both sides, the smallest of 1, limit width / width and limit height / height.
// For 400 x 300 in 300 x 100 these are 0.75 and 1/3, so the result is 133.3 x 100. An infinite
// limit never binds.
TEST(FcFaceAnnotations, DisplaySizeShrinksIntoTheLimitsButNeverGrows) {
  constexpr double kOpen = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    QSizeF limits;
    double width, height;
    QSizeF shown;
  };
  const Case cases[] = {
      {"unbounded", {kOpen, kOpen}, 400, 300, {400, 300}},
      {"roomy limits", {1000, 1000}, 400, 300, {400, 300}},
      {"narrow", {200, kOpen}, 400, 300, {200, 150}},
      {"low", {kOpen, 150}, 400, 600, {100, 150}},
      {"both, height binds", {300, 100}, 400, 300, {400.0 / 3, 100}},
      {"no wanted width", {100, 100}, 0, 300, {0, 300}},
      {"negative wanted height", {100, 100}, 400, -5, {400, -5}},
  };
  // A wanted size with a zero or negative side comes back unscaled, even beyond the limits: 0 x
  // 300 stays 300 high under a limit of 100.
  for (const Case& item : cases) {
    const QSizeF shown = fcDisplaySizeRespectingConstraints(item.limits, item.width, item.height);
    EXPECT_DOUBLE_EQ(shown.width(), item.shown.width()) << item.name;
    EXPECT_DOUBLE_EQ(shown.height(), item.shown.height()) << item.name;
  }
}

void expectRect(const std::optional<QRectF>& frame, QRectF expected, const char* name) {
  // Leaves only this helper, before the empty optional would be read; the calling test goes on
  // with its next frame.
  ASSERT_TRUE(frame.has_value()) << name;
  EXPECT_NEAR(frame->left(), expected.left(), 1e-9) << name;
  EXPECT_NEAR(frame->top(), expected.top(), 1e-9) << name;
  EXPECT_NEAR(frame->right(), expected.right(), 1e-9) << name;
  EXPECT_NEAR(frame->bottom(), expected.bottom(), 1e-9) << name;
}

// The side of the square is the longer edge of the face plus 30 recorded pixels. For the wide face
// that is 100 + 30 = 130, so it starts at 250 - 65 = 185 and 330 - 65 = 265. Recorded to decoded
// is 0.3 and decoded to box 1/3, together 0.1, which gives 18.5 and 26.5.
TEST(FcFaceAnnotations, FrameIsASquareAroundTheFaceMappedOntoTheBox) {
  const FaceModel wide = face(1, 7, {200, 300, 100, 60});
  const QSize decoded = fcDecodedImageLayoutSize(4000, 3000);
  // Side 130 recorded pixels around the centre (250, 330), at a third of a third.
  expectRect(FcFaceAnnotationLayout{{4000, 3000}, QSizeF(decoded), {400, 300}}.faceFrame(wide),
             {QPointF(18.5, 26.5), QPointF(31.5, 39.5)}, "filling box");
  // A square box letterboxes the photo: 50 above and below.
  expectRect(FcFaceAnnotationLayout{{4000, 3000}, QSizeF(decoded), {400, 400}}.faceFrame(wide),
             {QPointF(18.5, 76.5), QPointF(31.5, 89.5)}, "letterboxed");
  // A tall face takes its height for the side; a small photo is decoded at its own size.
  const FaceModel tall = face(2, 7, {10, 20, 40, 70});
  // Side 70 + 30 = 100 around the centre (30, 55), halved by the box. The left edge is (30 - 50) /
  // 2 = -10: a frame may reach beyond the photo and is not clipped.
  expectRect(FcFaceAnnotationLayout{{800, 600}, {800, 600}, {400, 300}}.faceFrame(tall),
             {QPointF(-10, 2.5), QPointF(40, 52.5)}, "small photo");
}

// Each layout spoils one of the three sizes: recorded, decoded, box. The answer is an empty
// optional rather than a frame computed from a zero size.
TEST(FcFaceAnnotations, NoFrameWithoutPositiveSizes) {
  const FaceModel model = face(1, 7);
  const FcFaceAnnotationLayout layouts[] = {
      {{0, 3000}, {1200, 900}, {400, 300}}, {{4000, 3000}, {0, 0}, {400, 300}}, {{4000, 3000}, {1200, 900}, {0, 300}}};
  for (const FcFaceAnnotationLayout& layout : layouts) EXPECT_FALSE(layout.faceFrame(model).has_value());
}

TEST(FcFaceAnnotations, WholePhotoFacesGetNoFrame) {
  FaceModel placeholder = face(1, 7);
  // The builder sets a confidence, so it has to be taken away to get a face that stands for the
  // whole photo. The next copy is made after this, so its landmark alone earns the frame.
  placeholder.confidence.reset();
  FaceModel withLandmark = placeholder;
  withLandmark.id = 2;
  withLandmark.landmarks.values[9] = 12.0;  // one point is enough to be a detected face
  FaceModel withConfidence = face(3, 7);
  EXPECT_EQ(ids(fcFramedFaces({placeholder, withLandmark, withConfidence})), (std::vector<std::int64_t>{2, 3}));
}

// The two optionals are compared as they are, so empty matches empty: a face of nobody is
// highlighted when no person is given, but not when person 7 is.
TEST(FcFaceAnnotations, HighlightedFrames) {
  struct Case {
    std::optional<std::int64_t> face;
    std::optional<std::int64_t> highlight;
    bool accent;
  };
  const Case cases[] = {{7, 7, true},
                        {8, 7, false},
                        {std::nullopt, 7, false},
                        {std::nullopt, std::nullopt, true},
                        {7, std::nullopt, false}};
  for (const Case& item : cases)
    EXPECT_EQ(fcFaceFrameHighlighted(face(1, item.face), item.highlight), item.accent)
        << item.face.value_or(-1) << " / " << item.highlight.value_or(-1);
}

TEST(FcFaceAnnotations, PaintsOutlinesInTheirColours) {
  QImage canvas(400, 300, QImage::Format_ARGB32);
  // Starting fully transparent lets an alpha of 0 prove that nothing was painted at a pixel.
  canvas.fill(Qt::transparent);
  // Frames (18.5, 26.5)-(31.5, 39.5) of person 7 and (118.5, 126.5)-(131.5, 139.5) of person 8.
  const std::vector<FaceModel> faces{face(1, 7, {200, 300, 100, 60}), face(2, 8, {1200, 1300, 100, 60})};
  QPainter painter(&canvas);
  paintFcFaceAnnotations(painter, faces, FcFaceAnnotationLayout{{4000, 3000}, {1200, 900}, {400, 300}}, 7);
  // Painting has to be finished before the pixels are read back.
  painter.end();
  // The pixel lies on the left edge of the first frame, at x 18.5 and halfway down. rgb() leaves
  // the alpha out, so only the colour is compared.
  EXPECT_EQ(canvas.pixelColor(18, 33).rgb(), QColor::fromRgba(kFcFaceFrameAccent).rgb());
  EXPECT_EQ(canvas.pixelColor(118, 133).rgb(), QColor(Qt::white).rgb());
  // Outlines only: the inside stays clear.
  EXPECT_EQ(canvas.pixelColor(25, 33).alpha(), 0);
  EXPECT_EQ(canvas.pixelColor(125, 133).alpha(), 0);
}

}  // namespace
