// The name sheet: its sizes, rows and layout test on hand-placed rosters, the width search on crowded
// rows, the painted PNG as Pillow reads it, and the export through the open project with the save
// chooser and the overlay scripted.
#include <QDir>

#include <cmath>

#include "group_photo_roster/controller/gpr_name_sheet_image.h"
#include "group_photo_roster_controller/gpr_detail_fixture.h"
#include "python_run.h"
#include "run_until_done.h"

namespace gpr_name_sheet_test {
namespace {

using test_support::runPython3Snippet;
using test_support::runUntilDone;

// Builds a face box 80 wide centred on centerX, so a centre of 0 gives x = -40, partly outside the
// photo. All faces share one y, so the row they are drawn in comes from gridRow and not from their
// height in the photo.
GprGroupFace seatedFace(std::int64_t id, double centerX, std::int64_t row, std::optional<QString> name) {
  GprGroupFace face;
  face.id = id;
  face.x = centerX - 40;
  face.width = 80;
  face.y = 500;
  face.height = 80;
  face.gridRow = row;
  face.matchedName = std::move(name);
  return face;
}

// The progress percentage expected when the search tries a sheet width: 4000 gives about 16.93,
// 8000 about 19.86 and 16000 about 25.72. Even the widest sheet, 16384, gives 26, which stays
// below the closing 28 or 30.
double widthStep(double width) { return width / 16384 * 12 + 14; }

// The scale is 2 until the doubled width would pass 16384, then 16384 / width: 16000 gives 1.024,
// and the height of 4000 becomes 4096. It does not drop below 1, so a sheet 100000 high keeps its
// height at scale 1.
TEST(GprNameSheetLayout, RasterScaleKeepsTheLongSideWithin16384) {
  struct Case {
    double width, height, scale;
    int pixelWidth, pixelHeight;
  } const cases[] = {
      {2000, 1500, 2, 4000, 3000},
      {8000, 6000, 2, 16000, 12000},
      {16000, 4000, 1.024, 16384, 4096},
      {16384, 9000, 1, 16384, 9000},
      {16384, 100000, 1, 16384, 100000},
  };
  // The scale is compared as a double, and the rounded products show that the bitmap also gets
  // whole pixel sizes: 16000 * 1.024 must round to exactly 16384.
  for (const Case& c : cases) {
    const double k = gprExportRasterScale(c.width, c.height);
    EXPECT_DOUBLE_EQ(k, c.scale) << c.width << "x" << c.height;
    EXPECT_EQ(std::lround(c.width * k), c.pixelWidth);
    EXPECT_EQ(std::lround(c.height * k), c.pixelHeight);
  }
  // The start height gives the sheet the photo's proportions: 2000 * 3000 / 4000 = 1500. The two
  // calls below push the same ratio past both ends, to about 1.6 billion and to 0.02, and expect
  // it clamped.
  EXPECT_EQ(gprNameSheetStartHeight(2000, 4000, 3000), 1500);
  EXPECT_EQ(gprNameSheetStartHeight(16384, 1, 100000), 100000) << "held to the tallest height";
  EXPECT_EQ(gprNameSheetStartHeight(2000, 100000, 1), 1) << "held to one pixel";
}

// The faces are passed in neither id nor position order, two of them share centre 900, and no one
// has row 2, so sorting, tie-breaking and the unused row are all exercised by one plan.
TEST(GprNameSheetLayout, RowsAreTheSeatedRowsBackToFrontWithBlankNamesKeptAsSpace) {
  const std::vector<GprGroupFace> faces = {
      seatedFace(7, 900, 1, QStringLiteral(" 王五 ")), seatedFace(3, 900, 1, QStringLiteral("李四")),
      seatedFace(5, 100, 1, std::nullopt),             seatedFace(2, 600, 3, QStringLiteral("  ")),
  };
  // Zero photo sizes and a title of two spaces are passed on purpose: the size must not end up as
  // a divisor of zero, and the blank title must fall back to the default one checked further down.
  const GprNameSheetPlan plan(0, 0, faces, QStringLiteral("  "));

  EXPECT_EQ(plan.photoWidth(), 1) << "a missing size counts as one pixel";
  ASSERT_EQ(plan.rowCount(), 3) << "the row nobody holds is drawn too";
  EXPECT_TRUE(plan.row(2).empty());
  std::vector<std::int64_t> order;
  QStringList names;
  for (const GprNameSheetFace& face : plan.row(1)) {
    order.push_back(face.id);
    names.append(face.name);
  }
  EXPECT_EQ(order, (std::vector<std::int64_t>{5, 3, 7})) << "equal centres stand by id";
  // Names are trimmed, and a missing name becomes one ideographic space (U+3000) instead of an
  // empty string, so the person still holds a place in the row. Row 3 below shows the same for a
  // name made of spaces.
  EXPECT_EQ(names, (QStringList{QString(QChar(0x3000)), QStringLiteral("李四"), QStringLiteral("王五")}));
  EXPECT_EQ(plan.row(3)[0].name, QString(QChar(0x3000)));
  EXPECT_EQ(plan.titleText(), QStringLiteral("合影名单"));
  EXPECT_EQ(GprNameSheetPlan::rowLabel(2), QStringLiteral("第二排"));
  // Twelve is written as ten-two, without a leading one, so the label has two numeral characters
  // between the first and the last.
  EXPECT_EQ(GprNameSheetPlan::rowLabel(12), QStringLiteral("第十二排"));

  // The U+3000 placeholder has to pass through measuring without being trimmed away, or an unnamed
  // person would get a column of no width and the neighbours could close up over the place.
  const GprVerticalText blank = plan.measureVertical(QString(QChar(0x3000)), plan.font(22, 500));
  EXPECT_EQ(blank.chars.size(), 1) << "the blank name still takes a column";
  EXPECT_GT(blank.widest, 0);
  // The first character lies outside the basic plane and takes two QChars, so the string is three
  // units long. Counting units instead of characters would make the column one row too tall and
  // split the glyph.
  const GprVerticalText paired = plan.measureVertical(QString::fromUcs4(U"𠀋字"), plan.font(22, 500));
  EXPECT_EQ(paired.chars.size(), 2) << "a surrogate pair is one character";
  // A column is characters * font size * line factor plus a fixed padding: 2 * 22 * 1.22 + 10 =
  // 63.68 for the name and 2 * 24 * 1.12 + 12 = 65.76 for the label.
  EXPECT_DOUBLE_EQ(plan.nameColumnHeight(paired, 22), 2 * 22 * 1.22 + 10);
  EXPECT_DOUBLE_EQ(plan.labelColumnHeight(paired, 24), 2 * 24 * 1.12 + 12);
}

TEST(GprNameSheetLayout, TheLayoutTestWeighsUnclampedPositionsAndTheHeightLimit) {
  const double s = 1;
  const GprNameSheetSizes sizes = GprNameSheetSizes::at(s);
  const double width = 2000;
  // Two one-character names: how far apart their centres must map to stand clear.
  const GprNameSheetPlan probe(1000, 1000, {seatedFace(1, 500, 1, QStringLiteral("甲"))}, QString());
  // The names area starts after the side margin and label column and ends one side margin before
  // the right edge. The photo's full width is mapped onto it, so distances between faces scale by
  // namesWidth / 1000 here.
  const double left = probe.namesLeft(sizes);
  const double namesWidth = width - left - sizes.sideMargin;
  const double column = GprNameSheetPlan::columnWidth(probe.measureVertical(QStringLiteral("甲"), probe.font(sizes.nameFont, 500)));
  // Two columns stand clear when their centres are a column width plus 6 apart. Dividing by
  // namesWidth and multiplying by the photo width of 1000 turns that sheet distance back into
  // photo pixels, and the cases then go 2 percent to either side of it.
  const double clear = column + 6;
  const double photoGap = clear / namesWidth * 1000;
  struct Case {
    const char* name;
    double firstCenter, gap;
    bool fits;
  } const cases[] = {
      // At the left edge both columns would be pushed inside and touch, yet their centres stand clear.
      {"at the edge, just clear", 0, photoGap * 1.02, true},
      {"mid-row, just clear", 400, photoGap * 1.02, true},
      {"mid-row, just short", 400, photoGap * 0.98, false},
  };
  for (const Case& c : cases) {
    const GprNameSheetPlan plan(1000, 1000,
                                {seatedFace(1, c.firstCenter, 1, QStringLiteral("甲")),
                                 seatedFace(2, c.firstCenter + c.gap, 1, QStringLiteral("乙"))},
                                QString());
    // The height limit of 1e9 cannot be reached, so a refusal here can come only from the two
    // columns standing too close.
    EXPECT_EQ(plan.tryLayout(s, width, 1e9).has_value(), c.fits) << c.name;
  }
  // One face per row means no neighbours to collide with, so from here on the outcome depends on
  // the height, and at the end on the width of the names area.
  const GprNameSheetPlan twoRows(1000, 1000,
                                 {seatedFace(1, 300, 1, QStringLiteral("甲")), seatedFace(2, 700, 2, QStringLiteral("乙"))},
                                 QString());
  const std::optional<GprNameSheetFit> fit = twoRows.tryLayout(s, width, 1e9);
  ASSERT_TRUE(fit.has_value());
  // Each row brings its own line, but the row gap stands between rows, so two rows count two line
  // widths and one gap. The title's height is taken from the fit because it depends on how many
  // lines the title needed.
  const double expected = sizes.topMargin + fit->title.height + sizes.titleGap + 2 * twoRows.rowHeight(sizes) +
                          2 * sizes.lineWidth + sizes.rowGap + sizes.bottomMargin;
  EXPECT_NEAR(fit->height, expected, 1e-9);
  EXPECT_EQ(fit->title.lines, QStringList{QStringLiteral("合影名单")});
  EXPECT_TRUE(twoRows.tryLayout(s, width, fit->height - 0.4).has_value()) << "half a pixel of slack";
  EXPECT_FALSE(twoRows.tryLayout(s, width, fit->height - 0.6).has_value());
  // The width is put together from both side margins, the label column, its gap and 79, which
  // leaves exactly 79 for names, one short of the least allowed. The height is unlimited, so that
  // cannot be the cause.
  EXPECT_FALSE(twoRows.tryLayout(s, 2 * sizes.sideMargin + twoRows.labelColumnWidth(sizes) + sizes.labelGap + 79, 1e9))
      << "a names area under 80 wide";
}

TEST(GprNameSheetLayout, ALongTitleWrapsToAtMostEightCentredLines) {
  // Four hundred full-width characters are far more than eight lines can hold, so the title
  // reaches the line cap and the rest of it is not laid out.
  const GprNameSheetPlan plan(1000, 1000, {seatedFace(1, 500, 1, QStringLiteral("甲"))}, QString(400, QChar(0x5B57)));
  const GprNameSheetSizes sizes = GprNameSheetSizes::at(1);
  const GprNameSheetTitle title = plan.layoutTitle(sizes, 2000);
  EXPECT_EQ(title.lines.size(), 8);
  // The title may use the sheet width less 80, here 1920. The 1e-9 absorbs rounding in the
  // measured text width.
  EXPECT_LE(title.width, 2000 - 80 + 1e-9);
  EXPECT_DOUBLE_EQ(title.height, 8 * sizes.titleFont * 1.22);
}

// Two names per row whose photo gap decides the narrowest sheet that holds them.
TEST(GprNameSheetLayout, CrowdedRowsWidenTheSheetAfterTheWidestProbe) {
  // The gap is in photo pixels on a photo 10000 wide. A gap of 50 maps to under 20 units on a
  // sheet 4000 wide and under 40 on one 8000 wide, so halving the gap roughly doubles the sheet
  // needed. A gap of 10 stays under 17 even at 16384, and no width helps.
  struct Case {
    double gap;
    std::optional<double> width;
    std::vector<double> steps;
  } const cases[] = {
      {1000, 2000, {6, 28}},
      {50, 8000, {6, 10, 14, widthStep(4000), widthStep(8000), 30}},
      {20, 16000, {6, 10, 14, widthStep(4000), widthStep(8000), widthStep(16000), 30}},
      {10, std::nullopt, {6, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gap);
    const GprNameSheetPlan plan(10000, 3000,
                                {seatedFace(1, 5000, 1, QStringLiteral("张")),
                                 seatedFace(2, 5000 + c.gap, 1, QStringLiteral("李"))},
                                QStringLiteral("三年二班"));
    std::vector<double> steps;
    // The callback records each percentage in order, so the list shows the path the search took. A
    // first width that fits reports 6 and 28. Otherwise 10 comes next, and when no layout exists
    // the list stops there, before any wider sheet is tried.
    const auto layout = runUntilDone(
        gprPickNameSheetLayout(plan, [&](double percent, const QString&) { steps.push_back(percent); }));
    // The vectors are compared exactly, without a tolerance, so widthStep has to produce the very
    // same doubles as the search. Regrouping its arithmetic could break this in the last bit.
    EXPECT_EQ(steps, c.steps);
    if (c.width) {
      ASSERT_TRUE(layout.has_value());
      EXPECT_EQ(layout->layoutW, *c.width);
      EXPECT_EQ(layout->outHiFixed, gprNameSheetStartHeight(*c.width, 10000, 3000)) << "the first height held";
      // The returned scale, width and height are put through the layout test again: the result
      // must hold by itself and not just as a value from inside the search.
      EXPECT_TRUE(plan.tryLayout(layout->scale, layout->layoutW, layout->outHiFixed));
      // A span of 2.02 halved 21 times leaves about 0.00000096. Adding that little to the scale
      // must already make the layout fail, or the search stopped too early.
      EXPECT_FALSE(plan.tryLayout(layout->scale + 2.02 / (1 << 21), layout->layoutW, layout->outHiFixed))
          << "the scale is the largest the bisection could find";
    } else {
      ASSERT_FALSE(layout.has_value());
      EXPECT_EQ(layout.error(), QStringLiteral("无法排布名单"));
    }
  }
}

// Per box x0 y0 x1 y1: the count of dark pixels, their mean x and their least x; first the size, the
// corner and a pixel of the label column given as the last two numbers.
const char kDarkColumns[] = R"(
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert('RGB')
n = list(map(int, sys.argv[2:]))
print(im.size[0], im.size[1], *im.getpixel((1, 1)), *im.getpixel((n[-2], n[-1])))
px = im.load()
for i in range(0, len(n) - 2, 4):
    xs = [x for x in range(n[i], n[i + 2]) for y in range(n[i + 1], n[i + 3]) if sum(px[x, y]) < 3 * 110]
    print(len(xs), sum(xs) / len(xs) if xs else -1, min(xs) if xs else -1)
)";

// Seeds the open project in the database with five faces over three rows and loads it into the
// controller, so the tests export what was stored and not a hand-made plan.
class GprNameSheetExportTest : public gpr_test::GprDetailControllerFixture {
 protected:
  // Also called directly by the test that loops over cases, so it has to build a complete fresh
  // state each time and not rely on being run once per test.
  void SetUp() override {
    GprDetailControllerFixture::SetUp();
    prepareExportProject();
    // Row 1: three named faces; row 2 nobody; row 3 one face at the very left edge and an unnamed one.
    struct Seat {
      double centerX;
      std::int64_t row;
      const char* name;
    } const seats[] = {{600, 1, "王五"}, {2000, 1, "李四"}, {3400, 1, "赵六"}, {0, 3, "甲乙"}, {2500, 3, nullptr}};
    std::vector<GprGroupFaceInsertRow> rows;
    for (const Seat& seat : seats) {
      GprGroupFaceInsertRow row;
      // The same box as seatedFace makes: 80 wide around the centre, so the face at centre 0
      // starts at -40.
      row.x = seat.centerX - 40;
      row.y = 1000;
      row.width = 80;
      row.height = 80;
      row.gridRow = seat.row;
      rows.push_back(row);
    }
    // Faces are inserted without names, which are set afterwards by id. The ids are matched to the
    // seats by index, so the two lists must keep the same order.
    faceIds = await(store->appendGroupFaces(projectId, rows));
    for (std::size_t i = 0; i < std::size(seats); ++i) {
      // Skipping the null name leaves that face with no match at all, which is the unnamed person
      // the painted sheet has to leave blank.
      if (seats[i].name) {
        await(store->updateGroupFaceMatch(faceIds[i], std::nullopt, std::nullopt, QString::fromUtf8(seats[i].name)));
      }
    }
    // The names were written straight to the store, so the controller is loaded last. Loaded
    // earlier, it would hold faces without them.
    await(controller->initData());
  }

  // Runs the export to its end and returns the path written, or nothing when no file was made.
  std::optional<QString> exportImage(QWidget* page) { return await(controller->exportRosterImage(GprPageHandle(page))); }

  std::vector<std::int64_t> faceIds;
};

TEST_F(GprNameSheetExportTest, TheSheetIsPaintedWhereEachFaceStands) {
  savePath = folder(QStringLiteral("out/sheet.png"));
  auto page = std::make_unique<QWidget>();

  ASSERT_EQ(exportImage(page.get()), savePath);

  ASSERT_EQ(savePrompts.size(), 1u);
  // The dot and the slash of the project name a.b/c turn into underscores in the suggested file
  // name, while the title painted on the sheet keeps the name as it is.
  EXPECT_EQ(savePrompts[0].first, QStringLiteral("合影名单_a_b_c_%1.png").arg(nowMs()));
  EXPECT_EQ(savePrompts[0].second, (FilePickerTypeGroup{QStringLiteral("PNG"), {QStringLiteral("png")}}));
  ASSERT_FALSE(loadingSteps.empty());
  EXPECT_EQ(loadingSteps.front(), (std::pair<double, QString>{0, QStringLiteral("正在导出合影名单为图片…")}));
  EXPECT_EQ(loadingSteps.back(), (std::pair<double, QString>{100, QStringLiteral("即将完成")}));
  // Row 2 is reported although no one sits in it: progress counts the rows drawn, not the rows
  // with names.
  EXPECT_NE(std::ranges::find(loadingSteps, std::pair<double, QString>{35 + 10, QStringLiteral("正在写第 2 排姓名（共 3 排）…")}),
            loadingSteps.end());
  ASSERT_EQ(view.bars.size(), 1u);
  EXPECT_EQ(view.bars[0].content, QStringLiteral("已保存: ") + *savePath);
  // Comparing the two counts catches an overlay left standing after success as well as one hidden
  // twice.
  EXPECT_EQ(loadingHidden, loadingShown);
  EXPECT_FALSE(controller->busy());

  // Where the sheet's parts must stand, from the same plan and search.
  const GprNameSheetPlan plan(4000, 3000, controller->groupFaces(), QStringLiteral("a.b/c"));
  const auto layout = runUntilDone(gprPickNameSheetLayout(plan, [](double, const QString&) {}));
  ASSERT_TRUE(layout.has_value());
  const GprNameSheetSizes sizes = GprNameSheetSizes::at(layout->scale);
  // k converts sheet units to image pixels. The width is rounded before the scale is taken, and
  // the image size is checked against that same rounded width.
  const double k = gprExportRasterScale(std::round(layout->layoutW), layout->outHiFixed);
  const double rowHeight = plan.rowHeight(sizes);
  const double labelRight = sizes.sideMargin + plan.labelColumnWidth(sizes);
  const double namesLeft = plan.namesLeft(sizes);
  const double namesWidth = layout->layoutW - namesLeft - sizes.sideMargin;
  // The content can be lower than the sheet, and the spare height is split evenly above and below
  // it, so the first row starts half of the spare further down.
  double top = (layout->outHiFixed - layout->fit.height) / 2 + sizes.topMargin + layout->fit.title.height + sizes.titleGap;
  std::vector<double> rowTops;  // back row first
  for (int i = 0; i < 3; ++i) {
    rowTops.push_back(top);
    top += rowHeight + sizes.lineWidth + sizes.rowGap;
  }
  const auto px = [k](double v) { return QString::number(std::lround(v * k)); };
  QStringList arguments{*savePath};
  // A rectangle to search for dark pixels, in sheet units. rowIndex counts from the back, so row
  // number r has index 3 - r: row 1 is index 2 and row 3 is index 0.
  struct Band {
    double x0, x1;
    int rowIndex;
  };
  std::vector<Band> bands;
  std::vector<double> centres;
  // The order matters later: three faces of row 1, then the edge face and the unnamed one of row
  // 3, since each row is sorted by centre. The checks pick out the last two by position.
  for (int rowNumber : {1, 3}) {
    for (const GprNameSheetFace& face : plan.row(rowNumber)) {
      const double centre = plan.mappedCenter(face, namesLeft, namesWidth);
      centres.push_back(centre);
      // The band reaches 40 units times the scale to each side of the centre, cut off at the start
      // of the names area so that ink from the label column is not counted as a name.
      bands.push_back({std::max(namesLeft, centre - 40 * layout->scale), centre + 40 * layout->scale, 3 - rowNumber});
    }
  }
  bands.push_back({namesLeft, layout->layoutW - sizes.sideMargin, 1});  // the empty row's names
  bands.push_back({sizes.sideMargin, labelRight, 1});                  // the empty row's label
  bands.push_back({labelRight + 1 / k, namesLeft, 0});                 // the gap beside the edge name
  for (const Band& band : bands) {
    arguments << px(band.x0) << px(rowTops[band.rowIndex]) << px(band.x1) << px(rowTops[band.rowIndex] + rowHeight);
  }
  // These two numbers must come last, because the script takes the final pair as the sample pixel.
  // It lies 2 units inside the middle row's label column, clear of its border.
  arguments << px(sizes.sideMargin + 2) << px(rowTops[1] + 2);
  const QStringList lines = runPython3Snippet(kDarkColumns, arguments).split('\n');
  // One header line plus one line per band. The check is fatal because the lines are indexed by
  // band number below.
  ASSERT_EQ(lines.size(), static_cast<qsizetype>(bands.size()) + 1);
  const QStringList head = lines[0].split(' ');
  EXPECT_EQ(head.mid(0, 2), (QStringList{px(std::round(layout->layoutW)), px(layout->outHiFixed)}));
  EXPECT_EQ(head.mid(2, 3), (QStringList{"255", "255", "255"})) << "white ground";
  EXPECT_EQ(head.mid(5, 3), (QStringList{"232", "232", "232"})) << "the grey label column";
  // Splits a band's line into count, mean x and least x, skipping the header. Both positions are
  // -1 when the band has no dark pixel.
  const auto column = [&](std::size_t i) { return lines[static_cast<qsizetype>(i) + 1].split(' '); };
  const std::size_t faces = centres.size();
  for (std::size_t i = 0; i < faces; ++i) {
    SCOPED_TRACE(i);
    const bool unnamed = i == faces - 1;  // row 3's second face
    const bool atEdge = i == faces - 2;
    if (unnamed) {
      EXPECT_EQ(column(i)[0], QStringLiteral("0")) << "a blank name draws nothing";
      continue;
    }
    ASSERT_GT(column(i)[0].toInt(), 20);
    if (atEdge) {
      EXPECT_GE(column(i)[2].toDouble(), namesLeft * k - 1) << "held inside the names area";
    } else {
      // The mean is in image pixels and the centre in sheet units, hence the division by k. A
      // quarter of the font size allows for glyphs whose ink is not evenly spread. The edge name
      // is left out because it is pushed away from its centre.
      EXPECT_NEAR(column(i)[1].toDouble() / k, centres[i], sizes.nameFont * 0.25) << "centred under its face";
    }
  }
  EXPECT_EQ(column(faces)[0], QStringLiteral("0")) << "the empty row stays empty";
  EXPECT_GT(column(faces + 1)[0].toInt(), 20) << "but carries its label";
  // The edge face maps to the very start of the names area, so if its name were not pushed inside,
  // half of it would be drawn in this gap.
  EXPECT_EQ(column(faces + 2)[0], QStringLiteral("0")) << "no name spills out of the names area";
}

TEST_F(GprNameSheetExportTest, ExportsThatWriteNothingSayWhy) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::optional<QString> bar;
    bool asked;
    bool overlay;
  };
  // The cases stop the export at successive points. With no one seated it ends before the chooser
  // opens, a cancel ends it before the overlay, and the last two fail under the overlay. A sheet
  // 2000 by 1500 is rastered at 4000 by 3000, twelve million pixels, so 1 MiB cannot hold it.
  const Case cases[] = {
      {"the user cancels", [this] { savePath.reset(); }, std::nullopt, true, false},
      {"nothing seated", [this] { exec(QStringLiteral("UPDATE gpr_group_face SET grid_row = NULL")); },
       QStringLiteral("暂无可导出的名单数据"), false, false},
      {"too little memory for the raster", [this] { memoryLeft = 1024 * 1024; }, QStringLiteral("内存"), true, true},
      {"no folder to write in", [this] { savePath = folder(QStringLiteral("gone/sheet.png")); },
       QStringLiteral("无法写入文件"), true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Renews the project and the recorded prompts, bars and overlay counts, so each case is judged
    // on its own. The arrange step has to follow, since it changes the path, the memory or the
    // rows set up here.
    SetUp();
    savePath = folder(QStringLiteral("out/sheet.png"));
    c.arrange();
    // The case with no one seated changes the database behind the controller's back. Without a
    // refresh the export would still see the old rows.
    await(controller->refreshAll());
    auto page = std::make_unique<QWidget>();

    EXPECT_FALSE(exportImage(page.get()).has_value());

    EXPECT_EQ(savePrompts.empty(), !c.asked);
    EXPECT_TRUE(QDir(folder(QStringLiteral("out"))).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(loadingShown, c.overlay ? 1 : 0);
    expectExportEnded(c.bar);
    if (c.bar && !view.bars.empty()) {
      // A refusal before any work is a hint, and a failure once the overlay is up is titled as a
      // failed export. The test for an empty list keeps a missing bar from being indexed.
      EXPECT_EQ(view.bars[0].title, c.overlay ? QStringLiteral("导出失败") : QStringLiteral("提示"));
    }
    endExportCase();
  }
  // The last pass has ended its case, so the fixture is built once more for the TearDown that
  // gtest runs after the body.
  SetUp();
}

}  // namespace
}  // namespace gpr_name_sheet_test
