/*
 * Opens menus and panels through AppFlyoutController and reads the result from the live QMenu: its
 * actions, its position and whether it is still up. The entries come from one shared list whose
 * handlers write a number into the fixture's picked, so a test can tell which handler ran. Where
 * an object itself must be gone, a QPointer watches it and is read after flushDeletes. The last
 * two tests reach a controller through the widget that owns it, a drop-down button and a card, and
 * check where the menu lands.
 */
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "page/component/common/app_flyout_controller.h"
#include "page/component/common/container_with_more.h"
#include "page/component/common/my_drop_down_button.h"
#include "widgets/widget_fixture.h"

namespace {

// Gives one entry of each shape: a checked item, an item with no handler, a separator and a
// sub-menu. The handlers keep the raw pointer, so the int must outlive the menu. Afterwards 86 or
// 852 names the handler that ran, and 0 means none did.
std::vector<MenuEntry> dialingCodes(int* picked) {
  std::vector<MenuEntry> entries;
  entries.push_back(MenuItem{QStringLiteral("+86"), {}, QStringLiteral("中国"), true, [picked] { *picked = 86; }});
  entries.push_back(MenuItem{QStringLiteral("无操作"), {}, {}, false, nullptr});
  entries.push_back(MenuSeparator{});
  entries.push_back(MenuSubItem{QStringLiteral("更多地区"), {}, [picked] {
                                  return std::vector<MenuEntry>{
                                      MenuItem{QStringLiteral("+852"), {}, {}, false, [picked] { *picked = 852; }}};
                                }});
  return entries;
}

// Matches by prefix because a second text is joined on after a tab, as in "+86\t中国". Returns null
// when nothing matches, so callers that use the result unchecked rely on the entry being in the
// list.
QAction* actionNamed(QMenu& menu, const QString& prefix) {
  for (QAction* action : menu.actions()) {
    if (action->text().startsWith(prefix)) return action;
  }
  return nullptr;
}

class FlyoutTest : public WidgetFixture {
 protected:
  int picked = 0;
};

TEST_F(FlyoutTest, MenuEntriesBecomeEnabledActions) {
  AppFlyoutController flyout;
  QMenu* menu = flyout.showMenu(window.get(), window->mapToGlobal(QPoint(10, 10)), dialingCodes(&picked));
  ASSERT_NE(menu, nullptr);
  // The separator counts as an action too, which is why it is found at index 2 below.
  ASSERT_EQ(menu->actions().size(), 4);
  QAction* selected = actionNamed(*menu, QStringLiteral("+86"));
  ASSERT_NE(selected, nullptr);
  EXPECT_EQ(selected->text(), QStringLiteral("+86\t中国"));
  EXPECT_TRUE(selected->isChecked());
  QAction* inert = actionNamed(*menu, QStringLiteral("无操作"));
  EXPECT_TRUE(inert->isEnabled());
  EXPECT_TRUE(menu->actions()[2]->isSeparator());

  // A sub-menu builds its entries when it opens.
  QMenu* sub = actionNamed(*menu, QStringLiteral("更多地区"))->menu();
  ASSERT_NE(sub, nullptr);
  EXPECT_TRUE(sub->actions().isEmpty());
  // Emitting the signal by hand fills the sub-menu without popping it up. The count going from 0
  // to 1 shows the entries were not built by showMenu.
  Q_EMIT sub->aboutToShow();
  ASSERT_EQ(sub->actions().size(), 1);
  sub->actions()[0]->trigger();
  EXPECT_EQ(picked, 852);
}

TEST_F(FlyoutTest, AnItemWithoutHandlerOnlyClosesTheMenu) {
  AppFlyoutController flyout;
  QMenu* menu = flyout.showMenu(window.get(), window->mapToGlobal(QPoint(10, 10)), dialingCodes(&picked));
  ASSERT_TRUE(flyout.isOpen());
  QAction* inert = actionNamed(*menu, QStringLiteral("无操作"));
  // Needs a real click at the item's place: QAction::trigger() would run the action but leave the
  // menu open.
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(inert).center());
  EXPECT_FALSE(flyout.isOpen());
  EXPECT_EQ(picked, 0);
}

TEST_F(FlyoutTest, DismissIfOpenIsSafeInEveryState) {
  AppFlyoutController flyout;
  flyout.dismissIfOpen();  // nothing open
  int closes = 0;
  QObject::connect(&flyout, &AppFlyoutController::closed, [&] { ++closes; });
  QPointer<QMenu> menu = flyout.showMenu(window.get(), QPoint(), dialingCodes(&picked));
  flyout.dismissIfOpen();
  flyout.dismissIfOpen();
  EXPECT_FALSE(flyout.isOpen());
  // Two dismissals after one opening give one signal: the second finds nothing open.
  EXPECT_EQ(closes, 1);
  flushDeletes();
  EXPECT_FALSE(menu);
}

TEST_F(FlyoutTest, DisposingTheControllerClosesItsMenu) {
  QPointer<QMenu> menu;
  {
    AppFlyoutController flyout;
    menu = flyout.showMenu(window.get(), QPoint(), dialingCodes(&picked));
    ASSERT_TRUE(menu->isVisible());
  }
  // Right after the controller's end the menu may be deleted already or only hidden; both are
  // accepted until flushDeletes has run.
  EXPECT_TRUE(menu == nullptr || !menu->isVisible());
  flushDeletes();
  EXPECT_FALSE(menu);
}

TEST_F(FlyoutTest, ContentFlyoutShowsItsPanelAndDeletesItWhenClosed) {
  AppFlyoutController flyout;
  // Without a panel there is nothing to show, so no menu is made.
  EXPECT_EQ(flyout.showContent(window.get(), QPoint(), nullptr), nullptr);
  auto panel = std::make_unique<QPushButton>(QStringLiteral("面板"));
  panel->setFixedSize(120, 60);
  // Taken before the move below, which leaves panel null.
  QPointer<QPushButton> shown = panel.get();
  QPointer<QMenu> menu = flyout.showContent(window.get(), window->mapToGlobal(QPoint(5, 5)), std::move(panel));
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(flyout.isOpen());
  ASSERT_TRUE(shown);
  EXPECT_TRUE(shown->isVisible());
  EXPECT_TRUE(menu->isAncestorOf(shown));
  QTest::mouseClick(shown, Qt::LeftButton);  // a click inside the panel keeps it open
  EXPECT_TRUE(flyout.isOpen());
  // Opening another flyout closes the first one with its panel.
  flyout.showMenu(window.get(), QPoint(), dialingCodes(&picked));
  flushDeletes();
  EXPECT_FALSE(menu);
  EXPECT_FALSE(shown);
}

TEST_F(FlyoutTest, DropDownOpensBelowItsCentreAndNeverTwice) {
  QPushButton* face = nullptr;
  auto* dropDown = new MyDropDownButton(
      [&face](MyDropDownButton::OpenFunction open) {
        auto button = std::make_unique<QPushButton>(QStringLiteral("+86 ▾"));
        // The button is also the context object, so the connection ends with it.
        QObject::connect(button.get(), &QPushButton::clicked, button.get(), open);
        face = button.get();
        return button;
      },
      dialingCodes(&picked), window.get());
  dropDown->setGeometry(100, 100, 120, 32);
  dropDown->show();

  QTest::mouseClick(face, Qt::LeftButton);
  QMenu* first = dropDown->flyout().openMenu();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->isVisible());
  // The bottom centre of a 120 by 32 button is (60, 32) in its own coordinates.
  const QPoint buttonBottom = dropDown->mapToGlobal(QPoint(60, 32));
  EXPECT_EQ(first->pos().y(), buttonBottom.y() + MyDropDownButton::kMenuOffset);
  // A tolerance of 1 allows for the whole-pixel rounding of QRect::center().
  EXPECT_NEAR(first->geometry().center().x(), buttonBottom.x(), 1);

  QCoro::Task<> again = dropDown->open();
  EXPECT_TRUE(again.isReady());  // returned at once
  EXPECT_EQ(dropDown->flyout().openMenu(), first);

  // Triggering runs the handler but does not close the menu, hence the explicit hide.
  actionNamed(*first, QStringLiteral("+86"))->trigger();
  first->hide();
  EXPECT_EQ(picked, 86);
  EXPECT_FALSE(dropDown->flyout().isOpen());
}

TEST_F(FlyoutTest, ContainerOpensItsMenuAtThePointerOrBelowTheMoreButton) {
  int taps = 0;
  auto* card = new ContainerWithMore(std::make_unique<QWidget>(), [&] { ++taps; }, dialingCodes(&picked), window.get());
  card->setGeometry(200, 200, 240, 180);
  card->show();

  QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(50, 50));
  EXPECT_EQ(taps, 1);

  const QPoint pointer(30, 40);
  QContextMenuEvent rightClick(QContextMenuEvent::Mouse, pointer, card->mapToGlobal(pointer));
  QApplication::sendEvent(card, &rightClick);
  ASSERT_TRUE(card->flyout().isOpen());
  EXPECT_EQ(card->flyout().openMenu()->pos(), card->mapToGlobal(pointer));
  // Closed here so that the later isOpen check can only be met by the more button's menu.
  card->flyout().dismissIfOpen();

  // Sent by hand, so that hovering does not depend on where the real pointer is.
  QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), card->mapToGlobal(QPointF(10, 10)));
  QApplication::sendEvent(card, &enter);
  ASSERT_TRUE(card->isHovered());
  ASSERT_TRUE(card->moreButton()->isVisible());
  // QRect's right edge is inclusive: a margin of 10 in a card 240 wide puts it at x = 229.
  EXPECT_EQ(card->moreButton()->geometry().topRight(), QPoint(240 - 10 - 1, 10));
  QTest::mouseClick(card->moreButton(), Qt::LeftButton);
  ASSERT_TRUE(card->flyout().isOpen());
  EXPECT_EQ(card->flyout().openMenu()->pos(), card->moreButton()->mapToGlobal(QPoint(0, 24)));
  EXPECT_EQ(taps, 1);  // the more button is not a tap on the card
}

}  // namespace
