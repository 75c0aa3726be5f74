// The panels' tab rows: the outlined mark moving over 150 ms on the clock, the grading row's gaps and
// glyphs, and the glyphs themselves drawn into images.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <set>

#include "portrait_retouch/page/painters/pr_tab_glyph_painter.h"
#include "portrait_retouch/page/pr_tab_row.h"
#include "pr_panel_fixture.h"

namespace {

// Tests a tab row in three ways: its animation maths alone, the live widget under a clock moved by
// hand, and pixels of the drawn result. A click calls back into the test, which sets the selection
// on the row, and that starts the mark's change. With the hand-moved clock each stage of the
// change can be read at an exact time, both as a strength from 0 to 1 and as the grey level of the
// frame. The glyphs listed here are the ones that draw something, and the last test compares them
// with each other.
constexpr PrTabGlyph kGlyphs[] = {PrTabGlyph::ThreeWheels, PrTabGlyph::Shadows, PrTabGlyph::Midtones,
                                  PrTabGlyph::Highlights, PrTabGlyph::Global};

// Elapsed time divided by 150 and held within 0 and 1, so a negative time counts as not started:
// 75 / 150 = 0.5.
TEST(PrTabMarkProgressTest, RunsFromZeroToOneOverTheAnimation) {
  const std::pair<qint64, double> cases[] = {{-10, 0}, {0, 0}, {75, 0.5}, {149, 149.0 / 150}, {150, 1}, {1000, 1}};
  for (const auto& [elapsed, progress] : cases) EXPECT_DOUBLE_EQ(prTabMarkProgress(elapsed), progress) << elapsed;
}

class PrTabRowTest : public testing::Test {
 protected:
  void show(PrTabRowLook look, std::shared_ptr<AppClock> rowClock) {
    // The callback goes through the member, so it reaches whichever row is current when show is
    // called more than once.
    row = std::make_unique<PrTabRow>(QStringList{QStringLiteral("脸型"), QStringLiteral("眉毛"), QStringLiteral("眼睛")},
                                     [this](int tab) { row->setSelected(tab); }, std::move(look), std::move(rowClock));
    row->setStyleSheet(QStringLiteral("background: black;"));
    // A QWidget subclass paints a style sheet background only with this attribute. The grey levels
    // read later rely on the black behind the tabs.
    row->setAttribute(Qt::WA_StyledBackground);
    row->resize(300, 28);
    row->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(row.get()));
    QTest::mouseMove(row->windowHandle(), QPoint(1, 27));
  }
  // The grey level of the frame's top edge above the middle of a tab.
  int edge(int tab) const { return qGray(row->grab().toImage().pixel(row->tabRect(tab).center().x(), 1)); }

  // Declared before the row, so the row is destroyed first.
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  std::unique_ptr<PrTabRow> row;
};

TEST_F(PrTabRowTest, OutlinedMarkMovesToTheClickedTabOverOneHundredFiftyMilliseconds) {
  show(PrTabRowLook::outlined(), clock);
  // Both reference levels are measured on the row itself before the click, so the test does not
  // depend on exact colours.
  const int full = edge(0);
  const int none = edge(2);
  ASSERT_GT(full, none + 100);

  pr_test::clickAt(row.get(), row->tabRect(2).center());
  EXPECT_EQ(row->selected(), 2);
  EXPECT_NEAR(edge(2), none, 3) << "the mark starts where it was";
  EXPECT_NEAR(edge(0), full, 3);
  clock->advanceBy(75);
  // Halfway, the old and the new tab each carry half of the mark and the tab between them carries
  // none: the mark fades across and does not slide over it.
  EXPECT_DOUBLE_EQ(row->markStrength(2), 0.5);
  EXPECT_DOUBLE_EQ(row->markStrength(0), 0.5);
  EXPECT_DOUBLE_EQ(row->markStrength(1), 0.0);
  EXPECT_GT(edge(2), none + 20);
  EXPECT_LT(edge(2), full - 20);
  clock->advanceBy(75);
  EXPECT_NEAR(edge(2), full, 3);
  EXPECT_NEAR(edge(0), none, 3);
  EXPECT_EQ(clock->pendingTimers(), 0U) << "no frames are asked for once the mark has arrived";
}

TEST_F(PrTabRowTest, WithoutAClockOrFilledTheChangeIsImmediate) {
  for (const PrTabStyle style : {PrTabStyle::Outlined, PrTabStyle::Filled}) {
    PrTabRowLook look;
    look.style = style;
    // Each pass removes one condition of the animation: the outlined row gets no clock, and the
    // filled one has a clock but must not use it.
    show(look, style == PrTabStyle::Filled ? clock : nullptr);
    pr_test::clickAt(row.get(), row->tabRect(1).center());
    EXPECT_DOUBLE_EQ(row->markStrength(1), 1.0);
    EXPECT_DOUBLE_EQ(row->markStrength(0), 0.0);
    EXPECT_EQ(clock->pendingTimers(), 0U);
  }
}

TEST_F(PrTabRowTest, GradingRowKeepsTwoPixelGapsAndDrawsEachGlyphBeforeItsName) {
  PrTabRowLook look;
  look.gap = 2;
  look.cornerRadius = 3;
  look.fontPx = 10;
  look.glyphs = {PrTabGlyph::ThreeWheels, PrTabGlyph::Shadows, PrTabGlyph::None};
  row = std::make_unique<PrTabRow>(QStringList{QString(), QStringLiteral("阴影"), QString()}, [](int) {}, look);
  row->resize(302, 28);
  // QRect::right() is the last pixel inside the rectangle, hence the extra 1.
  for (int i = 0; i + 1 < 3; ++i) EXPECT_EQ(row->tabRect(i + 1).left() - row->tabRect(i).right() - 1, 2) << i;
  // The 302 px less two gaps leave 298 for three tabs, which does not divide evenly. The last tab
  // must still end on the final pixel.
  EXPECT_EQ(row->tabRect(2).right(), 301);

  QImage image(row->size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::black);
  // Without DrawWindowBackground the widget leaves the black fill in place, so only what the row
  // paints itself is counted.
  row->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  // Ink: anything clearly above the tab's faint fill.
  const auto inkIn = [&image](QRect r) {
    int ink = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
      for (int x = r.left(); x <= r.right(); ++x) ink += qGray(image.pixel(x, y)) > 60 ? 1 : 0;
    }
    return ink;
  };
  const QPoint mid0 = row->tabRect(0).center();
  EXPECT_GT(inkIn(QRect(mid0 - QPoint(5, 5), QSize(11, 11))), 10) << "a glyph alone, centred";
  const QRect tab2 = row->tabRect(2);
  EXPECT_EQ(inkIn(tab2.adjusted(2, 2, -2, -2)), 0) << "no glyph, no title: nothing drawn";
  // The name follows its glyph: the ink starts left of the centre by about half of glyph, gap and text.
  const QRect tab1 = row->tabRect(1);
  // The right edge doubles as the mark for nothing found yet, and the loop ends as soon as a
  // column with ink replaces it.
  int firstInk = tab1.right();
  for (int x = tab1.left(); x <= tab1.right() && firstInk == tab1.right(); ++x) {
    if (inkIn(QRect(x, 9, 1, 10)) > 0) firstInk = x;
  }
  // Two characters of 10 px centred alone would start about 10 px left of the centre. Starting
  // more than 12 px left needs the glyph in front of them.
  EXPECT_LT(firstInk, tab1.center().x() - 12);
  EXPECT_GT(inkIn(QRect(firstInk, 9, 10, 10)), 5);
}

QImage glyphImage(PrTabGlyph glyph) {
  QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::black);
  QPainter painter(&image);
  // The 10 px box has a 5 px margin on each side, so strokes that leave it are still caught in the
  // image.
  prPaintTabGlyph(painter, glyph, QRectF(5, 5, 10, 10), Qt::white);
  painter.end();
  return image;
}

TEST(PrTabGlyphTest, EachGlyphInksItsBoxOnlyAndNoTwoAreAlike) {
  std::set<QByteArray> seen;
  for (const PrTabGlyph glyph : kGlyphs) {
    const QImage image = glyphImage(glyph);
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < 20; ++y) {
      for (int x = 0; x < 20; ++x) {
        const bool ink = qGray(image.pixel(x, y)) > 40;
        const bool inBox = x >= 4 && x <= 15 && y >= 4 && y <= 15;  // a half-pixel stroke may touch the rim
        (inBox ? inside : outside) += ink ? 1 : 0;
      }
    }
    EXPECT_GT(inside, 12) << static_cast<int>(glyph);
    EXPECT_EQ(outside, 0) << static_cast<int>(glyph);
    // The raw pixels serve as the key. At 20 pixels of 4 bytes a row has no padding, so equal
    // drawings give equal keys and would shrink the set.
    seen.insert(QByteArray(reinterpret_cast<const char*>(image.constBits()), static_cast<int>(image.sizeInBytes())));
  }
  EXPECT_EQ(seen.size(), std::size(kGlyphs));
  const QImage none = glyphImage(PrTabGlyph::None);
  EXPECT_EQ(none, glyphImage(PrTabGlyph::None));
  for (int y = 0; y < 20; ++y) EXPECT_EQ(qGray(none.pixel(10, y)), 0);
}

}  // namespace
