// The face frames, labels and highlight veil of the preview, painted onto offscreen images.
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "optimal_group_photo/preview/ogp_closed_eye_dim_painter.h"
#include "optimal_group_photo/preview/ogp_corner_badges.h"
#include "optimal_group_photo/preview/ogp_face_box_painter.h"
#include "optimal_group_photo/preview/ogp_face_label.h"
#include "optimal_group_photo/preview/ogp_outline_progress.h"

namespace {

// A 400 × 200 photo shown at its own size: content and photo pixels coincide.
constexpr QSizeF kPhoto{400, 200};

// The head angles are set to 0 only when pose data is asked for; otherwise they keep the model's
// defaults. The frame test relies on that difference, since a closed eye without pose data gets no
// mark there.
OgpFaceModel face(std::int64_t id, double x, double y, double side, bool closedEye = false, bool pose = false) {
  OgpFaceModel model;
  model.id = id;
  model.x = x;
  model.y = y;
  model.width = side;
  model.height = side;
  model.hasClosedEye = closedEye;
  if (pose) {
    model.headPitchDeg = 0;
    model.headYawDeg = 0;
    model.headRollDeg = 0;
  }
  return model;
}

// Each call makes a new shared object, so two calls with equal contents give lists that differ by
// pointer. The repaint test depends on this.
OgpFaceList faces(std::vector<OgpFaceModel> list) {
  return std::make_shared<const std::vector<OgpFaceModel>>(std::move(list));
}

OgpFaceIdSet ids(QSet<std::int64_t> set) { return std::make_shared<const QSet<std::int64_t>>(std::move(set)); }

// A new QImage holds undefined pixels, so the fill is needed before two canvases can be compared
// or searched for light pixels.
QImage canvas() {
  QImage image(kPhoto.toSize(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::black);
  return image;
}

template <class Painter>
QImage paint(const Painter& painter) {
  QImage image = canvas();
  QPainter on(&image);
  painter.paint(on, kPhoto);
  return image;
}

// Image size and canvas size are equal, so face coordinates can be read directly as pixels in the
// checks. The set of replaced faces is empty but not null; tests overwrite the members they are
// about.
OgpFaceBoxPainter boxes(OgpFaceList list) {
  OgpFaceBoxPainter painter;
  painter.faces = std::move(list);
  painter.imageSize = kPhoto;
  painter.canvasSize = kPhoto;
  painter.baseStrokeWidth = 2;
  painter.replacedFaceIds = ids({});
  return painter;
}

// The frame of a face at (x, y) with side s is the box grown by 15 a side: its left edge runs at x − 15.
QRgb leftEdge(const QImage& image, const OgpFaceModel& f) {
  // For a face at (60, 60) with side 40 this reads pixel (45, 80). The value only goes into
  // failure messages; the checks themselves scan a strip around the edge.
  return image.pixel(int(f.x - 15), int(f.y + f.height / 2));
}

// Alpha is masked out and the colour must match exactly, so blended edge pixels do not count. The
// area is not clamped here and has to lie inside the image.
bool anyPixelOf(const QImage& image, QRect area, QRgb colour) {
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) return true;
  return false;
}

// The area is clamped to the image, so it may reach past the border. The threshold of 100 lies
// below the grey values of all three frame colours used here: white 255, red about 132 and green
// about 126.
bool anyLightPixel(const QImage& image, QRect area) {
  for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y)
    for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x)
      if (qGray(image.pixel(x, y)) > 100) return true;
  return false;
}

TEST(OgpFaceLabelTest, SizesStayConstantOnScreenWithinTheirLimits) {
  struct Case {
    double scale, font, insetX, insetY, gap, radius, border;
  };
  // Scales 4 and 0.1 reach the limits: a font of 11 would become 2.75 and 110, but 7 and 48 are
  // expected. Scale 0 cannot be divided by and must give the same sizes as scale 1.
  for (const Case& c : {Case{4, 7, 2, 1, 2, 2, 0.5}, Case{0.1, 48, 36, 20, 28, 9, 6}, Case{1, 11, 5, 2.5, 8, 2.42, 1},
                        Case{0, 11, 5, 2.5, 8, 2.42, 1}}) {
    const OgpFaceLabelMetrics m = ogpFaceLabelMetrics(c.scale);
    EXPECT_DOUBLE_EQ(m.fontSize, c.font) << c.scale;
    EXPECT_DOUBLE_EQ(m.insetX, c.insetX) << c.scale;
    EXPECT_DOUBLE_EQ(m.insetY, c.insetY) << c.scale;
    EXPECT_DOUBLE_EQ(m.gap, c.gap) << c.scale;
    EXPECT_NEAR(m.cornerRadius, c.radius, 1e-9) << c.scale;
    EXPECT_DOUBLE_EQ(m.borderWidth, c.border) << c.scale;
  }
}

TEST(OgpFaceLabelTest, PillsStayInsideTheCanvas) {
  const OgpFaceLabelMetrics m = ogpFaceLabelMetrics(1);  // insets 5 and 2.5, gap 8
  const QSizeF text(20, 13);                             // pill 30 × 18
  struct Case {
    QRectF frame;
    QSizeF canvas;
    double offset;
    QRectF pill;
  };
  for (const Case& c : {
           // The frame's centre is at x 120, so the pill starts at 120 − 15 = 105, and its top is
           // 100 − 8 − 18 = 74. In the narrow canvas the right limit would be 20 − 30 = −10, so
           // the left limit of 0 has to win.
           Case{{100, 100, 40, 40}, {400, 200}, 0, {105, 74, 30, 18}},   // centred, 8 above
           Case{{100, 10, 40, 40}, {400, 200}, 0, {105, 0, 30, 18}},     // at the top edge: pushed down to 0
           Case{{380, 100, 40, 40}, {400, 200}, 0, {370, 74, 30, 18}},   // at the right edge: moved left
           Case{{0, 100, 10, 10}, {20, 200}, 0, {0, 74, 30, 18}},        // wider than the canvas: never beyond 0
           Case{{100, 100, 40, 40}, {400, 200}, -6, {105, 68, 30, 18}},  // raised while it fades in
       }) {
    EXPECT_EQ(ogpFaceLabelPill(c.frame, text, c.canvas, m, c.offset), c.pill) << c.frame.x() << "," << c.frame.y();
  }
}

TEST(OgpFaceLabelTest, NothingIsDrawnAtZeroProgress) {
  QImage image = canvas();
  {
    // The inner block ends the painter before the image is compared.
    QPainter painter(&image);
    ogpDrawFaceLabelAboveBox(painter, {100, 100, 40, 40}, QStringLiteral("闭眼"), kPhoto, 1, 0, 0);
  }
  EXPECT_EQ(image, canvas());
  {
    QPainter painter(&image);
    // The same call at full progress proves that the blank result above comes from the progress
    // and not from a label that never shows.
    ogpDrawFaceLabelAboveBox(painter, {100, 100, 40, 40}, QStringLiteral("闭眼"), kPhoto, 1, 1, 0);
  }
  EXPECT_TRUE(anyLightPixel(image, {100, 70, 40, 28}));  // white text in the pill above the frame
}

TEST(OgpOutlineProgressTest, TheLeadingPartGrowsWithTheFraction) {
  QPainterPath outline;
  outline.addRoundedRect(QRectF(0, 0, 100, 60), 8, 8);
  const double whole = outline.length();
  // The outline is about 306 long (256 of straight sides and 50 of corners), so half of it must
  // measure 153 give or take 3. The tolerance is there because curve lengths are approximated.
  for (double fraction : {0.1, 0.5, 0.9}) {
    EXPECT_NEAR(ogpLeadingPartOfPath(outline, fraction).length(), whole * fraction, whole * 0.01) << fraction;
  }
  QImage image = canvas();
  {
    QPainter painter(&image);
    ogpDrawRRectStrokeProgress(painter, {50, 50, 100, 60}, 8, QPen(Qt::white, 2), 0);
  }
  EXPECT_EQ(image, canvas());
}

TEST(OgpFaceBoxPainterTest, WhichFramesAreDrawnAndInWhatColour) {
  const OgpFaceModel closed = face(1, 60, 60, 40, true, true);   // closed eyes with pose data: marked
  const OgpFaceModel plain = face(2, 180, 60, 40, false, true);  // no defect
  const OgpFaceModel noPose = face(3, 300, 60, 40, true);        // closed eyes, no pose data: no mark
  struct Case {
    const char* name;
    bool issueMode, showAll;
    std::optional<std::int64_t> hovered;
    QSet<std::int64_t> replaced;
    QRgb closedColour, plainColour, noPoseColour;  // 0: no frame
  };
  // The value 0 is reserved for "no frame", so a frame colour in this table must never be 0.
  const QRgb kWhite = 0xFFFFFFFF, kGreen = 0xFF00E64B, kRed = 0xFFFF4444;
  for (const Case& c : {
           Case{"all frames", false, true, {}, {}, kWhite, kWhite, kWhite},
           Case{"hidden frames", false, false, {}, {}, 0, 0, 0},
           Case{"hidden frames, hovered", false, false, 2, {}, 0, kGreen, 0},
           Case{"replaced outside the highlight", false, true, {}, {2}, kWhite, kGreen, kWhite},
           Case{"highlight", true, true, {}, {}, kRed, 0, 0},
           Case{"highlight, unmarked face hovered", true, true, 2, {}, kRed, kGreen, 0},
           Case{"highlight, replaced marked face", true, true, {}, {1}, kGreen, 0, 0},
       }) {
    // A fresh painter for each case keeps flags and sets from leaking into the next one. In the
    // highlight cases showAll is true as well, yet unmarked faces stay hidden: the highlight takes
    // precedence, and only hovering brings such a frame back.
    OgpFaceBoxPainter painter = boxes(faces({closed, plain, noPose}));
    painter.issueMode = c.issueMode;
    painter.showAllBoxes = c.showAll;
    painter.hoveredFaceId = c.hovered;
    painter.replacedFaceIds = ids(c.replaced);
    const QImage image = paint(painter);
    for (const auto& [f, colour] : {std::pair{closed, c.closedColour}, {plain, c.plainColour}, {noPose, c.noPoseColour}}) {
      // The strip is five pixels wide and centred on the frame's left edge: columns 43 to 47 and
      // rows 70 to 89 for the first face. It stays clear of the corners, of the label above and of
      // the neighbouring frames.
      const QRect edge(int(f.x - 17), int(f.y + 10), 5, 20);
      if (colour == 0) {
        // Absence is tested by brightness rather than by one colour, so a frame drawn in a wrong
        // colour fails too.
        EXPECT_FALSE(anyLightPixel(image, edge)) << c.name << " face " << f.id;
      } else {
        EXPECT_TRUE(anyPixelOf(image, edge, colour)) << c.name << " face " << f.id << " " << std::hex << leftEdge(image, f);
      }
    }
  }
}

TEST(OgpFaceBoxPainterTest, LabelsWaitForTheTraceAndNameTheMark) {
  const OgpFaceModel closed = face(1, 60, 80, 40, true, true);
  // The area ends at row 59, so the frame's own stroke around row 65 cannot be mistaken for a
  // label.
  const QRect labelArea(40, 30, 80, 30);  // above the frame (top at 65)
  struct Case {
    double stroke, label;
    bool drawn;
  };
  // The middle case has full label progress but a half-drawn frame, and still no label may appear.
  for (const Case& c : {Case{1, 1, true}, Case{0.5, 1, false}, Case{1, 0, false}}) {
    OgpFaceBoxPainter painter = boxes(faces({closed}));
    painter.issueMode = true;
    painter.strokeProgress = c.stroke;
    painter.labelProgress = c.label;
    EXPECT_EQ(anyLightPixel(paint(painter), labelArea), c.drawn) << c.stroke << " " << c.label;
  }
}

TEST(OgpFaceBoxPainterTest, RepaintsOnlyForChangedValuesOrNewObjects) {
  const OgpFaceList list = faces({face(1, 10, 10, 20)});
  const OgpFaceBoxPainter before = boxes(list);
  // Copies share the same list and set objects, which is why the unchanged copy below needs no
  // repaint.
  OgpFaceBoxPainter same = before;
  EXPECT_FALSE(same.shouldRepaint(before));
  // Lists are told apart by object, not by contents, so a caller that rebuilds an equal list
  // triggers a repaint.
  same.faces = faces(*list);  // equal contents, another object
  EXPECT_TRUE(same.shouldRepaint(before));
  OgpFaceBoxPainter hovered = before;
  hovered.hoveredFaceId = 1;
  EXPECT_TRUE(hovered.shouldRepaint(before));
  OgpFaceBoxPainter traced = before;
  traced.strokeProgress = 0.5;
  EXPECT_TRUE(traced.shouldRepaint(before));
}

TEST(OgpClosedEyeDimTest, CutoutsLieJustInsideTheFrame) {
  struct Case {
    QRectF frame;
    double inset;
    OgpRoundedRect hole;
  };
  // The numbers fit an outer radius of twice the inset, held between 2 and 32, less the inset: 6 −
  // 3, 32 − 20 and 2 − 0.5. A 4 wide frame would shrink to −2, so it is kept whole and its radius
  // stays 6.
  for (const Case& c : {
           Case{{0, 0, 100, 100}, 3, {{3, 3, 94, 94}, 3}},      // radius 6 less the inset
           Case{{0, 0, 100, 100}, 20, {{20, 20, 60, 60}, 12}},  // radius capped at 32
           Case{{0, 0, 4, 4}, 3, {{0, 0, 4, 4}, 6}},            // nothing left: the frame itself
           Case{{0, 0, 100, 100}, 0.5, {{0.5, 0.5, 99, 99}, 1.5}},
       }) {
    EXPECT_EQ(ogpClosedEyeHighlightCutoutRRect(c.frame, c.inset), c.hole) << c.inset;
  }
}

TEST(OgpClosedEyeDimTest, TheVeilDarkensThePhotoAndSparesHighlightedFaces) {
  QImage white(kPhoto.toSize(), QImage::Format_ARGB32_Premultiplied);
  const OgpFaceModel closed = face(1, 60, 60, 40, true, true);
  const OgpFaceModel plain = face(2, 200, 60, 40, false, true);
  struct Case {
    std::vector<OgpFaceModel> list;
    double progress;
    int closedGrey, plainGrey;  // grey at each face's centre over white
  };
  // Black at 74 percent over white: 255 × 0.74 = 188.7, rounded to 189, leaves a grey of 66.
  const int veiled = 255 - qRound(255 * 0.74);
  // The second case has no highlighted face, and the veil must then cover the whole photo without
  // a hole.
  for (const Case& c : {Case{{closed, plain}, 1, 255, veiled}, Case{{plain}, 1, veiled, veiled},
                        Case{{closed, plain}, 0, 255, 255}}) {
    OgpClosedEyeDimOverlayPainter dim;
    dim.faces = faces(c.list);
    dim.imageSize = kPhoto;
    dim.canvasSize = kPhoto;
    dim.baseStrokeWidth = 2;
    dim.enabled = true;
    dim.progress = c.progress;
    dim.replacedFaceIds = ids({});
    // The image is shared by all cases, so it is made white again each time; otherwise the veils
    // would add up.
    white.fill(Qt::white);
    {
      QPainter painter(&white);
      dim.paint(painter, kPhoto);
    }
    EXPECT_NEAR(qGray(white.pixel(80, 80)), c.closedGrey, 2) << c.progress;
    EXPECT_NEAR(qGray(white.pixel(220, 80)), c.plainGrey, 2) << c.progress;
    // This point lies outside both frames and shows the veil, or its absence, on the bare photo.
    EXPECT_NEAR(qGray(white.pixel(350, 180)), c.progress > 0 ? veiled : 255, 2);
  }
}

TEST(OgpStarCornerBadgeTest, OneStarPerRatingPointAndNoneBelowOne) {
  struct Case {
    int rating;
    QSize size;  // icon size 9: padding 3, stars 1 apart
  };
  // Three stars need 2 × 3 + 3 × 9 + 2 × 1 = 35 in width. The same sum for rating 0 would give 5,
  // so ratings below one need a case of their own to yield an empty size.
  for (const Case& c : {Case{0, {0, 0}}, Case{-1, {0, 0}}, Case{1, {15, 15}}, Case{3, {35, 15}}}) {
    const OgpStarCornerBadge badge(c.rating);
    EXPECT_EQ(badge.sizeHint(), c.size) << c.rating;
  }
  QImage image(35, 15, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    ogpPaintStarCornerBadge(painter, {0, 0}, 3, 9);
  }
  for (int star = 0; star < 3; ++star) {
    // Stars repeat every 10 pixels (9 plus the gap of 1), so the sampled columns are 7, 17 and 27.
    const QRgb centre = image.pixel(3 + star * 10 + 4, 8);
    EXPECT_GT(qRed(centre), 200) << star;  // yellow #FFD54F
    // The white background would pass the red check as well; low blue is what proves that a star
    // was painted.
    EXPECT_LT(qBlue(centre), 120) << star;
  }
  // This pixel lies in the padding, before the first star begins at 3, so only the box can have
  // darkened it.
  EXPECT_LT(qGray(image.pixel(1, 1)), 160);  // the dark box behind
}

}  // namespace
