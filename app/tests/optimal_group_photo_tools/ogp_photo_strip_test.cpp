// The photo strip's tiles and the pick-photo button: the information text (unknown sizes, states, names
// of "\" paths), which badges show and what they paint, the menu's ratings and actions, clicks, and the
// pick menu that waits for the button to be laid out. Also the backslash key the compare shortcut uses.
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "optimal_group_photo/page/strip/ogp_photo_strip.h"
#include "page/component/common/ogp_pick_image_button.h"
#include "optimal_group_photo/page/strip/ogp_strip_tile_delegate.h"
#include "optimal_group_photo/page/strip/ogp_strip_tile_menu.h"
#include "optimal_group_photo_tools/ogp_dialog_test_window.h"
#include "page/component/common/decoded_image_cache.h"
#include "support/manual_clock.h"
#include "utils/backslash_key.h"

namespace {

// Checks the photo strip in layers, from the functions that build its text and menu entries up to
// the widget painted and clicked in a window. The plain tests feed the builders directly, while
// the PhotoStripTest ones load tiles with setTiles first and only then look up cells, grab pixels
// or send mouse events. Taps and ratings come back through callbacks into the fixture's vectors,
// where the tests read them. Badge and tip positions come from ogpStripTileGeometry, so no test
// hard-codes where a badge lies.
OgpStripTile stripTile(const QString& path) {
  OgpStripTile t;
  t.photo.id = 5;
  t.photo.path = path;
  t.photo.width = 6000;
  t.photo.height = 4000;
  // Shown as 2.38MB because the text divides by 1024 x 1024: 2,500,000 / 1,048,576 = 2.384.
  t.photo.fileSize = 2'500'000;
  return t;
}

TEST(OgpStripTileText, InformationLinesCoverUnknownsStatesAndNames) {
  struct Case {
    const char* name;
    std::function<void(OgpStripTile&)> edit;
    const char* expected;
  };
  const Case cases[] = {
      {"known", [](OgpStripTile&) {},
       "文件名：a.jpg\n尺寸：6000 x 4000\n大小：2.38MB\n状态：原图\n路径：/shoot/a.jpg"},
      {"no height", [](OgpStripTile& t) { t.photo.height.reset(); },
       "文件名：a.jpg\n尺寸：未知\n大小：2.38MB\n状态：原图\n路径：/shoot/a.jpg"},
      {"no width and no file size",
       [](OgpStripTile& t) {
         // The height stays at 4000, so together with the case before this shows that one missing
         // dimension is enough to make the whole size unknown.
         t.photo.width.reset();
         t.photo.fileSize.reset();
       },
       "文件名：a.jpg\n尺寸：未知\n大小：未知\n状态：原图\n路径：/shoot/a.jpg"},
      {"best and least defect",
       [](OgpStripTile& t) {
         // Both flags are set but the expected state names only the best base photo: least defect
         // is left out when the tile is also primary.
         t.isPrimary = true;
         t.isLeastDefect = true;
       },
       "文件名：a.jpg\n尺寸：6000 x 4000\n大小：2.38MB\n状态：原图 / 最佳底图\n路径：/shoot/a.jpg"},
      {"edited, least defect",
       [](OgpStripTile& t) {
         // With isPrimary false the least-defect label does appear, and the edited label replaces
         // the original one instead of joining it.
         t.edited = true;
         t.isLeastDefect = true;
       },
       "文件名：a.jpg\n尺寸：6000 x 4000\n大小：2.38MB\n状态：已编辑 / 瑕疵最少\n路径：/shoot/a.jpg"},
      {"backslashes",
       [](OgpStripTile& t) { t.photo.path = QStringLiteral("C:\\shoot\\day 2\\b.jpg"); },
       "文件名：b.jpg\n尺寸：6000 x 4000\n大小：2.38MB\n状态：原图\n路径：C:\\shoot\\day 2\\b.jpg"},
  };
  for (const Case& c : cases) {
    // A fresh tile for each case, so a reset size or a set flag cannot leak into the next one.
    OgpStripTile t = stripTile(QStringLiteral("/shoot/a.jpg"));
    c.edit(t);
    EXPECT_EQ(ogpStripImageInfo(t), QString::fromUtf8(c.expected)) << c.name;
  }
  // The name starts after the last separator of either kind: in this mixed path that is the second
  // backslash, not the slash. A path with no separator is its own name.
  EXPECT_EQ(ogpStripFileName(QStringLiteral("C:\\x/y\\z.png")), QStringLiteral("z.png"));
  EXPECT_EQ(ogpStripFileName(QStringLiteral("plain.jpg")), QStringLiteral("plain.jpg"));
}

TEST(OgpStripTileMenu, RatingsAndActionsInOrder) {
  std::vector<QString> calls;
  // The callbacks are matched by position: rate, best, reveal, delete. They capture calls by
  // reference, so the entries may only be pressed while it is alive.
  std::vector<MenuEntry> entries = ogpStripTileMenu({[&](int r) { calls.push_back(QStringLiteral("rate %1").arg(r)); },
                                                      [&] { calls.push_back(QStringLiteral("best")); },
                                                      [&] { calls.push_back(QStringLiteral("reveal")); },
                                                      [&] { calls.push_back(QStringLiteral("delete")); }});
  ASSERT_EQ(entries.size(), 4u);
  const auto* stars = std::get_if<MenuSubItem>(&entries[0]);
  ASSERT_NE(stars, nullptr);
  EXPECT_EQ(stars->text, QStringLiteral("星标"));
  const std::vector<MenuEntry> ratings = stars->entries();
  const char* texts[] = {"无", "★", "★★", "★★★", "★★★★", "★★★★★"};
  ASSERT_EQ(ratings.size(), 6u);
  // The index is also the rating: entry 0 reads "无" and must report 0, entry 5 shows five stars
  // and must report 5.
  for (std::size_t i = 0; i < ratings.size(); ++i) {
    const auto& item = std::get<MenuItem>(ratings[i]);
    EXPECT_EQ(item.text, QString::fromUtf8(texts[i]));
    item.onPressed();
  }
  // Starts at 1 because entry 0 holds a MenuSubItem, on which std::get<MenuItem> would throw.
  for (std::size_t i = 1; i < entries.size(); ++i) std::get<MenuItem>(entries[i]).onPressed();
  EXPECT_EQ(std::get<MenuItem>(entries[1]).text, QStringLiteral("一键合成最佳"));
  EXPECT_EQ(std::get<MenuItem>(entries[2]).text, QStringLiteral("打开所在文件夹"));
  EXPECT_EQ(std::get<MenuItem>(entries[3]).text, QStringLiteral("删除"));
  // Six ratings and three actions give nine calls in the order pressed, so a swapped callback or a
  // rating off by one shows up here.
  EXPECT_EQ(calls, (std::vector<QString>{"rate 0", "rate 1", "rate 2", "rate 3", "rate 4", "rate 5", "best", "reveal",
                                         "delete"}));
}

// A strip of white thumbnails, painted for real.
class PhotoStripTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    white = folder.filePath(QStringLiteral("white.png"));
    // White, so that a badge's dark ground stands out from the thumbnail when isDark reads a
    // pixel.
    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    ASSERT_TRUE(image.save(white));
    strip = std::make_unique<OgpPhotoStrip>(
        images,
        OgpPhotoStripActions{[this](int row, Qt::KeyboardModifiers m) { taps.push_back({row, m}); },
                             [this](int row, int rating) { ratings.push_back({row, rating}); }, {}, {}, {}},
        clock, window.get());
    // The tests grab and click rows 0 and 1, so the strip must be high enough to have both in its
    // viewport.
    strip->setGeometry(0, 0, 120, 600);
    strip->show();
  }
  // Tiles differ in id and path but share one thumbnail file, so differences in the painted cells
  // come from what a test sets.
  OgpStripTile whiteTile(int id) {
    OgpStripTile t = stripTile(QStringLiteral("/shoot/%1.jpg").arg(id));
    t.photo.id = id;
    t.thumbFile = white;
    return t;
  }
  // Returns the row's cell cropped out of the viewport, so its pixel (0, 0) is the cell's corner.
  // Geometry used to index it must therefore be computed from a rectangle at the origin, not from
  // the cell's place in the viewport.
  QImage paintRow(int row) {
    images.image(white, QSize(kOgpStripThumbDecodeWidth, 0));
    // qWait keeps the event loop running while the decode is pending. It gives up after about 100
    // x 10 ms = 1 s and paints whatever is there.
    for (int i = 0; i < 100 && images.pendingCount() > 0; ++i) QTest::qWait(10);
    ogp_test::settle();
    return strip->viewport()->grab().toImage().copy(strip->visualRect(strip->stripModel().index(row, 0)));
  }
  // Points on a badge's ground, clear of its text and its rounded corners.
  static QPoint leftEdge(const QRect& badge) { return {badge.left() + 1, badge.center().y()}; }
  // QRect::right() is left + width - 1, the last column inside: a badge at 10 that is 30 wide has
  // right() 39, and 38 is probed.
  static QPoint rightEdge(const QRect& badge) { return {badge.right() - 1, badge.center().y()}; }
  // Blue is ignored, so a strong blue ground counts as dark too; white, with red and green at 255,
  // does not.
  static bool isDark(QRgb pixel) { return qRed(pixel) < 120 && qGreen(pixel) < 120; }

  std::unique_ptr<QWidget> window = ogp_test::shownWindow({400, 700});
  QTemporaryDir folder;
  QString white;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  DecodedImageCache images;
  // Declared after the window it is given as parent, so it is destroyed first. The other way round
  // the window would delete its child and this pointer would delete it again.
  std::unique_ptr<OgpPhotoStrip> strip;
  std::vector<std::pair<int, Qt::KeyboardModifiers>> taps;
  std::vector<std::pair<int, int>> ratings;
};

// A name's underscore lies in the font's descent: the tile's line holds it, so "IMG_0001" does not read
// "IMG 0001".
TEST_F(PhotoStripTest, AFileNamesUnderscoresAreDrawn) {
  OgpStripTile underscored = whiteTile(1);
  underscored.photo.path = QStringLiteral("/shoot/IMG_0001.jpg");
  OgpStripTile spaced = whiteTile(2);
  // Same name but for the one character, so the name areas of the two rows can differ only through
  // the underscore.
  spaced.photo.path = QStringLiteral("/shoot/IMG 0001.jpg");
  strip->setTiles({underscored, spaced});
  const QRect cell = strip->visualRect(strip->stripModel().index(0, 0));
  const QRect name = ogpStripTileGeometry(QRect(QPoint(0, 0), cell.size()), underscored).name;
  EXPECT_GE(name.height(), QFontMetrics(ogpStripNameFont()).boundingRect(QStringLiteral("合影_1.png")).height());
  EXPECT_NE(paintRow(0).copy(name), paintRow(1).copy(name))
      << "the underscore is painted where the space leaves the line empty";
}

TEST_F(PhotoStripTest, BestWinsOverLeastDefectAndNoStarsMeansNoBadge) {
  OgpStripTile both = whiteTile(1);
  both.isPrimary = true;
  both.isLeastDefect = true;
  both.photo.starRating = 3;
  OgpStripTile least = whiteTile(2);
  least.isLeastDefect = true;
  strip->setTiles({both, least});
  // Taken while the photo still has three stars, so starBadge is not empty. It is kept for the
  // later checks, which need to know where the badge was.
  const OgpStripTileGeometry g = ogpStripTileGeometry(QRect(QPoint(0, 0), strip->visualRect(strip->stripModel().index(0, 0)).size()), both);

  const QImage first = paintRow(0);
  EXPECT_TRUE(isDark(first.pixel(leftEdge(g.primaryBadge)))) << "\"最佳\" is drawn";
  EXPECT_FALSE(isDark(first.pixel(rightEdge(g.leastDefectBadge)))) << "\"瑕疵最少\" is left out";
  EXPECT_TRUE(isDark(first.pixel(leftEdge(g.starBadge)))) << "three stars";
  // The roles are swapped in this row, which also proves the probes independent: the least-defect
  // badge is painted, yet the point used for the best badge stays light.
  const QImage second = paintRow(1);
  EXPECT_TRUE(isDark(second.pixel(rightEdge(g.leastDefectBadge))));
  EXPECT_FALSE(isDark(second.pixel(leftEdge(g.primaryBadge))));

  both.photo.starRating = 0;  // "无" chosen: the page reloads the photo without stars
  strip->setTiles({both, least});
  EXPECT_TRUE(ogpStripTileGeometry(QRect(0, 0, 84, 98), both).starBadge.isEmpty());
  // Probes the old badge position from g, since the geometry for zero stars has no badge rectangle
  // to look in.
  EXPECT_FALSE(isDark(paintRow(0).pixel(leftEdge(g.starBadge)))) << "the badge is gone";
}

TEST_F(PhotoStripTest, ClicksTapAndARightClickOpensTheMenuAtTheTile) {
  strip->setTiles({whiteTile(1), whiteTile(2)});
  ogp_test::settle();
  const QPoint second = strip->visualRect(strip->stripModel().index(1, 0)).center();
  QTest::mouseClick(strip->viewport(), Qt::LeftButton, Qt::ShiftModifier, second);
  ASSERT_EQ(taps.size(), 1u);
  // The callback gets the row, not the photo id: the second tile has id 2 but reports 1.
  EXPECT_EQ(taps[0].first, 1);
  EXPECT_EQ(taps[0].second, Qt::ShiftModifier);

  QTest::mouseClick(strip->viewport(), Qt::RightButton, {}, second);
  EXPECT_EQ(taps.size(), 1u) << "a right click does not tap";
  ASSERT_TRUE(strip->flyout().isOpen());
  QMenu* menu = strip->flyout().openMenu();
  ASSERT_NE(menu, nullptr);
  const QList<QAction*> actions = menu->actions();
  ASSERT_GE(actions.size(), 4);
  EXPECT_EQ(actions[0]->text(), QStringLiteral("星标"));
  QMenu* stars = actions[0]->menu();
  ASSERT_NE(stars, nullptr);
  // The submenu is not opened here, so the signal QMenu sends just before showing is emitted by
  // hand; the six ratings are expected only after it.
  Q_EMIT stars->aboutToShow();
  ASSERT_EQ(stars->actions().size(), 6);
  stars->actions()[0]->trigger();
  ASSERT_EQ(ratings.size(), 1u);
  EXPECT_EQ(ratings[0], std::make_pair(1, 0)) << "\"无\" rates the clicked photo 0";
  strip->flyout().dismissIfOpen();
}

TEST_F(PhotoStripTest, TheInformationTipSitsOnTheMarkAndTheBestBadgeHasItsOwn) {
  OgpStripTile best = whiteTile(1);
  best.isPrimary = true;
  best.photo.width.reset();
  strip->setTiles({best});
  const QRect cell = strip->visualRect(strip->stripModel().index(0, 0));
  // Built from the cell where it lies in the viewport, because tipAt takes a viewport point,
  // unlike the pixel checks on a cropped cell.
  const OgpStripTileGeometry g = ogpStripTileGeometry(cell, best);
  const auto info = strip->tipAt(g.infoMarker.center());
  ASSERT_TRUE(info.has_value());
  EXPECT_TRUE(info->text.contains(QStringLiteral("尺寸：未知")));
  EXPECT_EQ(info->delayMs, 250);
  EXPECT_EQ(info->shownMs, 20000);
  const auto badge = strip->tipAt(QPoint(g.primaryBadge.right() - 1, g.primaryBadge.center().y()));
  ASSERT_TRUE(badge.has_value());
  EXPECT_EQ(badge->text, QStringLiteral("一键合成所选底图（最佳合照）"));
  EXPECT_EQ(badge->delayMs, 400);
  EXPECT_FALSE(strip->tipAt(g.thumb.center()).has_value());
}

TEST(OgpPickImageButton, TheMenuWaitsForLayoutThenImports) {
  int folders = 0;
  int photos = 0;
  std::unique_ptr<QWidget> window = ogp_test::shownWindow({600, 500});
  // The window is the Qt parent and deletes the button, hence the raw pointer.
  auto* button = new OgpPickImageButton({[&folders] { ++folders; }, [&photos] { ++photos; }}, window.get());
  button->hide();
  button->showPickMenu(QPoint(100, 100));
  EXPECT_FALSE(button->flyout().isOpen()) << "not on screen: no menu";

  button->move(100, 50);
  button->show();
  ogp_test::settle();
  EXPECT_EQ(button->box()->size(), QSize(198, 198));
  EXPECT_EQ(button->caption()->text(), QStringLiteral("点击导入照片"));
  // The top edge is dotted: dashes and gaps alternate along its straight part; brighter under the pointer.
  const auto edge = [&] {
    const QImage image = button->box()->grab().toImage();
    std::vector<int> reds;
    // Samples 40 pixels in row 2, inside the border and away from the corners, enough to cross
    // both dashes and gaps.
    for (int x = 20; x < 60; ++x) reds.push_back(qRed(image.pixel(x, 2)));
    return reds;
  };
  const std::vector<int> resting = edge();
  // These are iterators into resting, which must stay alive and unchanged until the hovered edge
  // is compared with them.
  const auto [dimmest, brightest] = std::minmax_element(resting.begin(), resting.end());
  EXPECT_GT(*brightest - *dimmest, 30) << "gaps between the dashes";
  // The enter event goes straight to the box, so the result does not depend on where the real
  // pointer is.
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), button->box()->mapToGlobal(QPointF(5, 5)));
  QCoreApplication::sendEvent(button->box(), &enter);
  EXPECT_TRUE(button->isHovered());
  const std::vector<int> hovered = edge();
  EXPECT_GT(*std::max_element(hovered.begin(), hovered.end()), *brightest + 50);
  QTest::mouseClick(button->box(), Qt::LeftButton, {}, QPoint(99, 99));
  ASSERT_TRUE(button->flyout().isOpen());
  const QList<QAction*> actions = button->flyout().openMenu()->actions();
  ASSERT_EQ(actions.size(), 2);
  EXPECT_EQ(actions[0]->text(), QStringLiteral("选择文件夹"));
  EXPECT_EQ(actions[1]->text(), QStringLiteral("选择照片"));
  actions[0]->trigger();
  EXPECT_EQ(folders, 1);
  EXPECT_EQ(photos, 0);
  button->flyout().dismissIfOpen();
}

TEST(BackslashKey, EveryWayTheKeyboardReportsIt) {
  struct Case {
    int key;
    unsigned scanCode;
    bool expected;
  };
  // 92 is the value of Qt::Key_Backslash, so the first two cases show that the key decides
  // whatever the scan code. Key_Less counts only through the international key's scan code, and
  // Key_Bar with 51 shows that this scan code alone is not enough.
  for (const Case& c : {Case{Qt::Key_Backslash, 51, true}, Case{92, 0, true}, Case{Qt::Key_Less, kIntlBackslashScanCode, true},
                        Case{Qt::Key_Slash, 61, false}, Case{Qt::Key_BracketLeft, 34, false}, Case{Qt::Key_Bar, 51, false}}) {
    EXPECT_EQ(isBackslashKey(c.key, c.scanCode), c.expected) << c.key;
    // The overload taking an event must agree with the plain one, so the scan code is passed as
    // the native scan code.
    QKeyEvent event(QEvent::KeyPress, c.key, Qt::NoModifier, c.scanCode, 0, 0);
    EXPECT_EQ(isBackslashKey(event), c.expected) << c.key;
  }
}

}  // namespace
