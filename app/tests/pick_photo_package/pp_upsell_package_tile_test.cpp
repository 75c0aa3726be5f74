// The upsell package card in a shown window, driven through it: what it shows of a package (badges, count,
// services, price, a strike price only above 0), the menu button appearing under the pointer without moving
// anything, the lighter background on hover, and its menu by the package's flags, opened by a right click or
// the menu button, each item calling its own action.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <optional>

#include "pick_photo/page/package/pp_upsell_package_tile.h"
#include "support/project_pane_probe.h"

namespace {

using test_support::clickThroughWindow;
using test_support::settlePosted;
using test_support::settleUntil;

// Each test calls show() to put a fresh tile into one plain window, sends pointer events through
// that window's handle, and reads the result from the tile's accessors. The four callbacks append
// a word to `called`, so that list alone tells which action ran and how often.
class PpUpsellPackageTileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = std::make_unique<QWidget>();
    window->setStyleSheet(QStringLiteral("background: #18181A;"));
    window->resize(640, 400);
    window->show();
    // The tests post mouse events to the window's handle, so the window must be on screen first. A
    // fatal failure here in SetUp keeps the test body from running.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  void TearDown() override {
    // The tile is both a child of the window and owned by a unique_ptr. It has to go first: a
    // window deleted before it would delete the tile too, and the pointer would then delete it
    // again.
    tile.reset();
    window.reset();
  }

  void show(const PpUpsellPackageFields& package) {
    // Resetting first removes the old card before the new one is built; assigning alone would
    // build the second while the first still sat in the window.
    tile.reset();
    tile = std::make_unique<PpUpsellPackageTile>(package,
                                                 PpUpsellPackageTileActions{
                                                     .toggleRequired = [this] { called << QStringLiteral("required"); },
                                                     .toggleRecommended = [this] { called << QStringLiteral("recommended"); },
                                                     .edit = [this] { called << QStringLiteral("edit"); },
                                                     .remove = [this] { called << QStringLiteral("remove"); },
                                                 },
                                                 window.get());
    tile->setGeometry(20, 20, 560, 110);
    tile->show();
    // The card covers x 20 to 579 and y 20 to 129, so this point lies outside it both ways.
    // Without the move, a pointer left on the card by the previous case could start the new card
    // hovered.
    QTest::mouseMove(window->windowHandle(), QPoint(600, 380));  // the pointer away from the card
    settlePosted();
  }
  static PpUpsellPackageFields package(std::int64_t required, std::int64_t recommended,
                                       std::optional<std::int64_t> strike = std::nullopt) {
    PpUpsellPackageFields fields;
    fields.id = 3;
    fields.name = QStringLiteral("十张精修");
    fields.photoCount = 10;
    fields.services = {QStringLiteral("精修"), QStringLiteral("相册")};
    fields.priceCents = 1250;
    fields.strikePriceCents = strike;
    fields.isRequired = required;
    fields.isRecommended = recommended;
    return fields;
  }
  QStringList menuTexts() const {
    QStringList texts;
    // With no menu the list is empty, so a comparison with the expected texts fails instead of a
    // null pointer being followed.
    if (!tile->openMenu()) return texts;
    for (QAction* action : tile->openMenu()->actions()) texts << action->text();
    return texts;
  }
  QColor backgroundAt(QPoint point) const { return tile->grab().toImage().pixelColor(point); }

  std::unique_ptr<QWidget> window;
  std::unique_ptr<PpUpsellPackageTile> tile;
  QStringList called;
};

TEST_F(PpUpsellPackageTileTest, ShowsThePackageAndAStrikePriceOnlyAboveZero) {
  struct Case {
    std::optional<std::int64_t> strike;
    std::optional<QString> shown;
  };
  for (const Case& c : {Case{std::nullopt, std::nullopt}, Case{0, std::nullopt}, Case{1500, QStringLiteral("¥15")}}) {
    // The trace prints -1 for a package without a strike price, which keeps it apart from the case
    // whose strike price is 0.
    SCOPED_TRACE(c.strike.value_or(-1));
    show(package(1, 0, c.strike));
    ASSERT_NE(tile->requiredBadge(), nullptr);
    EXPECT_EQ(tile->requiredBadge()->text(), QStringLiteral("必选"));
    EXPECT_EQ(tile->recommendedBadge(), nullptr);
    EXPECT_EQ(tile->nameLabel()->text(), QStringLiteral("十张精修"));
    EXPECT_EQ(tile->photoCountLabel()->text(), QStringLiteral("10"));
    ASSERT_EQ(tile->servicePills().size(), 2u);
    EXPECT_EQ(tile->servicePills()[1]->text(), QStringLiteral("相册"));
    EXPECT_TRUE(test_support::labelsStartingWith(tile.get(), QStringLiteral("附赠服务")).isEmpty())
        << "the package card shows its services without a label";
    // 1250 cents read as 12.5, without a trailing zero, and the strike price of 1500 cents reads
    // as 15, without decimals.
    EXPECT_EQ(tile->priceLabel()->text(), QStringLiteral("¥12.5"));
    if (c.shown) {
      ASSERT_NE(tile->strikeLabel(), nullptr);
      EXPECT_EQ(tile->strikeLabel()->text(), *c.shown);
      EXPECT_TRUE(tile->strikeLabel()->isVisible());
    } else {
      EXPECT_EQ(tile->strikeLabel(), nullptr);
    }
  }
}

TEST_F(PpUpsellPackageTileTest, ThePointerOverTheCardShowsTheMenuButtonInItsPlaceAndLightensIt) {
  show(package(0, 1));
  ASSERT_NE(tile->recommendedBadge(), nullptr);
  EXPECT_FALSE(tile->menuButton()->isVisible());
  // Taken while the button is hidden. If the layout gave the hidden button's room away, the price
  // would shift once the button appears and the later comparison would fail.
  const QRect priceBefore = tile->priceLabel()->geometry();
  const QPoint corner(4, tile->height() / 2);
  const QColor quiet = backgroundAt(corner);
  QTest::mouseMove(window->windowHandle(), tile->mapTo(window.get(), QPoint(tile->width() / 2, tile->height() / 2)));
  // Hover arrives through the event queue, so the state is awaited before anything that depends on
  // it is read.
  ASSERT_TRUE(settleUntil([this] { return tile->isHovered(); }));
  EXPECT_TRUE(tile->menuButton()->isVisible());
  EXPECT_EQ(tile->priceLabel()->geometry(), priceBefore) << "the button kept its place while hidden";
  EXPECT_GT(backgroundAt(corner).lightness(), quiet.lightness());
  QTest::mouseMove(window->windowHandle(), QPoint(600, 380));
  ASSERT_TRUE(settleUntil([this] { return !tile->isHovered(); }));
  EXPECT_FALSE(tile->menuButton()->isVisible());
}

TEST_F(PpUpsellPackageTileTest, TheMenuFollowsTheFlagsAndEachItemCallsItsAction) {
  struct Case {
    std::int64_t required;
    std::int64_t recommended;
    QStringList texts;
  };
  const Case cases[] = {
      {1, 1, {QStringLiteral("取消必选"), QStringLiteral("取消推荐"), QStringLiteral("编辑"), QStringLiteral("删除")}},
      {0, 0, {QStringLiteral("设为必选"), QStringLiteral("设为推荐"), QStringLiteral("编辑"), QStringLiteral("删除")}},
  };
  // In the order of the menu's entries, so that one index picks both the entry to click and the
  // callback expected from it.
  const QStringList actions{QStringLiteral("required"), QStringLiteral("recommended"), QStringLiteral("edit"),
                            QStringLiteral("remove")};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.required);
    show(package(c.required, c.recommended));
    for (int item = 0; item < 4; ++item) {
      called.clear();
      // Items 0 and 2 open the menu by a right click on the name label, items 1 and 3 by the
      // button, so both ways run for each set of flags.
      if (item % 2 == 0) {
        clickThroughWindow(tile->nameLabel(), Qt::RightButton);
      } else {
        QTest::mouseMove(window->windowHandle(), tile->mapTo(window.get(), QPoint(tile->width() / 2, 10)));
        // The button is hidden until the card is hovered, so it can be clicked only after this
        // wait.
        ASSERT_TRUE(settleUntil([this] { return tile->menuButton()->isVisible(); }));
        clickThroughWindow(tile->menuButton());
      }
      ASSERT_TRUE(settleUntil([this] { return tile->openMenu() && tile->openMenu()->isVisible(); }));
      EXPECT_EQ(menuTexts(), c.texts);
      QMenu* menu = tile->openMenu();
      QAction* chosen = menu->actions().at(item);
      // The menu is a window of its own: the click goes to its handle, at a point in the menu's
      // own coordinates.
      QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
      ASSERT_TRUE(settleUntil([this] { return !called.isEmpty(); }));
      EXPECT_EQ(called, QStringList{actions[item]});
      // The next round waits for a visible menu, so this one has to be gone first or that wait
      // would be met by the old menu.
      EXPECT_TRUE(settleUntil([this] { return tile->openMenu() == nullptr || !tile->openMenu()->isVisible(); }));
    }
  }
}

}  // namespace
