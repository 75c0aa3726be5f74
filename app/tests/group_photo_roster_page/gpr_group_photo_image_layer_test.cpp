// The group photo's face layer: its sizes against the viewport scale within their bounds, the decode size,
// labels held inside the photo, box colours by binding and hover read from the painted pixels, the seat
// rows' lines (palette, single faces, growth), the row-line animation driven by its time, and the pointer
// delivered through the window: hover, click to edit, the right-click menu and a busy roster's silence.
#include <gtest/gtest.h>

#include <QMenu>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantAnimation>
#include <memory>

#include "group_photo_roster/page/preview/gpr_face_overlay_geometry.h"
#include "group_photo_roster/page/preview/gpr_face_overlay_painter.h"
#include "group_photo_roster/page/preview/gpr_group_photo_image_layer.h"
#include "page/component/common/app_flyout_controller.h"
#include "page/component/common/fade_in_image_widget.h"
#include "support/project_pane_probe.h"
#include "widgets/widget_fixture.h"

namespace gpr_image_layer_test {
namespace {

// Tests the face layer from its pure geometry up to the widget. The first group of tests feeds
// plain values to the functions for sizes, colours, labels and row lines. The fixture then builds
// a layer over a 400 by 300 photo at scale 1, so photo, layer and image coordinates agree and a
// face's position can be used directly as a pixel or pointer position. Changes go in through
// setInputs, and results come back as rendered pixels, the hovered id, or the ids collected by the
// edit and delete callbacks.
constexpr int kWidth = 400;
constexpr int kHeight = 300;

// x and y are the top left corner of a 30 by 30 box, so a face at (100, 30) has its centre at
// (115, 45). Without a row the face has no seat; without a name and a row it gets neither label
// nor box.
GprGroupFace face(std::int64_t id, double x, double y, std::optional<std::int64_t> row,
                  std::optional<QString> name = std::nullopt, std::optional<std::int64_t> idImage = std::nullopt) {
  GprGroupFace f;
  f.id = id;
  f.x = x;
  f.y = y;
  f.width = 30;
  f.height = 30;
  f.gridRow = row;
  f.matchedName = std::move(name);
  f.idImageId = idImage;
  return f;
}

TEST(GprFaceOverlayGeometry, SizesFollowTheScaleInverselyOnlyWithinTheirBounds) {
  struct Case {
    double scale;
    double font;
    double stroke;
    double rowLine;
    double paddingX;
  };
  // Sizes grow as the view shrinks so they look steady on screen: the stroke is 2 at scale 1 and
  // 20 at 0.1. The bounds then take over: at 0.01 the stroke stops at 80 instead of 200, and the
  // font stays at 48. A scale of zero or below gives the same sizes as scale 1, which also avoids
  // a division by zero.
  for (const Case& row : {Case{0.1, 48, 20, 24, 36}, Case{1, 11, 2, 10, 5}, Case{4, 7, 1, 6, 2}, Case{0, 11, 2, 10, 5},
                          Case{-3, 11, 2, 10, 5}, Case{0.01, 48, 80, 24, 36}}) {
    SCOPED_TRACE(row.scale);
    const GprFaceOverlayMetrics m = gprFaceOverlayMetrics(row.scale);
    EXPECT_DOUBLE_EQ(m.fontSize, row.font);
    EXPECT_DOUBLE_EQ(m.strokeScale, row.stroke);
    EXPECT_DOUBLE_EQ(m.labelPaddingX, row.paddingX);
    EXPECT_DOUBLE_EQ(gprRowLineWidth(row.scale), row.rowLine);
    // The radii are derived from the bounded sizes and then bounded again. A font of 48 would give
    // 10.56 and is cut to 9, a font of 7 gives 1.54 and is raised to 2; a stroke of 20 would give
    // a box radius of 40 and is cut to 32.
    EXPECT_DOUBLE_EQ(m.labelRadius, std::min(std::max(row.font * 0.22, 2.0), 9.0));
    EXPECT_DOUBLE_EQ(m.boxRadius, std::min(std::max(2 * row.stroke, 2.0), 32.0));
  }
}

TEST(GprFaceOverlayGeometry, ThePhotoIsDecodedAtAReducedSizeNeverLargerThanItIs) {
  struct Case {
    QSize photo;
    QSize decoded;
  };
  // The cases fit one rule on the longer side: up to 3000 it is kept, above that it becomes the
  // larger of 3000 and half its length. So 4000 goes to 3000, 5999 and 6000 both land on 3000, and
  // 8000 goes to 4000. The shorter side keeps the proportion, as 100 * 3000 / 5999 rounds to 50,
  // and the portrait case shows that height counts as well as width.
  for (const Case& row : {Case{{2000, 1000}, {2000, 1000}}, Case{{4000, 3000}, {3000, 2250}},
                          Case{{5999, 100}, {3000, 50}}, Case{{6000, 4000}, {3000, 2000}},
                          Case{{8000, 6000}, {4000, 3000}}, Case{{3000, 7000}, {1500, 3500}}}) {
    SCOPED_TRACE(row.photo.width());
    EXPECT_EQ(gprGroupPhotoDecodeSize(row.photo), row.decoded);
  }
}

TEST(GprFaceOverlayGeometry, BoxColoursFollowBindingAndHover) {
  struct Case {
    bool hasIdImages;
    bool matched;
    bool hovered;
    QRgb colour;
  };
  // While the roster has no single photos the colour is white, or green under the pointer, and the
  // second case shows that a match does not bring in the bound colours. With single photos, red
  // marks an unbound face and green a bound one, each lighter when hovered.
  for (const Case& row : {Case{false, false, false, 0xFFFFFFFF}, Case{false, true, true, 0xFF00E64B},
                          Case{true, false, false, 0xFFFF4444}, Case{true, false, true, 0xFFFF8888},
                          Case{true, true, false, 0xFF2ECC71}, Case{true, true, true, 0xFF8FF0B3}}) {
    SCOPED_TRACE(QString::number(row.colour, 16).toStdString());
    EXPECT_EQ(gprFaceBoxColor(row.hasIdImages, row.matched, row.hovered).rgba(), row.colour);
  }
}

TEST(GprFaceOverlayGeometry, LabelsHaveTheirTextsAndStayInsideThePhoto) {
  const std::vector<GprGroupFace> faces = {
      face(1, 100, 100, 1), face(2, 200, 100, 1), face(3, 300, 100, 1),  // seats 1-1 .. 1-3
      face(4, 50, 200, std::nullopt, QStringLiteral("李雷")),            // a name, no seat
      face(5, 150, 200, std::nullopt),                                   // neither
      face(6, 200, 2, 2, QStringLiteral("韩梅梅")),                      // at the top edge
  };
  const GprFaceOverlayMetrics m = gprFaceOverlayMetrics(1);
  const QSizeF image(kWidth, kHeight);
  // Takes an index into faces, not an id: label(2) is the face with id 3. The whole list is passed
  // along because a seat's number depends on the other faces of its row, counted from the left.
  const auto label = [&](std::size_t i) { return gprFaceLabelOf(faces, faces[i], m, image); };
  // Fatal before the dereference, since a face may have no label at all.
  ASSERT_TRUE(label(2));
  EXPECT_EQ(label(2)->seatText, QStringLiteral("1-3"));
  EXPECT_TRUE(label(2)->name.isEmpty());
  ASSERT_TRUE(label(3));
  EXPECT_TRUE(label(3)->seatText.isEmpty());
  EXPECT_EQ(label(3)->name, QStringLiteral("李雷"));
  EXPECT_FALSE(label(4)) << "no seat and no name: no label";
  ASSERT_TRUE(label(5));
  EXPECT_EQ(label(5)->seatText, QStringLiteral("2-1"));
  EXPECT_DOUBLE_EQ(label(5)->plate.top(), 0) << "held at the photo's top, over its box";
  // The ordinary placement, for comparison with the one held at the top: the plate sits labelGap
  // above the square and is centred on it.
  const QRectF square = gprFaceSquare(faces[0], image);
  EXPECT_NEAR(label(0)->plate.bottom(), square.top() - m.labelGap, 1e-9);
  EXPECT_NEAR(label(0)->plate.center().x(), square.center().x(), 1e-9);

  struct Placement {
    QSizeF plate;
    double centreX;
    double left;
  };
  // The plate is centred on the square and then pushed inside the photo. A 60 wide plate at centre
  // 10 would start at -20 and is held at 0; at 395 it would start at 365 and is held at 400 - 60 =
  // 340; at 200 it starts at 170 untouched. A plate wider than the photo cannot fit both sides,
  // and the left edge wins.
  for (const Placement& row : {Placement{{60, 20}, 10, 0}, Placement{{60, 20}, 395, kWidth - 60},
                               Placement{{500, 20}, 200, 0}, Placement{{60, 20}, 200, 170}}) {
    SCOPED_TRACE(row.centreX);
    const QRectF sq(row.centreX - 20, 100, 40, 40);
    EXPECT_DOUBLE_EQ(gprFaceLabelRect(row.plate, sq, image, 3).left(), row.left);
  }
}

TEST(GprFaceOverlayGeometry, RowLinesJoinRowsOfTwoOrMoreInTheRepeatingPalette) {
  EXPECT_TRUE(gprRowConnectLines({face(1, 10, 10, 1)}).empty()) << "one seated face in the whole photo";
  std::vector<GprGroupFace> faces;
  for (int row = 1; row <= 8; ++row) {
    // The right-hand face goes in first, so the left to right order checked below cannot come from
    // the list's order.
    faces.push_back(face(row * 10 + 2, 200, row * 30, row));
    faces.push_back(face(row * 10 + 1, 100, row * 30, row));
  }
  faces.push_back(face(99, 10, 280, 9));  // a row of one: no line, yet it takes its colour index
  faces.push_back(face(98, 10, 10, std::nullopt));
  const std::vector<GprRowLine> lines = gprRowConnectLines(faces);
  // Eight rows of two give eight lines; the single face of row 9 and the face without a row add
  // none.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0].color.rgba(), 0xFFFF2D55u);
  EXPECT_EQ(lines[6].color.rgba(), 0xFFD946EFu);
  EXPECT_EQ(lines[7].color, lines[0].color) << "the eighth row repeats the first row's colour";
  EXPECT_EQ(lines[0].points, (QPolygonF{QPointF(115, 45), QPointF(215, 45)})) << "left to right through the centres";

  struct Growth {
    double progress;
    QPolygonF shown;
  };
  const QPolygonF path{QPointF(0, 0), QPointF(100, 0), QPointF(100, 100)};
  // Progress is a share of the whole length, not of the number of points. The path is 200 long:
  // 0.25 stops 50 along the first leg, while 0.75 covers that leg's 100 and goes 50 down the
  // second. Below 0 nothing is shown and above 1 the path is whole, so an overshooting value
  // cannot extend the line.
  for (const Growth& row : {Growth{0, {}}, Growth{-1, {}}, Growth{0.25, {QPointF(0, 0), QPointF(50, 0)}},
                            Growth{0.75, {QPointF(0, 0), QPointF(100, 0), QPointF(100, 50)}}, Growth{1, path},
                            Growth{3, path}}) {
    SCOPED_TRACE(row.progress);
    EXPECT_EQ(gprPolylinePrefix(path, row.progress), row.shown);
  }
}

// The layer is both a child of the window and owned by the unique_ptr. Were the window destroyed
// first, it would delete the layer and leave the pointer to delete it a second time, hence the
// order in TearDown.
class GprGroupPhotoImageLayerTest : public WidgetFixture {
 protected:
  void TearDown() override {
    layer.reset();
    WidgetFixture::TearDown();
  }
  // The path leads to no file, so no photo is painted and the pixels read back come from the
  // boxes, labels, lines and dimming alone. The callbacks store ids in edited and deleted, which
  // lets a test tell which face was meant as well as that something was called.
  GprImageLayerInputs inputs(std::vector<GprGroupFace> faces, bool hasIdImages = false, bool lines = false) {
    return GprImageLayerInputs{
        .imagePath = QStringLiteral("/nonexistent/group.jpg"),
        .imageWidth = kWidth,
        .imageHeight = kHeight,
        .faces = std::make_shared<const std::vector<GprGroupFace>>(std::move(faces)),
        .hasIdImages = hasIdImages,
        .viewportScale = 1,
        .showRowConnectLines = lines,
        .onEditFace = [this](const GprGroupFace& f) { edited.push_back(f.id); },
        .onDeleteFace = [this](const GprGroupFace& f) { deleted.push_back(f.id); },
    };
  }
  GprGroupPhotoImageLayer* show(GprImageLayerInputs in) {
    layer = std::make_unique<GprGroupPhotoImageLayer>(std::move(in), window.get());
    layer->move(0, 0);
    layer->show();
    settle();
    return layer.get();
  }
  QImage pixels() const {
    QImage image(layer->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // DrawChildren without DrawWindowBackground keeps the window's background out of the picture;
    // a pixel that nothing painted stays at alpha 0, which the tests use to prove absence.
    layer->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
  }
  // The middle of a square's left edge, where its stroke lies.
  static QPoint leftEdge(const GprGroupFace& f) {
    const QRectF sq = gprFaceSquare(f, QSizeF(kWidth, kHeight));
    return QPoint(static_cast<int>(sq.left()), static_cast<int>(sq.center().y()));
  }
  void moveThroughWindow(QPoint at) {
    QTest::mouseMove(window->windowHandle(), layer->mapTo(window.get(), at));
    settle();
  }
  void clickThroughWindow(QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseClick(window->windowHandle(), button, {}, layer->mapTo(window.get(), at));
    settle();
  }
  QPoint centreOf(const GprGroupFace& f) const {
    return gprFaceSquare(f, QSizeF(kWidth, kHeight)).center().toPoint();
  }

  std::unique_ptr<GprGroupPhotoImageLayer> layer;
  std::vector<std::int64_t> edited;
  std::vector<std::int64_t> deleted;
};

TEST_F(GprGroupPhotoImageLayerTest, BoxesArePaintedInTheColourOfTheirBindingAndHover) {
  const GprGroupFace bound = face(1, 60, 100, 1, QStringLiteral("甲"), 7);
  const GprGroupFace unbound = face(2, 250, 100, 1);
  const GprGroupFace bare = face(3, 160, 220, std::nullopt);
  // With single photos present, the three faces cover the three outcomes: bound is green, unbound
  // is red, and the one with neither seat nor name has no box.
  show(inputs({bound, unbound, bare}, true));
  EXPECT_EQ(layer->size(), QSize(kWidth, kHeight));
  QImage shown = pixels();
  EXPECT_EQ(shown.pixel(leftEdge(bound)), 0xFF2ECC71u);
  EXPECT_EQ(shown.pixel(leftEdge(unbound)), 0xFFFF4444u);
  EXPECT_EQ(qAlpha(shown.pixel(leftEdge(bare))), 0) << "no seat, no name: no box";

  moveThroughWindow(centreOf(unbound));
  EXPECT_EQ(layer->hoveredFaceId(), 2);
  EXPECT_EQ(layer->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(pixels().pixel(leftEdge(unbound)), 0xFFFF8888u);
  moveThroughWindow(centreOf(bare));
  EXPECT_EQ(layer->hoveredFaceId(), 3) << "a face without a box is hovered all the same";
  // The click needs no box either: the face under the pointer is the one edited.
  clickThroughWindow(centreOf(bare));
  EXPECT_EQ(edited, std::vector<std::int64_t>{3});
  // Leaves the faces. This clears the hover and also matters for the white check below, because a
  // hovered box would be green there.
  moveThroughWindow(QPoint(5, 5));
  EXPECT_FALSE(layer->hoveredFaceId());

  layer->setInputs(inputs({bound, unbound, bare}, false));
  EXPECT_EQ(pixels().pixel(leftEdge(unbound)), 0xFFFFFFFFu) << "white while the roster has no single photos";
}

TEST_F(GprGroupPhotoImageLayerTest, RowLinesGrowInDimThePhotoAndShrinkBackLeavingOnlyTheHoveredBox) {
  const GprGroupFace left = face(1, 60, 100, 1);
  const GprGroupFace right = face(2, 250, 100, 1);
  show(inputs({left, right}));
  EXPECT_FALSE(layer->rowConnectUiActive());
  // Lies on the row's centre height, 100 + 15, between the face centres at x 75 and 265. It is 125
  // of 190 along the line, about two thirds, so it is covered at full progress and bare again once
  // the line has shrunk below that.
  const QPoint onLine(200, 115);
  EXPECT_EQ(qAlpha(pixels().pixel(onLine)), 0);

  layer->setInputs(inputs({left, right}, false, true));
  QVariantAnimation* anim = layer->rowConnectAnimation();
  // Pausing takes the animation off the real clock, so its progress depends on the times set here
  // and not on the speed of the machine.
  anim->pause();
  anim->setCurrentTime(GprGroupPhotoImageLayer::kRowConnectMs);
  settle();
  EXPECT_TRUE(layer->rowConnectUiActive());
  EXPECT_DOUBLE_EQ(layer->rowConnectProgress(), 1);
  QImage shown = pixels();
  EXPECT_EQ(shown.pixel(onLine), 0xFFFF2D55u) << "the first row's colour across the row";
  // With no photo loaded, the dimming is the one thing painted at this point, away from faces and
  // line. Its alpha shows directly: 255 * 0.62 = 158.1, rounded to 158.
  EXPECT_EQ(qAlpha(shown.pixel(10, 280)), static_cast<int>(std::lround(255 * 0.62))) << "the photo dimmed";
  EXPECT_NE(shown.pixel(leftEdge(left)), 0xFFFFFFFFu) << "no box while the lines show";
  moveThroughWindow(centreOf(left));
  EXPECT_EQ(pixels().pixel(leftEdge(left)), 0xFF00E64Bu) << "the hovered face keeps its box";
  // Moves the pointer off the faces, so that the box checked at the end is white and not the
  // hovered green.
  moveThroughWindow(QPoint(5, 290));

  layer->setInputs(inputs({left, right}, false, false));
  // Turning the lines off has started the animation again, backward, so it must be paused again
  // before its time is set.
  anim->pause();
  EXPECT_EQ(anim->direction(), QAbstractAnimation::Backward);
  // Running backward, a quarter of the duration means three quarters of the shrinking are done.
  // The lines count as active until the time reaches 0, so the boxes do not return while a line is
  // still visible.
  anim->setCurrentTime(GprGroupPhotoImageLayer::kRowConnectMs / 4);
  settle();
  EXPECT_TRUE(layer->rowConnectUiActive()) << "still shrinking";
  EXPECT_GT(layer->rowConnectProgress(), 0);
  EXPECT_LT(layer->rowConnectProgress(), 1);
  EXPECT_NE(pixels().pixel(onLine), 0xFFFF2D55u) << "the line has shrunk towards its left end";
  anim->setCurrentTime(0);
  anim->stop();
  settle();
  EXPECT_FALSE(layer->rowConnectUiActive());
  EXPECT_EQ(pixels().pixel(leftEdge(left)), 0xFFFFFFFFu) << "boxes are back";
}

TEST_F(GprGroupPhotoImageLayerTest, TheRightClickMenuOffersWhatItsCallbacksAllowAndABusyRosterNone) {
  const GprGroupFace target = face(1, 100, 100, 1);
  show(inputs({target}));
  clickThroughWindow(centreOf(target), Qt::RightButton);
  // The open menu is fetched from the layer's controller; the check below is fatal because the
  // loop and the click dereference it.
  QMenu* menu = layer->faceMenu().openMenu();
  ASSERT_NE(menu, nullptr);
  QStringList texts;
  QAction* remove = nullptr;
  for (QAction* action : menu->actions()) {
    texts << action->text();
    if (action->text() == QStringLiteral("删除")) remove = action;
  }
  EXPECT_EQ(texts, (QStringList{QStringLiteral("编辑"), QStringLiteral("删除")}));
  // The menu is a window of its own, so the click goes to its window handle in menu coordinates,
  // and the window has to be exposed before it can take one.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
  QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, menu->actionGeometry(remove).center());
  settle();
  EXPECT_EQ(deleted, std::vector<std::int64_t>{1});
  EXPECT_FALSE(layer->faceMenu().isOpen());
  // Neither the right press nor the choice of delete may count as a click to edit.
  EXPECT_TRUE(edited.empty());

  GprImageLayerInputs busy = inputs({target});
  // An empty callback is how the layer is told that an action is unavailable. With both empty, the
  // right click has nothing to list and the left click has nothing to call.
  busy.onEditFace = {};
  busy.onDeleteFace = {};
  layer->setInputs(std::move(busy));
  clickThroughWindow(centreOf(target), Qt::RightButton);
  EXPECT_FALSE(layer->faceMenu().isOpen()) << "no callbacks: no menu";
  clickThroughWindow(centreOf(target));
  EXPECT_TRUE(edited.empty());
}

TEST_F(GprGroupPhotoImageLayerTest, ARebuildWithoutTheHoveredFaceClearsTheHover) {
  const GprGroupFace first = face(1, 100, 100, 1);
  const GprGroupFace second = face(2, 250, 100, 1);
  show(inputs({first, second}));
  moveThroughWindow(centreOf(second));
  ASSERT_EQ(layer->hoveredFaceId(), 2);
  // A new list with the same ids: the hover is kept by id, so replacing the face objects does not
  // lose it.
  layer->setInputs(inputs({first, second}));
  EXPECT_EQ(layer->hoveredFaceId(), 2) << "kept while the face remains";
  // The pointer has not moved, so the hover must be cleared by setInputs itself; otherwise the
  // layer would go on naming a face it no longer has.
  layer->setInputs(inputs({first}));
  EXPECT_FALSE(layer->hoveredFaceId());
}

TEST_F(GprGroupPhotoImageLayerTest, ThePhotoIsDecodedOffTheUiThreadAndOnlyTheCurrentPathIsShown) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // Saved as PNG, which is lossless, so the colour can be compared exactly after decoding. The
  // lambda returns a value, which rules out ASSERT inside it; a failed save is reported by EXPECT.
  const auto writePhoto = [&folder](const QString& name, QColor colour) {
    QImage photo(kWidth, kHeight, QImage::Format_RGB32);
    photo.fill(colour);
    const QString path = folder.path() + u'/' + name;
    EXPECT_TRUE(photo.save(path, "PNG"));
    return path;
  };
  const QString first = writePhoto(QStringLiteral("first.png"), Qt::red);
  const QString second = writePhoto(QStringLiteral("second.png"), Qt::blue);
  GprImageLayerInputs in = inputs({face(1, 100, 100, 1)});
  in.imagePath = first;
  layer = std::make_unique<GprGroupPhotoImageLayer>(in, window.get());
  in.imagePath = second;
  layer->setInputs(in);  // before the first decode can have answered: no event has been handled yet
  layer->show();
  ASSERT_TRUE(test_support::settleUntil([this] { return layer->photo() && !layer->photo()->image().isNull(); }));
  // Handles remaining events after the photo has appeared, giving a late answer for the first path
  // the chance to replace it wrongly.
  settle();
  EXPECT_EQ(layer->photo()->image().size(), QSize(kWidth, kHeight)) << "below 3000 pixels: its own size";
  EXPECT_EQ(layer->photo()->image().pixel(5, 5), QColor(Qt::blue).rgb()) << "the earlier path's late answer is dropped";
  EXPECT_EQ(layer->photo()->geometry(), layer->rect());
}

}  // namespace
}  // namespace gpr_image_layer_test
