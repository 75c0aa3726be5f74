// Reading SVG templates: the canvas size, the slots of both passes, transforms and the path-data reader.
#include <gtest/gtest.h>

#include <QPainterPath>

#include "jigsaw/data/svg_path_data.h"
#include "jigsaw/data/svg_template_parser.h"
#include "jigsaw/data/svg_transform.h"

namespace {

// viewBox takes the whole attribute text, so a case can pass width and height attributes instead,
// or nothing. Both strings go to one arg call, so a percent sign in the first cannot be taken for
// a placeholder of the second.
QString svg(const QString& viewBox, const QString& body) {
  return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" %1>%2</svg>").arg(viewBox, body);
}

struct SizeCase {
  QString viewBoxAttribute;
  int width, height;
};

TEST(JigsawSvgParsing, CanvasSizeComesFromTheViewBoxOnly) {
  // Commas and spaces both separate the numbers. A side that is no whole number falls back to 1200
  // on its own, so 595.3 by 900 gives 1200 × 900. With three numbers both sides fall back, and
  // width and height attributes are not consulted.
  const QList<SizeCase> cases = {
      {"viewBox=\"0 0 800 1200\"", 800, 1200},  {"viewBox=\"0,0,800,1200\"", 800, 1200},
      {"viewBox=\" 0 , 0 800  1200 \"", 800, 1200}, {"viewBox=\"0 0 595.3 841.9\"", 1200, 1200},
      {"viewBox=\"0 0 595.3 900\"", 1200, 900},  {"viewBox=\"0 0 800\"", 1200, 1200},
      {"width=\"300\" height=\"200\"", 1200, 1200},
  };
  for (const SizeCase& c : cases) {
    const auto parsed = parseSvgTemplate(svg(c.viewBoxAttribute, ""), 4);
    ASSERT_TRUE(parsed.has_value()) << c.viewBoxAttribute.toStdString();
    EXPECT_EQ(parsed->width, c.width) << c.viewBoxAttribute.toStdString();
    EXPECT_EQ(parsed->height, c.height) << c.viewBoxAttribute.toStdString();
  }
}

// Keeps the order of the parse, so comparing the result also checks that the slots are sorted.
QList<int> indexesOf(const JigsawSvgParse& parse) {
  QList<int> indexes;
  for (const SvgPhotoSlot& slot : parse.slots) indexes.append(slot.index);
  return indexes;
}

// photoCount is the number passed to the parser, and bounds runs in parallel with indexes.
struct SlotCase {
  const char* name;
  QString body;
  int photoCount;
  QList<int> indexes;
  QList<QRectF> bounds;
};

TEST(JigsawSvgParsing, SlotsComeFromClipPathsThenShapesInTheirOrder) {
  // Clip paths are read first, then shapes kind by kind, paths before rects. With count 1 the path
  // slot-1 therefore wins although the rect slot-3 stands before it in the text. With count 0 one
  // slot is still taken. Nested groups turn the rect (1, 1, 4, 3) into (2, 2, 8, 6) by the inner
  // scale and then move it to x = 102. A clip path's own translate of 10 counts twice and gives x
  // = 20.
  const QList<SlotCase> cases = {
      {"a clip path slot-x has index 0 and hides the shape of the same id",
       "<defs><clipPath id=\"slot-x\"><rect x=\"0\" y=\"0\" width=\"10\" height=\"20\"/></clipPath></defs>"
       "<rect id=\"slot-x\" x=\"50\" y=\"50\" width=\"5\" height=\"5\"/>",
       4, {0}, {QRectF(0, 0, 10, 20)}},
      {"a clip path wins over a shape of its index",
       "<clipPath id=\"slot-2\"><circle cx=\"10\" cy=\"10\" r=\"5\"/></clipPath>"
       "<rect id=\"slot-2\" x=\"100\" y=\"0\" width=\"50\" height=\"50\"/>",
       4, {2}, {QRectF(5, 5, 10, 10)}},
      {"paths precede rects, and the count stops the pass",
       "<rect id=\"slot-3\" x=\"0\" y=\"0\" width=\"5\" height=\"5\"/><path id=\"slot-1\" d=\"M10 10 H30 V40 Z\"/>",
       1, {1}, {QRectF(10, 10, 20, 30)}},
      {"three clip slots with count 3 look at no shape",
       "<clipPath id=\"slot-0\"><rect width=\"1\" height=\"1\"/></clipPath>"
       "<clipPath id=\"slot-1\"><rect width=\"2\" height=\"2\"/></clipPath>"
       "<clipPath id=\"slot-2\"><rect width=\"3\" height=\"3\"/></clipPath>"
       "<rect id=\"slot-5\" width=\"9\" height=\"9\"/>",
       3, {0, 1, 2}, {QRectF(0, 0, 1, 1), QRectF(0, 0, 2, 2), QRectF(0, 0, 3, 3)}},
      {"count 0 still takes the first slot",
       "<rect id=\"slot-1\" width=\"4\" height=\"4\"/><rect id=\"slot-0\" width=\"8\" height=\"8\"/>", 0, {1},
       {QRectF(0, 0, 4, 4)}},
      {"negative and non-numeric shape ids are skipped; slots are sorted by index",
       "<rect id=\"slot--1\" width=\"1\" height=\"1\"/><rect id=\"slot-a\" width=\"1\" height=\"1\"/>"
       "<ellipse id=\"slot-4\" cx=\"10\" cy=\"10\" rx=\"4\" ry=\"2\"/><rect id=\"slot-2\" x=\"1\" width=\"1\" height=\"1\"/>",
       9, {2, 4}, {QRectF(1, 0, 1, 1), QRectF(6, 8, 8, 4)}},
      {"a polygon of four numbers is a closed figure of two points",
       "<polygon id=\"slot-0\" points=\"0,0 10,0\"/>", 4, {0}, {QRectF(0, 0, 10, 0)}},
      {"a polygon of three numbers is an empty slot at the origin",
       "<polygon id=\"slot-0\" points=\"0,0 10\"/>", 4, {0}, {QRectF()}},
      {"a polyline's lone last number is ignored",
       "<polyline id=\"slot-0\" points=\"0 0 10 5 20 30 99\"/>", 4, {0}, {QRectF(0, 0, 20, 30)}},
      {"nested group transforms apply, innermost first",
       "<g transform=\"translate(100 0)\"><g transform=\"scale(2)\"><rect id=\"slot-0\" x=\"1\" y=\"1\" width=\"4\" "
       "height=\"3\"/></g></g>",
       4, {0}, {QRectF(102, 2, 8, 6)}},
      {"a clip path's own transform is applied twice to its children",
       "<clipPath id=\"slot-0\" transform=\"translate(10 0)\"><rect width=\"5\" height=\"5\"/></clipPath>", 4, {0},
       {QRectF(20, 0, 5, 5)}},
  };
  for (const SlotCase& c : cases) {
    const auto parsed = parseSvgTemplate(svg("viewBox=\"0 0 100 100\"", c.body), c.photoCount);
    // The result is dereferenced below, so a failed parse has to end the test here.
    ASSERT_TRUE(parsed.has_value()) << c.name;
    EXPECT_EQ(indexesOf(*parsed), c.indexes) << c.name;
    // Runs to the shorter of the two lists. A wrong number of slots is reported by the index check
    // above and does not lead to a read past the end.
    for (qsizetype i = 0; i < c.bounds.size() && i < parsed->slots.size(); ++i) {
      const QRectF got = parsed->slots[i].bounds;
      EXPECT_NEAR(got.left(), c.bounds[i].left(), 1e-6) << c.name;
      EXPECT_NEAR(got.top(), c.bounds[i].top(), 1e-6) << c.name;
      EXPECT_NEAR(got.width(), c.bounds[i].width(), 1e-6) << c.name;
      EXPECT_NEAR(got.height(), c.bounds[i].height(), 1e-6) << c.name;
    }
  }
}

TEST(JigsawSvgParsing, TextThatIsNotXmlOrBadPathDataFailsTheParse) {
  EXPECT_FALSE(parseSvgTemplate("<svg><rect></svg>", 4).has_value());
  // One unreadable path fails the whole parse; the slot is not just left out.
  EXPECT_FALSE(parseSvgTemplate(svg("", "<path id=\"slot-0\" d=\"M 10 10 L oops\"/>"), 4).has_value());
  // Entities declared in a DOCTYPE are never expanded.
  const auto doctype = parseSvgTemplate(
      "<!DOCTYPE svg [<!ENTITY big \"0 0 800 600\">]><svg viewBox=\"&big;\"><rect id=\"slot-0\" width=\"1\" "
      "height=\"1\"/></svg>",
      4);
  ASSERT_TRUE(doctype.has_value());
  // The entity would have given 800. Left unexpanded it yields no numbers, so the width falls back
  // to 1200, while the document itself still parses.
  EXPECT_EQ(doctype->width, 1200);
}

struct TransformCase {
  QString text;
  QPointF from, to;
};

TEST(JigsawSvgParsing, TransformsActInTheOrderWritten) {
  // The transform written last reaches the point first: translate(10) scale(2) takes (1, 1) to (2,
  // 2) and then to (12, 2). A matrix with five numbers and the unseparated "10-5" leave the point
  // where it was. Names are matched whatever their case, and an unknown name is skipped while the
  // transforms after it still apply. With y pointing down, rotate(90) takes (1, 0) to (0, 1).
  const QList<TransformCase> cases = {
      {"translate(10) scale(2)", {1, 1}, {12, 2}},
      {"rotate(90 50 50)", {50, 0}, {100, 50}},
      {"rotate(90)", {1, 0}, {0, 1}},
      {"skewX(45)", {0, 10}, {10, 10}},
      {"skewY(45)", {10, 0}, {10, 10}},
      {"matrix(1 0 0 1 5)", {3, 4}, {3, 4}},
      {"matrix(2,0,0,3,5,6)", {1, 1}, {7, 9}},
      {"translate(10-5)", {3, 4}, {3, 4}},
      {"scale(2) , translate(1 1)", {0, 0}, {2, 2}},
      {"SCALE(3 1)", {1, 1}, {3, 1}},
      {"frobnicate(4) translate(0,7)", {0, 0}, {0, 7}},
  };
  for (const TransformCase& c : cases) {
    const QPointF got = parseSvgTransform(c.text).map(c.from);
    EXPECT_NEAR(got.x(), c.to.x(), 1e-9) << c.text.toStdString();
    EXPECT_NEAR(got.y(), c.to.y(), 1e-9) << c.text.toStdString();
  }
}

struct PathCase {
  QString data;
  QRectF bounds;
};

TEST(JigsawSvgParsing, PathDataReadsEveryCommand) {
  // S and T mirror the previous control point about the current one. After C the control (10, 10)
  // becomes (10, -10), so the curve swings from 7.5 to -7.5; after Q the control (5, 10) becomes
  // (15, -10), and the second hump reaches -5. The arc's last flag picks the side: 1 gives the
  // upper half, 0 the lower one. "M1e1-5e0l.5.5" reads as 10, -5, then 0.5, 0.5, since a sign or a
  // second decimal point starts a new number.
  const QList<PathCase> cases = {
      {"M10 10 L20 10 L20 30 Z", QRectF(10, 10, 10, 20)},
      {"m10,10 l10,0 0,20 z", QRectF(10, 10, 10, 20)},
      {"M0 0 H50 V-20 h-10 v5", QRectF(0, -20, 50, 20)},
      {"M0 0 C 0 10 10 10 10 0 S 20 -10 20 0", QRectF(0, -7.5, 20, 15)},
      {"M0 0 Q 5 10 10 0 T 20 0", QRectF(0, -5, 20, 10)},
      {"M0 50 A50 50 0 0 1 100 50", QRectF(0, 0, 100, 50)},
      {"M0 50 a50 50 0 1 0 100 0", QRectF(0, 50, 100, 50)},
      {"M1e1-5e0l.5.5", QRectF(10, -5, 0.5, 0.5)},
      {"", QRectF()},
  };
  for (const PathCase& c : cases) {
    const auto path = readSvgPathData(c.data);
    // Empty data is a valid, empty path. This differs from the malformed texts below, which give
    // no path.
    ASSERT_TRUE(path.has_value()) << c.data.toStdString();
    // boundingRect measures the curve itself. controlPointRect would include control points the
    // curve does not reach.
    const QRectF got = path->boundingRect();
    // The tolerance is far wider than in the slot checks because a painter path draws arcs as
    // Bézier curves that come close to the circle but do not match it exactly.
    EXPECT_NEAR(got.left(), c.bounds.left(), 0.05) << c.data.toStdString();
    EXPECT_NEAR(got.top(), c.bounds.top(), 0.05) << c.data.toStdString();
    EXPECT_NEAR(got.width(), c.bounds.width(), 0.05) << c.data.toStdString();
    EXPECT_NEAR(got.height(), c.bounds.height(), 0.05) << c.data.toStdString();
  }
  // The first two lack a y coordinate, the third has the arc flag 2 where 0 or 1 is allowed, and X
  // is no command.
  for (const char* bad : {"L 10", "M 10", "M 0 0 A 5 5 0 2 0 10 10", "X 1 2"})
    EXPECT_FALSE(readSvgPathData(bad).has_value()) << bad;
}

}  // namespace
