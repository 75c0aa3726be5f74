// A photo's mark menu driven through its window: a right click on a stand-in cell opens it at the pointer,
// its items are chosen with the mouse, and what the photo then shows (its chips) and stores is checked:
// ticks from either mark, ticking sets only the manual mark, unticking clears both, and a photo that has
// left the project opens no menu.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QMenu>
#include <QTest>

#include "page/component/common/app_flyout_controller.h"
#include "smart_pick/page/grid/sp_grid_geometry.h"
#include "smart_pick/page/grid/sp_mark_menu.h"
#include "smart_pick_controller/sp_detail_fixture.h"
#include "utils/detached_tasks.h"

namespace {

// Opens the mark menu of one photo where it is right-clicked, as a grid cell does.
class MarkedCell final : public QWidget {
 public:
  // Keeps the photo's id rather than a copy of the photo, so a press can also be made after the
  // photo has gone. The controller is held by reference and must outlive the cell.
  MarkedCell(SpProjectDetailController& controller, std::int64_t photoId)
      : _controller(controller), _photoId(photoId) {
    // A fixed size puts the test's click at (120, 120) in the middle of the cell.
    resize(240, 240);
  }
  ~MarkedCell() override {
    // The menu goes first, so no further item can be chosen; then the mark tasks still running get
    // up to five seconds to finish while the controller they work on exists.
    flyout.dismissIfOpen();
    tasks.drain(std::chrono::seconds(5));
  }
  AppFlyoutController flyout;
  DetachedTasks tasks;

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::RightButton) return;
    // The menu is placed on the screen, so it gets the pointer's global position, not the one
    // inside the cell.
    showSpMarkMenu(flyout, this, event->globalPosition().toPoint(), _controller, _photoId, tasks,
                   SpMarkMenuOrigin::pointer);
  }

 private:
  SpProjectDetailController& _controller;
  std::int64_t _photoId;
};

class SpMarkMenuTest : public sp_test::SpDetailFixture {
 protected:
  void SetUp() override {
    SpDetailFixture::SetUp();
    addShots(1);
    ASSERT_EQ(controller->images().size(), 1u);
    // Remembered here because the photo may be deleted later, when images() no longer has an entry
    // to read the id from.
    photoId = controller->images().front().id;
  }
  void TearDown() override {
    // The cell must go before the base fixture is torn down: it refers to the controller, and its
    // destructor waits for mark tasks.
    cell.reset();
    SpDetailFixture::TearDown();
  }

  // Writes the columns straight into the photo's row, past the controller, and so has to refresh
  // it afterwards; otherwise the menu and chips would show the old marks. The assignments go into
  // the SQL as they are and must not be empty.
  void setColumns(const QString& assignments) {
    write([&](SqliteConnection& db) {
      db.execute(QStringLiteral("UPDATE sp_images SET %1 WHERE id = %2").arg(assignments).arg(photoId).toStdString());
      return std::int64_t{0};
    });
    tick(controller->refreshProject());
  }
  void showCell() {
    cell = std::make_unique<MarkedCell>(*controller, photoId);
    cell->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(cell.get()));
  }
  // Returns null when the click opened no menu, so callers check the result before using it.
  QMenu* rightClick() {
    QTest::mouseClick(cell->windowHandle(), Qt::RightButton, {}, QPoint(120, 120));
    settle();
    return cell->flyout.openMenu();
  }
  static QStringList tickedItems(QMenu& menu) {
    QStringList ticked;
    for (QAction* action : menu.actions())
      if (action->isChecked()) ticked << action->text();
    return ticked;
  }
  void choose(QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions()) {
      if (action->text() != text) continue;
      // The count is taken before the click, so only a later change ends the wait; the tasks must
      // have finished too, so that the stored marks can be read at once.
      const int before = changes;
      QTest::mouseClick(menu.windowHandle(), Qt::LeftButton, {}, menu.actionGeometry(action).center());
      ASSERT_TRUE(turnUntil([&] { return changes > before && cell->tasks.running() == 0; }));
      return;
    }
    FAIL() << "no item " << text.toStdString();
  }
  QStringList chips() const { return spIssueChipTexts(controller->images().front()); }

  std::int64_t photoId = 0;
  std::unique_ptr<MarkedCell> cell;
};

TEST_F(SpMarkMenuTest, ItemsFollowTheIssueOrderAndTickEitherMark) {
  // Covers the three ways to be ticked: blur by both marks, duplicate by the manual one alone,
  // closed eyes by the analysis alone.
  setColumns(QStringLiteral("ai_blur = 1, m_blur = 1, m_duplicate = 1, ai_closed_eye = 1"));
  showCell();
  QMenu* menu = rightClick();
  ASSERT_NE(menu, nullptr);
  QStringList texts;
  for (QAction* action : menu->actions()) texts << action->text();
  EXPECT_EQ(texts, (QStringList{"闭眼", "模糊", "过曝", "欠曝", "重复"}));
  EXPECT_EQ(tickedItems(*menu), (QStringList{"闭眼", "模糊", "重复"}));
  EXPECT_GE(menu->width(), 96);
  EXPECT_LE(menu->width(), 148);
}

TEST_F(SpMarkMenuTest, ChoosingAnItemWritesTheMarksAndTheChipsFollow) {
  struct Case {
    const char* what;
    QString start;
    QString item;
    QStringList chipsAfter;
    QString storedAfter;  // a condition the photo's row must meet afterwards
  };
  for (const Case& row : {
           Case{"unticking a kind marked both ways clears both", "ai_blur = 1, m_blur = 1", "模糊", {},
                "ai_blur = 0 AND m_blur = 0"},
           Case{"unticking an analysis-only mark clears it", "ai_overexposure = 1", "过曝", {},
                "ai_overexposure = 0 AND m_overexposure = 0"},
           Case{"ticking sets the manual mark only", "ai_blur = 0", "闭眼", {"闭眼"},
                "m_closed_eye = 1 AND ai_closed_eye = 0"},
           Case{"ticking keeps the other kinds", "ai_duplicate = 1", "欠曝", {"欠曝", "重复"},
                "m_underexposure = 1 AND ai_duplicate = 1 AND m_duplicate = 0"},
       }) {
    SCOPED_TRACE(row.what);
    // All rows reuse the same photo, so the ten mark columns are reset first; a mark left by the
    // row before would turn a tick into an untick.
    setColumns(QStringLiteral("m_closed_eye = 0, m_blur = 0, m_overexposure = 0, m_underexposure = 0, "
                              "m_duplicate = 0, ai_closed_eye = 0, ai_blur = 0, ai_overexposure = 0, "
                              "ai_underexposure = 0, ai_duplicate = 0"));
    // The third row needs no starting mark, so it repeats a value the reset has already set.
    setColumns(row.start);
    showCell();
    QMenu* menu = rightClick();
    ASSERT_NE(menu, nullptr);
    choose(*menu, row.item);
    EXPECT_FALSE(cell->flyout.isOpen());
    EXPECT_EQ(chips(), row.chipsAfter);
    // The id and the expected marks form one condition, so a count of 1 means that this very row
    // holds all of them.
    EXPECT_EQ(countWhere(QStringLiteral("id = %1 AND ").arg(photoId) + row.storedAfter), 1);
    EXPECT_EQ(notices.back(), projectId);
    // Closes this cell and drains its tasks before the next row resets the marks.
    cell.reset();
  }
}

TEST_F(SpMarkMenuTest, APhotoThatLeftTheProjectOpensNoMenu) {
  // The cell is shown while the photo still exists and keeps its id, so the click below asks for a
  // photo the refreshed controller no longer has.
  showCell();
  write([&](SqliteConnection& db) {
    db.execute(QStringLiteral("DELETE FROM sp_images WHERE id = %1").arg(photoId).toStdString());
    return std::int64_t{0};
  });
  tick(controller->refreshProject());
  EXPECT_EQ(rightClick(), nullptr);
  EXPECT_FALSE(cell->flyout.isOpen());
  // The entries are also asked for directly, to show that the list itself is empty and not merely
  // that no menu appeared.
  DetachedTasks tasks;
  EXPECT_TRUE(spMarkMenuEntries(*controller, photoId, tasks).empty());
}

}  // namespace
