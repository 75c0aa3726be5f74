// The package chooser's coupons and list on their own: what a tile shows of its package, the seam's dashes,
// the look of a selected tile in pixels, a tap handed to the pick, and scrolling to a target package.
#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

#include "photo_tools/pt_dialog_input.h"
#include "pick_photo/page/package/pp_pick_upsell_package_dialog_list.h"
#include "pick_photo/page/package/pp_pick_package_chooser.h"
#include "pick_photo/page/package/pp_upsell_package_pick_tile.h"
#include "support/pump_until.h"

namespace {

using test_support::ptClickOn;
using test_support::pumpUntil;

// The tile tests' expected texts come from these numbers: id 1 gives a photo count of 11, and
// 19900 cents shows as ¥199. A strike price of nullopt means none was set.
PpProjectUpsellPackage package(std::int64_t id, int services = 0, std::optional<std::int64_t> strikeCents = std::nullopt) {
  PpProjectUpsellPackage made;
  made.id = id;
  made.name = QStringLiteral("套餐%1").arg(id);
  made.photoCount = 10 + id;
  made.priceCents = 19900;
  made.strikePriceCents = strikeCents;
  for (int index = 0; index < services; ++index) made.services << QStringLiteral("服务%1").arg(index + 1);
  return made;
}

// Finds labels by object name at any depth and does not ask whether they are visible. A label that
// was never made leaves the list empty, which is how a test sees that a part is absent.
QStringList shownTexts(const QWidget& in, const QString& name) {
  QStringList texts;
  for (auto* label : in.findChildren<QLabel*>(name)) texts << label->text();
  return texts;
}

TEST(PpUpsellPackagePickTileTest, ShowsAtMostFiveServicesAndAStrikePriceOnlyAboveZero) {
  struct Case {
    const char* name;
    int services;
    std::optional<std::int64_t> strike;
    int chips;
    const char* more;    // "" for no count
    const char* struck;  // "" for no struck price
  };
  // Six services fill the five chips and leave one over, hence "+1"; exactly five leave nothing to
  // count. A strike price of 0 shows nothing, the same as having none, while 29900 cents shows as
  // ¥299.
  for (const Case& c : {
           Case{"six services", 6, std::nullopt, 5, "+1", ""},
           Case{"exactly five", 5, 0, 5, "", ""},
           Case{"no services, a strike price", 0, 29900, 0, "", "¥299"},
       }) {
    SCOPED_TRACE(c.name);
    PpUpsellPackagePickTile tile(package(1, c.services, c.strike), false, {});
    EXPECT_EQ(shownTexts(tile, QStringLiteral("ppPackageServiceChip")).size(), c.chips);
    // Joining turns an empty list into an empty string, so a missing label matches the "" in the
    // table.
    EXPECT_EQ(shownTexts(tile, QStringLiteral("ppPackageMoreServices")).join(QString()), QString::fromUtf8(c.more));
    EXPECT_EQ(shownTexts(tile, QStringLiteral("ppPackageStrikePrice")).join(QString()), QString::fromUtf8(c.struck));
    // The heading before the services is looked up by its text, and must be there only when the
    // package has at least one service.
    bool label = false;
    for (auto* shown : tile.findChildren<QLabel*>()) label = label || shown->text() == QStringLiteral("附赠服务：");
    EXPECT_EQ(label, c.services > 0);
    EXPECT_EQ(shownTexts(tile, QStringLiteral("ppPackagePrice")), QStringList{"¥199"});
    EXPECT_EQ(shownTexts(tile, QStringLiteral("ppPackagePhotoCount")), QStringList{"11"});
  }
}

TEST(PpUpsellPackagePickTileTest, BadgesFollowRequiredAndRecommended) {
  PpProjectUpsellPackage both = package(2);
  both.isRequired = 1;
  both.isRecommended = 1;
  PpUpsellPackagePickTile marked(both, false, {});
  // Comparing whole lists also fixes the order: required comes before recommended.
  EXPECT_EQ(shownTexts(marked, QStringLiteral("ppPackageBadge")), (QStringList{"● 必选", "● 推荐"}));
  PpUpsellPackagePickTile plain(package(3), false, {});
  EXPECT_TRUE(shownTexts(plain, QStringLiteral("ppPackageBadge")).isEmpty());
}

// Dashes start at 2 and repeat every 8. At height 20 the third would run from 18 to 22 and is cut
// to 18–20. At height 19 only 1 would be left of it, and at height 3 only 1 of the first, and
// neither is drawn.
TEST(CouponGapDashesTest, DashesAreFourLongFourApartAndCutAtTheBottom) {
  const auto spans = [](double height) {
    std::vector<std::pair<double, double>> found;
    for (const QLineF& dash : ppCouponGapDashes(height)) {
      EXPECT_DOUBLE_EQ(dash.x1(), 1);
      EXPECT_DOUBLE_EQ(dash.x2(), 1);
      found.emplace_back(dash.y1(), dash.y2());
    }
    return found;
  };
  using Spans = std::vector<std::pair<double, double>>;
  EXPECT_EQ(spans(20), (Spans{{2, 6}, {10, 14}, {18, 20}}));
  EXPECT_EQ(spans(19), (Spans{{2, 6}, {10, 14}}));
  EXPECT_EQ(spans(3), (Spans{}));
}

TEST(PpUpsellPackagePickTileTest, ASelectedTileWearsAGreenBorderAfterItsEasing) {
  PpUpsellPackagePickTile tile(package(4), false, {});
  tile.resize(520, 120);
  tile.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&tile));
  // A point one pixel below the coupon's top edge and 100 to the right of its centre, so that it
  // falls on the top border.
  const QPoint onBorder(static_cast<int>(tile.coupon().center().x()) + 100, static_cast<int>(tile.coupon().top()) + 1);
  const auto greenAt = [&] {
    const QColor colour = tile.grab().toImage().pixelColor(onBorder);
    return colour.green() > 150 && colour.red() < 80;
  };
  EXPECT_FALSE(greenAt());
  tile.setSelected(true);
  // The border eases into its colour, so the pixel is polled until it turns green; reading it
  // straight after setSelected could still find the old colour. The way back is polled likewise.
  EXPECT_TRUE(pumpUntil(greenAt));
  tile.setSelected(false);
  EXPECT_TRUE(pumpUntil([&] { return !greenAt(); }));
}

// Plays the part of the pick for the chooser. The seams read packages and chosen from the fixture
// on every call, so a test can change them while the chooser is open and then call refresh.
class PpPickUpsellPackageDialogListTest : public ::testing::Test {
 protected:
  // Set packages, chosen and refusedId before calling this. A failed ASSERT in here returns only
  // from this helper, not from the test that called it.
  void openChooser(std::optional<std::int64_t> target) {
    PpPackageListSeams seams{
        .packages = [this] { return packages; },
        .chosen = [this] { return chosen; },
        .toggle =
            [this](std::int64_t id) {
              // Counted before the refusal, so toggles is the number of taps handed over, not the
              // number of changes made.
              ++toggles;
              if (id == refusedId) return;  // as the pick refuses a required package
              // erase returns 0 when the id was not chosen, and the id is then inserted; otherwise
              // it has just been removed.
              if (!chosen.erase(id)) chosen.insert(id);
            },
    };
    chooser = std::make_unique<PpPickPackageChooser>(std::move(seams), target);
    chooser->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(chooser.get()));
    // Lets events already posted, such as layout requests, run before a test reads positions.
    QCoreApplication::processEvents();
  }
  PpPickUpsellPackageDialogList* list() const { return chooser->list(); }

  std::vector<PpProjectUpsellPackage> packages;
  PpPackageIds chosen;
  // Matches none of the ids the tests use, so nothing is refused unless a test sets it.
  std::int64_t refusedId = -1;
  int toggles = 0;
  // Declared last so that it is destroyed first, while the members its seams refer to still exist.
  std::unique_ptr<PpPickPackageChooser> chooser;
};

TEST_F(PpPickUpsellPackageDialogListTest, WithoutPackagesTheChooserSaysSo) {
  openChooser(std::nullopt);
  EXPECT_EQ(list(), nullptr);
  auto* empty = chooser->findChild<QLabel*>(QStringLiteral("ppPickPackageChooserEmpty"));
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->isVisible());
  EXPECT_EQ(empty->text(), QStringLiteral("暂无可选套餐"));
}

// Tile 2 starts unchosen and the tap is accepted; tile 1 starts chosen and its tap is refused.
// Both taps count, and the tile has to follow the chosen set rather than flip by itself.
TEST_F(PpPickUpsellPackageDialogListTest, ATapTogglesThroughThePickAndARefusalLeavesTheTileAsItWas) {
  packages = {package(1), package(2)};
  chosen = {1};
  refusedId = 1;
  openChooser(std::nullopt);
  ptClickOn(list()->tileFor(2));
  EXPECT_TRUE(list()->tileFor(2)->selected());
  ptClickOn(list()->tileFor(1));
  EXPECT_TRUE(list()->tileFor(1)->selected()) << "refused: stays selected";
  EXPECT_EQ(toggles, 2);
  // A click in the margin beside a coupon is no tap.
  ptClickOn(list()->tileFor(2), QPoint(list()->tileFor(2)->width() / 2, 1));
  EXPECT_EQ(toggles, 2);
}

TEST_F(PpPickUpsellPackageDialogListTest, ATargetFarDownIsScrolledIntoViewAndAnUnknownOneMovesNothing) {
  for (std::int64_t id = 1; id <= 10; ++id) packages.push_back(package(id, 6));
  openChooser(6);  // far enough from the end to be placed, not held at the end of the range
  PpUpsellPackagePickTile* target = list()->tileFor(6);
  ASSERT_NE(target, nullptr);
  ASSERT_GT(target->y(), list()->viewport()->height()) << "out of view at first: " << target->y() << " " << target->height();
  // The scroll takes time, so its end is awaited. The wanted offset is worked out anew on each
  // poll and so follows any layout change in between.
  ASSERT_TRUE(pumpUntil([&] { return list()->verticalScrollBar()->value() == list()->targetOffsetFor(*target); }));
  const int top = target->mapTo(list()->viewport(), QPoint(0, 0)).y();
  // The target's top rests 8% of the way down the free height. With a viewport of 600 and a tile
  // of 100, that is 0.08 × 500 = 40 pixels.
  const int expected = static_cast<int>(std::lround(0.08 * (list()->viewport()->height() - target->height())));
  EXPECT_NEAR(top, expected, 1);

  // Destroys the first chooser before the next is built; assignment alone would build the new one
  // while the old one still existed.
  chooser.reset();
  openChooser(404);
  // That nothing moves cannot be polled for, so the test waits out a whole scroll and a little
  // more before looking.
  QTest::qWait(PpPickUpsellPackageDialogList::kScrollMs + 50);
  EXPECT_EQ(list()->verticalScrollBar()->value(), 0);
}

// Tiles are matched by package id. Package 2 must keep the very same widget, compared by pointer,
// although its neighbour changes from 1 to 3.
TEST_F(PpPickUpsellPackageDialogListTest, ANewPackageListKeepsTheTilesOfPackagesStillListed) {
  packages = {package(1), package(2)};
  openChooser(std::nullopt);
  PpUpsellPackagePickTile* kept = list()->tileFor(2);
  packages = {package(3), package(2)};
  chooser->refresh();
  EXPECT_EQ(list()->tileFor(2), kept);
  EXPECT_EQ(list()->tileFor(1), nullptr);
  ASSERT_NE(list()->tileFor(3), nullptr);
  // The new tile gets its place when the pending layout runs, so y is read only after that.
  QCoreApplication::processEvents();
  EXPECT_LT(list()->tileFor(3)->y(), kept->y()) << "in the new order";
}

}  // namespace
