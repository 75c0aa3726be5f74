// The transparent roster dialog's parts on their own: the font families in picker order, the field and its
// picker driven through the window, the checkerboard's cells at any zoom, and the preview sheet painting the
// export's own cells (the same pixels wherever a glyph is opaque, the checkerboard elsewhere).
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>

#include "group_photo_roster/controller/gpr_transparent_roster_layout.h"
#include "group_photo_roster/controller/gpr_transparent_roster_style.h"
#include "group_photo_roster/page/transparent/gpr_font_picker_field.h"
#include "group_photo_roster/page/transparent/gpr_transparent_roster_preview.h"
#include "page/component/common/dialog_route.h"
#include "support/project_pane_probe.h"
#include "widgets/widget_fixture.h"

namespace gpr_transparent_parts_test {
namespace {

using test_support::clickThroughWindow;

// The expected lists are compared whole, so order, additions and dropped duplicates are all
// pinned. The platform family joins even when it was not given, as in the first, second and last
// cases. In the second case "SimHei" comes before "abc" because it is preferred, while "abc" comes
// before "Abd" only because lower case is compared: by character code the capital would win.
TEST(GprFontFamiliesForPicker, ThePlatformFamilyAndThePreferredComeFirstThenTheRestByLowerCaseName) {
  struct Case {
    const char* name;
    QStringList given;
    QStringList sorted;
  };
  const Case cases[] = {
      {"nothing listed: the platform family", {}, {"Noto Sans CJK SC"}},
      {"preferred in their fixed order, the rest by lower case",
       {"Abd", "SimHei", "abc", "MiSans", "DejaVu Sans", "Microsoft YaHei"},
       {"MiSans", "Microsoft YaHei", "Noto Sans CJK SC", "SimHei", "abc", "Abd", "DejaVu Sans"}},
      {"a family listed twice is offered once", {"Zeta", "Noto Sans CJK SC", "Zeta"}, {"Noto Sans CJK SC", "Zeta"}},
      {"no MiSans without the system", {"KaiTi", "Hiragino Sans GB"}, {"Noto Sans CJK SC", "Hiragino Sans GB", "KaiTi"}},
  };
  for (const Case& c : cases) EXPECT_EQ(sortGprFontFamiliesForPicker(c.given), c.sorted) << c.name;
}

// The cell is 6 / scale, raised to a 360th of the longer side when that is larger. At scale 0.1 a
// 3600 wide sheet gets 6 / 0.1 = 60, above its floor of 10. A 36000 wide sheet at scale 1 gets
// 36000 / 360 = 100 instead of 6. A scale of zero or next to it gives 6, as scale 1 would, so the
// division cannot blow up.
TEST(GprCheckerBackground, CellsStayAboutSixScreenPixelsAndNoMoreThan360AlongTheLongerSide) {
  struct Case {
    QSizeF size;
    double scale;
    double cell;
  };
  for (const Case& c : {Case{{3600, 1000}, 0.1, 60}, Case{{100, 40}, 4, 1.5}, Case{{36000, 100}, 1, 100},
                        Case{{100, 40}, 0, 6}, Case{{100, 40}, 1e-10, 6}}) {
    EXPECT_DOUBLE_EQ(gprTransparentRosterCheckerCell(c.size, c.scale), c.cell) << c.size.width() << " at " << c.scale;
  }
  // Thirteen by seven pixels is two whole cells and one pixel across, one whole cell and one pixel
  // down, so both the right and the bottom edge cut a cell.
  QImage image(13, 7, QImage::Format_ARGB32);
  // A new QImage holds undefined pixels until it is filled.
  image.fill(Qt::transparent);
  {
    // The block ends the painter before the pixels are read.
    QPainter painter(&image);
    painter.scale(4, 4);  // cells of 1.5 units: 6 pixels
    // The size is in the painter's units, before its scale: 13 / 4 by 7 / 4 units cover exactly
    // the 13 by 7 pixels.
    paintGprTransparentRosterCheckerBackground(painter, QSizeF(13 / 4.0, 7 / 4.0), 4);
  }
  EXPECT_EQ(image.pixel(0, 0), 0xFFEDEDEDu) << "the top-left cell is light";
  EXPECT_EQ(image.pixel(6, 0), 0xFFD1D1D1u);
  EXPECT_EQ(image.pixel(12, 0), 0xFFEDEDEDu) << "the cut last column";
  EXPECT_EQ(image.pixel(0, 6), 0xFFD1D1D1u) << "the cut last row";
  // The shade follows the parity of column plus row: this pixel is in column 1, row 1, so the sum
  // is even and it is light like the top-left one.
  EXPECT_EQ(image.pixel(6, 6), 0xFFEDEDEDu);
}

// Sets only what the roster test varies and leaves the other fields at their defaults. The row
// comes from the caller, not from a vertical position.
GprGroupFace seatedFace(std::int64_t id, double x, std::int64_t row, const QString& name) {
  GprGroupFace face;
  face.id = id;
  face.x = x;
  face.width = 50;
  face.gridRow = row;
  face.matchedName = name;
  return face;
}

// Both drawings go onto images of one size with the same render hints, so they can be compared
// pixel by pixel.
TEST(GprTransparentRosterPreview, ThePreviewPaintsTheExportsCellsOverTheCheckerboard) {
  GprTransparentRosterStyle style;
  style.fontSize = 28;
  style.fontColor = QColor(0x10, 0x20, 0xC0);
  style.showRowNumber = true;
  const GprTransparentRosterLayout layout = computeGprTransparentRosterLayout(
      {seatedFace(1, 10, 1, "王小明"), seatedFace(2, 90, 1, "李雷"), seatedFace(3, 20, 2, "韩梅梅")}, style);
  ASSERT_GT(layout.width, 0);
  // The layout's width and height do not include the padding, so the test adds it on both sides,
  // held to 0 to 120.
  const double padding = std::clamp(style.sheetPadding, 0.0, 120.0);
  // Rounded up so that a fractional sheet still fits on the image.
  const QSize size(int(std::ceil(layout.width + 2 * padding)), int(std::ceil(layout.height + 2 * padding)));
  const auto paint = [&](auto draw) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    draw(painter);
    return image;
  };
  const QImage exported = paint([&](QPainter& painter) { paintGprTransparentRoster(painter, layout, style); });
  const QImage preview =
      paint([&](QPainter& painter) { paintGprTransparentRosterPreviewSheet(painter, layout, style.sheetPadding, 1); });
  int glyphs = 0;
  int ground = 0;
  // Whole pixels of the sheet: its last fraction of a pixel is left out.
  const int sheetWidth = int(std::floor(layout.width + 2 * padding));
  const int sheetHeight = int(std::floor(layout.height + 2 * padding));
  for (int y = 0; y < sheetHeight; ++y) {
    for (int x = 0; x < sheetWidth; ++x) {
      const QRgb out = exported.pixel(x, y);
      const QRgb shown = preview.pixel(x, y);
      // An opaque pixel hides whatever lies under it, so the preview must match it exactly. Partly
      // transparent glyph edges blend with the checkerboard and are in neither branch.
      if (qAlpha(out) == 255) {
        ++glyphs;
        // An assertion rather than an expectation: the first wrong pixel ends the test instead of
        // reporting thousands.
        ASSERT_EQ(shown, out) << "a glyph pixel at " << x << "," << y;
      } else if (qAlpha(out) == 0) {
        ++ground;
        // Either shade passes here; which cell gets which is settled by the checkerboard test
        // above.
        ASSERT_TRUE(shown == 0xFFEDEDEDu || shown == 0xFFD1D1D1u) << "the checkerboard at " << x << "," << y;
      }
    }
  }
  // Without these counts a blank export would pass the loop, since it would have no glyph pixel to
  // compare.
  EXPECT_GT(glyphs, 200) << "the names were drawn";
  EXPECT_GT(ground, glyphs);
}

class GprFontPickerFieldTest : public WidgetFixture {};

TEST_F(GprFontPickerFieldTest, TheFieldOpensThePickerWhoseSearchAndRowsChooseAFamily) {
  // The window is the parent and deletes the field.
  auto* field = new GprFontPickerField(window.get());
  field->setGeometry(40, 40, 240, 60);
  field->show();
  QSignalSpy changed(field, &GprFontPickerField::changed);
  settle();
  // A new field counts as loading until setState passes false as its last argument.
  ASSERT_TRUE(field->loading());
  clickThroughWindow(field->field());
  EXPECT_EQ(openDialog(), nullptr) << "no picker while the families load";

  field->setState(sortGprFontFamiliesForPicker({"DejaVu Sans", "KaiTi"}), QStringLiteral("  "), false);
  EXPECT_EQ(field->displayValue(), QStringLiteral("Noto Sans CJK SC")) << "a blank family shows the platform's";
  clickThroughWindow(field->field());
  DialogRoute* route = openDialog();
  ASSERT_NE(route, nullptr);
  auto* picker = qobject_cast<GprFontPickerDialog*>(route->content());
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->title(), QStringLiteral("选择字体"));
  // Two families were given and the platform's was added, which makes three rows with the
  // platform's first.
  ASSERT_EQ(picker->list()->count(), 3);
  EXPECT_TRUE(picker->list()->item(0)->isSelected()) << "the shown family selected";
  EXPECT_TRUE(picker->list()->item(0)->font().bold());
  // Typing goes to the window, so it reaches the search box only once that has the focus.
  ASSERT_TRUE(test_support::settleUntil([picker] { return picker->search()->hasFocus(); }));
  // An optional picture for people to look at, saved only when the variable names a folder; no
  // check depends on it.
  if (const QByteArray to = qgetenv("VEXILO_GPR_SCREENSHOTS"); !to.isEmpty()) {
    window->grab().save(QString::fromLocal8Bit(to) + QStringLiteral("/gpr_font_picker.png"));
  }

  test_support::typeThroughWindow(window.get(), QStringLiteral("zzz"));
  EXPECT_TRUE(picker->noMatch()->isVisible()) << "无匹配字体";
  // Selecting the old text lets the next typing replace "zzz" rather than add to it.
  picker->search()->selectAll();
  test_support::typeThroughWindow(window.get(), QStringLiteral(" KAI "));
  ASSERT_EQ(picker->list()->count(), 1) << "trimmed, case-insensitive";
  // The rectangle is in the viewport's coordinates and is taken after the filter has moved the
  // row, so the click below maps it from the viewport to the window.
  const QRect row = picker->list()->visualItemRect(picker->list()->item(0));
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                    picker->list()->viewport()->mapTo(window.get(), row.center()));
  ASSERT_TRUE(test_support::settleUntil([&] { return changed.count() == 1; }));
  EXPECT_EQ(changed.at(0).at(0).toString(), QStringLiteral("KaiTi"));
  EXPECT_TRUE(test_support::settleUntil([this] { return openDialog() == nullptr; }));
}

}  // namespace
}  // namespace gpr_transparent_parts_test
