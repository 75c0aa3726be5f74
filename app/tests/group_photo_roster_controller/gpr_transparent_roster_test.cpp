// The transparent roster: its style as stored and read back, the grid of cells on hand-placed rows, the
// PNG as Pillow reads it, and the export through the open project with the save chooser scripted.
#include <QDir>

#include "group_photo_roster/controller/gpr_system_font_loader.h"
#include "group_photo_roster/controller/gpr_transparent_roster_layout.h"
#include "group_photo_roster_controller/gpr_detail_fixture.h"
#include "python_run.h"
#include "run_until_done.h"

namespace gpr_transparent_roster_test {
namespace {

using Direction = GprTransparentRosterRowNumberDirection;
using test_support::runPython3Snippet;
using test_support::runUntilDone;

// Builds a face with only what these tests vary. A null `name` leaves `matchedName` unset, which
// is how an unnamed seat is made, and tests that need an unseated face reset `gridRow` afterwards.
GprGroupFace face(std::int64_t id, double x, std::int64_t row, const char* name) {
  GprGroupFace f;
  f.id = id;
  f.x = x;
  f.width = 50;
  f.gridRow = row;
  if (name) f.matchedName = QString::fromUtf8(name);
  return f;
}

// Rows of 4, 2 and 3 faces; row 2 holds 左 and 右.
std::vector<GprGroupFace> threeRows() {
  // 右 is listed before 左 although its x is 50 against 5, so a layout that kept the list's order
  // instead of sorting by x would show up in row 2. The longest row, with 4 faces, sets the number
  // of columns.
  return {face(1, 10, 1, "甲一"), face(2, 20, 1, "甲二"), face(3, 30, 1, "甲三"), face(4, 40, 1, "甲四"),
          face(5, 50, 2, "右"),   face(6, 5, 2, "左"),    face(7, 1, 3, "丙一"), face(8, 2, 3, "丙二"),
          face(9, 3, 3, "丙三")};
}

QStringList rowTexts(const GprTransparentRosterLayout& layout, std::size_t row, std::size_t columns) {
  QStringList texts;
  for (std::size_t c = 0; c < columns; ++c) texts.append(layout.nameCells[row * columns + c].text);
  return texts;
}

TEST(GprTransparentRosterStyle, StoredValuesReadBackFieldByField) {
  GprTransparentRosterStyle edited;
  edited.fontFamily = QStringLiteral("Alpha");
  edited.fontColor = QColor::fromRgba(0x80FF0000);
  edited.shadowEnabled = true;
  edited.rowNumberDirection = Direction::leftStart;
  edited.sheetPadding = 200;
  const QVariantMap stored = edited.toPersistMap();
  // The count is fixed on purpose of the check: a field added to the map or dropped from it fails
  // here, even when the round trip below still compares equal.
  EXPECT_EQ(stored.size(), 17);
  // Colours are stored as one unsigned ARGB number. 0x80FF0000 is 2155872256, more than a signed
  // 32-bit int holds, so the value is read as a long long.
  EXPECT_EQ(stored.value(QStringLiteral("fontColor")).toLongLong(), 0x80FF0000LL);
  EXPECT_EQ(stored.value(QStringLiteral("rowNumberDirection")).toInt(), 1);
  EXPECT_EQ(GprTransparentRosterStyle::fromPersist(stored), edited) << "a round trip keeps every field";

  // Each map holds only the fields under test, so the rest take their defaults. Numbers out of
  // range are held to the nearer end: direction 7 gives `rightStart` and -1 gives `normal`. A
  // value of the wrong type falls back to the default, so the text "2" does not select a
  // direction. The colour 4278190335 is 0xFF0000FF, opaque blue, and the real 4278190335.7 loses
  // its fraction and gives the same colour.
  struct Case {
    const char* name;
    QVariantMap map;
    std::function<void(const GprTransparentRosterStyle&)> check;
  } const cases[] = {
      {"direction 7", {{"rowNumberDirection", 7}}, [](auto& s) { EXPECT_EQ(s.rowNumberDirection, Direction::rightStart); }},
      {"direction -1", {{"rowNumberDirection", -1}}, [](auto& s) { EXPECT_EQ(s.rowNumberDirection, Direction::normal); }},
      {"direction as text", {{"rowNumberDirection", "2"}}, [](auto& s) { EXPECT_EQ(s.rowNumberDirection, Direction::normal); }},
      {"colour 4278190335", {{"fontColor", 4278190335LL}}, [](auto& s) { EXPECT_EQ(s.fontColor, QColor(0, 0, 255)); }},
      {"colour as a real", {{"shadowColor", 4278190335.7}}, [](auto& s) { EXPECT_EQ(s.shadowColor, QColor(0, 0, 255)); }},
      {"colour as text", {{"fontColor", "red"}}, [](auto& s) { EXPECT_EQ(s.fontColor, QColor(0, 0, 0)); }},
      {"a size as text", {{"fontSize", "30"}}, [](auto& s) { EXPECT_EQ(s.fontSize, 18); }},
      {"an integer size", {{"fontSize", 30}}, [](auto& s) { EXPECT_EQ(s.fontSize, 30); }},
      {"a switch as a number", {{"showRowNumber", 1}}, [](auto& s) { EXPECT_FALSE(s.showRowNumber); }},
      {"a family as a number", {{"fontFamily", 3}}, [](auto& s) { EXPECT_EQ(s.fontFamily, QString()); }},
      {"blur 50 kept", {{"shadowEnabled", true}, {"shadowBlur", 50}},
       [](auto& s) { EXPECT_EQ(s.rosterTextShadow()->blurRadius, 50); }},
      {"blur 80 held to 64", {{"shadowEnabled", true}, {"shadowBlur", 80}},
       [](auto& s) { EXPECT_EQ(s.rosterTextShadow()->blurRadius, 64); }},
      {"shadow off", {{"shadowBlur", 80}}, [](auto& s) { EXPECT_FALSE(s.rosterTextShadow().has_value()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.check(GprTransparentRosterStyle::fromPersist(c.map));
  }
  // Something that is not a map at all reads as the default style rather than failing.
  EXPECT_EQ(GprTransparentRosterStyle::fromPersist(QStringLiteral("not a map")), GprTransparentRosterStyle{});
  // Weights go to the nearest hundred with halves rounded up, within 100 to 900: 450 becomes 500,
  // 549 stays at 500, 551 becomes 600, and 1000 is held to 900.
  const std::pair<double, int> weights[] = {{450, 500}, {549, 500}, {551, 600}, {50, 100}, {1000, 900}};
  for (const auto& [weight, step] : weights) EXPECT_EQ(gprTransparentRosterNameFontWeight(weight), step);
}

// Three spaces count as blank, so the family is trimmed before it is judged. The name style has to
// resolve the family in the same way, or the text would be drawn with a font name made of spaces.
TEST(GprTransparentRosterStyle, ABlankFamilyDrawsInThePlatformFamilyWithoutLoading) {
  GprTransparentRosterStyle style;
  style.fontFamily = QStringLiteral("   ");
  EXPECT_EQ(style.resolvedFontFamily(), GprExportFontDefaults::platformFamily());
  EXPECT_FALSE(GprSystemFontLoader::needsDynamicLoad(style.resolvedFontFamily()));
  EXPECT_EQ(gprRosterNameStyle(style).font.family(), GprExportFontDefaults::platformFamily());
}

TEST(GprTransparentRosterLayout, SeatsFollowTheRowsAndTheDirection) {
  // `row2` is the expected middle line from left to right, with the ideographic space U+3000 in
  // seats nobody holds. Counting from the right reverses the line and moves the blanks to the
  // left, but only while labels are shown: the second case sets `rightStart` with labels off and
  // still expects the order from the left.
  struct Case {
    const char* name;
    bool labels;
    Direction direction;
    QStringList row2;
    std::size_t labelCells;
  } const cases[] = {
      {"labels on, from the right", true, Direction::rightStart,
       {QString(QChar(0x3000)), QString(QChar(0x3000)), QStringLiteral("右"), QStringLiteral("左")}, 3},
      {"labels off keep the order", false, Direction::rightStart,
       {QStringLiteral("左"), QStringLiteral("右"), QString(QChar(0x3000)), QString(QChar(0x3000))}, 0},
      {"labels on, from the left", true, Direction::leftStart,
       {QStringLiteral("左"), QStringLiteral("右"), QString(QChar(0x3000)), QString(QChar(0x3000))}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GprTransparentRosterStyle style;
    style.showRowNumber = c.labels;
    style.rowNumberDirection = c.direction;
    const GprTransparentRosterLayout layout = computeGprTransparentRosterLayout(threeRows(), style);
    // The grid is full: 3 rows times the longest row's 4 seats gives 12 cells, although there are
    // only 9 faces. The index arithmetic in `rowTexts` depends on this.
    ASSERT_EQ(layout.nameCells.size(), 12u) << "3 rows of 4 seats";
    EXPECT_EQ(rowTexts(layout, 1, 4), c.row2) << "the middle line is row 2";
    const QString blank(QChar(0x3000));
    // Row 3 has three faces and one blank, so it shows where the blank goes: before 丙三 when
    // counted from the right, after 丙三 otherwise.
    EXPECT_EQ(rowTexts(layout, 0, 4), c.labels && c.direction == Direction::rightStart
                                          ? (QStringList{blank, QStringLiteral("丙三"), QStringLiteral("丙二"), QStringLiteral("丙一")})
                                          : (QStringList{QStringLiteral("丙一"), QStringLiteral("丙二"), QStringLiteral("丙三"), blank}))
        << "row 3 on top";
    ASSERT_EQ(layout.rowLabelCells.size(), c.labelCells);
    if (c.labels) {
      // Labels follow the drawn lines, so index 2 is the bottom line and carries the name of row
      // 1, together with the side the count starts from.
      EXPECT_EQ(layout.rowLabelCells[2].text,
                c.direction == Direction::rightStart ? QStringLiteral("第一排右起：") : QStringLiteral("第一排左起："));
      // Names begin at or beyond the right edge of the label column, so the two never overlap.
      // Without labels the grid starts at x 0 and no space is held for them.
      EXPECT_GE(layout.nameCells[0].rect.left(), layout.rowLabelCells[0].rect.right());
    } else {
      EXPECT_EQ(layout.nameCells[0].rect.left(), 0);
    }
    const double column = layout.nameCells[0].rect.width();
    // Cell 3 is the last of the top line, and its right edge is the layout's width: no column gap
    // follows the last column.
    EXPECT_NEAR(layout.width, layout.nameCells[3].rect.right(), 1e-9);
    EXPECT_NEAR(layout.nameCells[1].rect.left() - layout.nameCells[0].rect.right(), style.colSpacing, 1e-9);
    // Three lines of 1.2 × 18 = 21.6 and two gaps of 8 between them give 64.8 + 16 = 80.8. The
    // sheet padding is not part of the layout's height.
    EXPECT_DOUBLE_EQ(layout.height, 3 * 1.2 * 18 + 2 * 8);
    EXPECT_GE(column, 2 * 18.0);
  }
}

// Faces sit in rows 1 and 3 only, and row 3 has two of them, one unnamed. The unnamed face still
// takes a seat, so there are two columns.
TEST(GprTransparentRosterLayout, AnEmptyRowKeepsItsLineAndColumnsKeepTheirMinimum) {
  GprTransparentRosterStyle style;
  style.showRowNumber = true;
  style.fontSize = 30;
  const GprTransparentRosterLayout layout =
      computeGprTransparentRosterLayout({face(1, 0, 1, "甲"), face(2, 0, 3, "乙"), face(3, 5, 3, nullptr)}, style);
  ASSERT_EQ(layout.rowLabelCells.size(), 3u);
  // The middle line belongs to row 2, which has no faces. It keeps its label, and with the default
  // direction the label names no side.
  EXPECT_EQ(layout.rowLabelCells[1].text, QStringLiteral("第二排："));
  EXPECT_EQ(rowTexts(layout, 1, 2), (QStringList{QString(QChar(0x3000)), QString(QChar(0x3000))}));
  EXPECT_DOUBLE_EQ(layout.nameCells[0].rect.width(), 60) << "one character never narrows a column below 2 × size";
  const GprTransparentRosterLayout none = computeGprTransparentRosterLayout({face(1, 0, 1, "甲")}, style);
  EXPECT_EQ(none.nameCells.size(), 1u);
  std::vector<GprGroupFace> unseated = {face(1, 0, 1, "甲")};
  // A face without a grid row takes no seat, so nothing is left to lay out. The size is then 1 × 1
  // and not 0 × 0, which keeps the sizes computed from it above zero.
  unseated[0].gridRow.reset();
  const GprTransparentRosterLayout empty = computeGprTransparentRosterLayout(unseated, style);
  EXPECT_TRUE(empty.nameCells.empty());
  EXPECT_EQ(std::pair(empty.width, empty.height), std::pair(1.0, 1.0));
}

// Padding is held to 0 to 120 and added on both sides, the sum is rounded up, and only then
// doubled. For a height of 80.8 and a padding of 20 that is 120.8, then 121, then 242 pixels.
// Doubling before rounding would also allow odd sizes.
TEST(GprTransparentRosterLayout, ThePixelSizeIsTheRoundedUpGridAtTheRasterScale) {
  struct Case {
    double padding;
    double used;
  } const cases[] = {{0, 0}, {20, 20}, {200, 120}, {-5, 0}};
  for (const Case& c : cases) {
    GprTransparentRosterStyle style;
    style.sheetPadding = c.padding;
    const GprTransparentRosterLayout layout = computeGprTransparentRosterLayout(threeRows(), style);
    const QSize size = gprTransparentRosterExportPngPixelSize(layout, style);
    EXPECT_EQ(size, QSize(2 * static_cast<int>(std::ceil(layout.width + 2 * c.used)),
                          2 * static_cast<int>(std::ceil(layout.height + 2 * c.used))))
        << c.padding;
  }
}

// Per box x0 y0 x1 y1: the count of pixels with any alpha and the least x among them; first the size
// and the largest alpha outside every box.
const char kAlphaBoxes[] = R"(
import sys
from PIL import Image
im = Image.open(sys.argv[1])
assert im.mode == 'RGBA', im.mode
n = list(map(int, sys.argv[2:]))
boxes = [n[i:i + 4] for i in range(0, len(n), 4)]
a = im.getchannel('A').load()
inside = lambda x, y: any(b[0] <= x < b[2] and b[1] <= y < b[3] for b in boxes)
outside = max([a[x, y] for x in range(im.size[0]) for y in range(im.size[1]) if not inside(x, y)] or [0])
print(im.size[0], im.size[1], outside)
for b in boxes:
    xs = [x for x in range(b[0], b[2]) for y in range(b[1], b[3]) if a[x, y] > 0]
    print(len(xs), min(xs) if xs else -1)
)";

// A project with one seated row whose storing order differs from its seat order. By x the seats
// are 王 at 100, the unnamed face at 500 and 赵六 at 900, while the unnamed face is stored last.
class GprTransparentExportTest : public gpr_test::GprDetailControllerFixture {
 protected:
  void SetUp() override {
    GprDetailControllerFixture::SetUp();
    prepareExportProject();
    std::vector<GprGroupFaceInsertRow> rows(3);
    const double xs[] = {100, 900, 500};
    for (std::size_t i = 0; i < rows.size(); ++i) {
      rows[i].x = xs[i];
      rows[i].y = 100;
      rows[i].width = 80;
      rows[i].height = 80;
      rows[i].gridRow = 1;
    }
    const std::vector<std::int64_t> ids = await(store->appendGroupFaces(projectId, rows));
    // The names are written to the store directly, so `initData` has to come after them for the
    // controller to hold them.
    await(store->updateGroupFaceMatch(ids[0], std::nullopt, std::nullopt, QStringLiteral("王")));
    await(store->updateGroupFaceMatch(ids[1], std::nullopt, std::nullopt, QStringLiteral("赵六")));
    await(controller->initData());
  }
};

TEST_F(GprTransparentExportTest, ThePngIsTransparentOffTheNamesAndShowsTheDialogsSize) {
  savePath = folder(QStringLiteral("out/clear.png"));
  GprTransparentRosterStyle style;
  style.fontSize = 24;
  style.sheetPadding = 10;
  style.fontColor = QColor(0, 0, 255);
  auto page = std::make_unique<QWidget>();

  ASSERT_EQ(await(controller->exportRosterTransparentPng(GprPageHandle(page.get()), style)), savePath);

  ASSERT_EQ(savePrompts.size(), 1u);
  EXPECT_EQ(savePrompts[0].first, QStringLiteral("合影名单透明_a_b_c_%1.png").arg(nowMs()));
  EXPECT_EQ(loadingSteps.front(), (std::pair<double, QString>{0, QStringLiteral("正在导出透明名单…")}));
  ASSERT_EQ(view.bars.size(), 1u);
  EXPECT_EQ(view.bars[0].content, QStringLiteral("已保存: ") + *savePath);
  EXPECT_EQ(loadingHidden, loadingShown);
  EXPECT_FALSE(controller->busy());

  // The layout is computed again from the controller's own faces, so the boxes handed to the
  // script come from the same function as the expected size.
  const GprTransparentRosterLayout layout = computeGprTransparentRosterLayout(controller->groupFaces(), style);
  const QSize size = gprTransparentRosterExportPngPixelSize(layout, style);
  QStringList arguments{*savePath};
  for (const GprTransparentRosterLayoutCell& cell : layout.nameCells) {
    // A cell is moved by the sheet padding of 10 and doubled to the raster scale. Rounding the
    // near edges down and the far edges up keeps a pixel that is only partly covered inside its
    // cell, so it is not counted as ink outside.
    const QRectF r = cell.rect.translated(10, 10);
    arguments << QString::number(std::floor(r.left() * 2)) << QString::number(std::floor(r.top() * 2))
              << QString::number(std::ceil(r.right() * 2)) << QString::number(std::ceil(r.bottom() * 2));
  }
  const QStringList lines = runPython3Snippet(kAlphaBoxes, arguments).split('\n');
  // One line for the picture and one for each of the three seats.
  ASSERT_EQ(lines.size(), 4);
  EXPECT_EQ(lines[0], QStringLiteral("%1 %2 0").arg(size.width()).arg(size.height())) << "alpha 0 off the cells";
  const QStringList single = lines[1].split(' ');  // 王, one character
  ASSERT_GT(single[0].toInt(), 0);
  // The script reports x in raster pixels, so it is halved first. One 10 is the sheet padding and
  // the other the margin inside the cell; the tolerance of 3 leaves room for the blank space at
  // the glyph's own left side.
  EXPECT_NEAR(single[1].toDouble() / 2, layout.nameCells[0].rect.left() + 10 + 10, 3)
      << "one character stands at the cell's left inner margin";
  EXPECT_EQ(lines[2].split(' ')[0], QStringLiteral("0")) << "the unnamed seat draws nothing";
  EXPECT_GT(lines[3].split(' ')[0].toInt(), 0);
}

TEST_F(GprTransparentExportTest, ThePreviewPaintsTheSameCellsAsTheExport) {
  GprTransparentRosterStyle style;
  style.showRowNumber = true;
  style.shadowEnabled = true;
  style.shadowBlur = 6;
  const GprTransparentRosterLayout layout = computeGprTransparentRosterLayout(controller->groupFaces(), style);
  // The shadow is on so that the comparison also covers the blurred pixels, which reach past the
  // glyphs.
  const auto png = runUntilDone(gprBuildTransparentRosterGridPng(controller->groupFaces(), style, {}));
  ASSERT_TRUE(png.has_value()) << png.error().toStdString();
  QImage exported;
  ASSERT_TRUE(exported.loadFromData(png->bytes, "PNG"));
  // A preview canvas at scale 1 of the same logical size.
  const QSize pixels = gprTransparentRosterExportPngPixelSize(layout, style);
  // The export is drawn at scale 2, so half its pixel size is the logical size and both pictures
  // can be compared pixel by pixel.
  QImage preview = gprExportRasterImage(pixels.width() / 2, pixels.height() / 2);
  preview.fill(Qt::transparent);
  {
    // The painter has its own block so that it has finished with the image before the pixels are
    // read.
    QPainter painter(&preview);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    paintGprTransparentRoster(painter, layout, style);
  }
  // Smooth scaling averages neighbouring pixels, which brings the doubled export down to the
  // antialiased coverage that drawing at scale 1 gives.
  const QImage halved = exported.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                            .scaled(preview.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  qint64 inked = 0;
  qint64 differing = 0;
  for (int y = 0; y < preview.height(); ++y) {
    for (int x = 0; x < preview.width(); ++x) {
      const int a = qAlpha(preview.pixel(x, y));
      const int b = qAlpha(halved.pixel(x, y));
      // A pixel counts as inked when either picture has it, so a name missing from one of them
      // still counts. Glyph edges are rasterised differently at the two scales, hence a difference
      // is counted only above 96 of 255.
      if (a > 0 || b > 0) ++inked;
      if (std::abs(a - b) > 96) ++differing;
    }
  }
  EXPECT_GT(inked, 100);
  // Under one inked pixel in twenty may differ: with 2000 inked pixels, 99 pass and 100 fail. The
  // floor of 100 above makes sure something was drawn.
  EXPECT_LT(differing, inked / 20) << "preview and export cover the same pixels";
}

TEST_F(GprTransparentExportTest, ExportsThatWriteNothingSayWhy) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    GprTransparentRosterStyle style;
    std::optional<QString> bar;
    bool overlay;
  };
  // `overlay` tells how far the export gets. Cancelling and having nothing seated end it before
  // the loading overlay appears, while the memory shortage is found with the overlay already
  // shown, so there it has to be taken down again.
  const Case cases[] = {
      {"the user cancels", [this] { savePath.reset(); }, {}, std::nullopt, false},
      {"nothing seated", [this] { exec(QStringLiteral("UPDATE gpr_group_face SET grid_row = NULL")); }, {},
       QStringLiteral("暂无可导出的名单数据"), false},
      {"too little memory", [this] { memoryLeft = 1024; }, {}, QStringLiteral("内存"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh project. The save path is set before `arrange`, because the
    // cancelling case clears it, and `refreshAll` comes after, because the unseating case changes
    // the table behind the controller's back.
    SetUp();
    savePath = folder(QStringLiteral("out/clear.png"));
    c.arrange();
    await(controller->refreshAll());
    auto page = std::make_unique<QWidget>();

    EXPECT_FALSE(await(controller->exportRosterTransparentPng(GprPageHandle(page.get()), c.style)).has_value());

    EXPECT_TRUE(QDir(folder(QStringLiteral("out"))).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(loadingShown, c.overlay ? 1 : 0);
    expectExportEnded(c.bar);
    endExportCase();
  }
  // Google Test runs `TearDown` once more after the body, and this gives it a project that is set
  // up.
  SetUp();
}

}  // namespace
}  // namespace gpr_transparent_roster_test
