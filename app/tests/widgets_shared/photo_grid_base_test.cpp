// The tile grid's shared machinery, driven through a grid of 100 × 100 cells whose tiles leave a 10-pixel gap
// to the right and below: the row under a point, the hover and its delayed preview, clicks and right clicks
// routed by button and tile, the click on empty space, drags, select-all, the focus, hiding and scrolling.
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "page/component/common/photo_grid_base.h"
#include "support/manual_clock.h"

namespace {

constexpr int kProbeCell = 100;
// The gap is part of the cell: a tile covers pixels 0 to 89 of its cell in both directions, and 90
// to 99 belong to no tile.
constexpr int kProbeGap = 10;
// Measured on the manual clock, so a preview opens only when a test advances the time, however
// long the test really runs.
constexpr qint64 kProbeDelayMs = 500;

class ProbeCellDelegate final : public QStyledItemDelegate {
 public:
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {kProbeCell, kProbeCell}; }
};

// Row 0 stands for a tile without a preview or a menu (an add tile); every call the base makes is written
// down in order.
class ProbeGrid final : public PhotoGridBase {
 public:
  // The model and the delegate are members of the grid; the view only keeps pointers to them and
  // takes no ownership.
  ProbeGrid(Setup setup, int rows, QWidget* parent) : PhotoGridBase(std::move(setup), parent) {
    QStringList names;
    for (int row = 0; row < rows; ++row) names << QString::number(row);
    _model.setStringList(names);
    setModel(&_model);
    setItemDelegate(&_delegate);
    setViewMode(QListView::ListMode);
    setFlow(QListView::LeftToRight);
    // With wrapping, row r lies in column r % 4 of line r / 4 when four cells fit: row 5 starts at
    // (100, 100).
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setSpacing(0);
    // The list's own selection is off; what counts as selected is the set below, which tests can
    // also write directly.
    setSelectionMode(QAbstractItemView::NoSelection);
    setFrameShape(QFrame::NoFrame);
    // Scrolling by pixels makes a scroll bar value of 100 exactly one line of cells.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Hidden bars take no width from the viewport, so four columns fit even when the rows
    // overflow; the bar's value can still be set.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
  }

  // Entries appear in the order of the calls, so comparing the whole vector also catches an extra
  // or a misplaced call.
  std::vector<QString> calls;
  // Kept apart from the calls, so that hover changes do not disturb the click and menu sequences
  // compared there.
  std::vector<int> hoverChanges;
  std::set<int> selected;
  bool previewShown = false;
  bool dragsRows = true;

 protected:
  QRect tileOfCell(const QRect& cell) const override { return cell.adjusted(0, 0, -kProbeGap, -kProbeGap); }
  bool hasPreview(int row) const override { return row > 0; }
  void openPreview(int row) override {
    previewShown = true;
    calls.push_back(QStringLiteral("preview %1").arg(row));
  }
  void closePreview() override {
    // Only a close that ends an open preview is written down; a close with nothing open leaves no
    // entry.
    if (previewShown) calls.push_back(QStringLiteral("close"));
    previewShown = false;
  }
  void hoveredRowChanged(int row) override { hoverChanges.push_back(row); }
  void clickRow(const RowClick& click) override {
    const bool ctrl = click.modifiers.testFlag(Qt::ControlModifier);
    calls.push_back(QStringLiteral("click %1%2").arg(click.row).arg(ctrl ? QStringLiteral(" ctrl") : QString()));
    // A plain click replaces the selection, a click with Ctrl adds to it. Ctrl on a selected row
    // does not deselect it here.
    if (!ctrl) selected.clear();
    selected.insert(click.row);
  }
  bool isRowSelected(int row) const override { return selected.contains(row); }
  int selectedRowCount() const override { return static_cast<int>(selected.size()); }
  void clearSelectedRows() override {
    calls.push_back(QStringLiteral("clear"));
    selected.clear();
  }
  void selectAllRows() override { calls.push_back(QStringLiteral("select all")); }
  bool hasRowMenu(int row) const override { return row > 0; }
  std::vector<MenuEntry> rowMenu(int row) override {
    calls.push_back(QStringLiteral("menu %1").arg(row));
    // One entry is enough for the flyout to have something to show, which the tests check through
    // isOpen().
    return {MenuItem{QStringLiteral("Open"), {}, {}, false, {}}};
  }
  bool canDragRow(int /*row*/) const override { return dragsRows; }
  void dragRow(int row) override { calls.push_back(QStringLiteral("drag %1").arg(row)); }

 private:
  QStringListModel _model;
  ProbeCellDelegate _delegate;
};

// A test calls build() before any other helper, since those read the grid it creates. The raw
// pointers belong to the host's widget tree and are valid only as long as the host.
class PhotoGridBaseTest : public testing::Test {
 protected:
  // Ten tiles, four to a line (the list keeps the viewport's last pixel column free), in a shown window
  // beside a text field that holds the focus at first.
  void build(PhotoGridBase::Setup setup = {}, int rows = 10, int height = 300) {
    // The clock and the delay are set here whatever the caller passed, so a test's setup can only
    // choose the remaining options.
    setup.clock = clock;
    setup.previewDelayMs = kProbeDelayMs;
    host = std::make_unique<QWidget>();
    host->resize(4 * kProbeCell + 1, height + 30);
    field = new QLineEdit(host.get());
    field->setGeometry(0, height, 100, 30);
    grid = new ProbeGrid(std::move(setup), rows, host.get());
    grid->setGeometry(0, 0, 4 * kProbeCell + 1, height);
    host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    // With the focus on the field, a later focus on the grid can only come from the action under
    // test.
    field->setFocus();
    QCoreApplication::processEvents();
  }
  void TearDown() override {
    host.reset();
    // Objects that were handed to deleteLater() go now instead of living on into the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  QWidget* viewport() const { return grid->viewport(); }
  void move(QPoint at, Qt::MouseButtons buttons = Qt::NoButton) {
    // Sent straight to the viewport without moving the real cursor. A move has no button of its
    // own; the held ones travel in the buttons argument, which is what a drag needs.
    QMouseEvent event(QEvent::MouseMove, at, viewport()->mapToGlobal(at), Qt::NoButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport(), &event);
  }
  void press(QPoint at, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {}) {
    QTest::mousePress(viewport(), button, modifiers, at);
  }
  void release(QPoint at, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {}) {
    QTest::mouseRelease(viewport(), button, modifiers, at);
  }
  void click(QPoint at, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {}) {
    press(at, button, modifiers);
    release(at, button, modifiers);
  }
  QPoint centreOf(int row) const { return grid->tileRect(row).center(); }
  // The point (250, 250) would lie in the cell of row 10, so it is empty only in a grid of ten
  // rows.
  static QPoint emptySpace() { return {2 * kProbeCell + 50, 2 * kProbeCell + 50}; }  // after the last tile

  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  std::unique_ptr<QWidget> host;
  QLineEdit* field = nullptr;
  ProbeGrid* grid = nullptr;
};

TEST_F(PhotoGridBaseTest, TheRowAtAPointIsTheTileUnderItNeverAGapOrTheSpaceAround) {
  build();
  struct Case {
    QPoint at;
    int row;
  };
  const Case cases[] = {
      {{0, 0}, 0},          {{89, 89}, 0},    {{90, 45}, -1},   {{45, 90}, -1},  {{99, 99}, -1},
      {{100, 0}, 1},        {{389, 189}, 7},  {{395, 150}, -1}, {{150, 250}, 9}, {{250, 250}, -1},
      {{400, 10}, -1},      {{-1, 10}, -1},   {{10, -1}, -1},   {{10, 299}, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(grid->rowAt(c.at), c.row) << c.at.x() << "," << c.at.y();
  EXPECT_EQ(grid->tileRect(0), QRect(0, 0, 90, 90));
  EXPECT_EQ(grid->tileRect(5), QRect(100, 100, 90, 90));
  EXPECT_EQ(grid->tileRect(10), grid->tileRect(-1)) << "a row the grid does not have has no place";
}

TEST_F(PhotoGridBaseTest, TheHoveredTileHighlightsAtOnceAndItsPreviewOpensOnlyAfterTheRest) {
  build();
  move(centreOf(2));
  EXPECT_EQ(grid->hoveredRow(), 2);
  // One millisecond short of the delay nothing may open; the next one completes it.
  clock->advanceBy(kProbeDelayMs - 1);
  EXPECT_FALSE(grid->previewShown);
  clock->advanceBy(1);
  EXPECT_TRUE(grid->previewShown);
  EXPECT_EQ(grid->previewedRow(), 2);
  move(centreOf(2) + QPoint(3, 3));
  EXPECT_EQ(grid->calls, std::vector<QString>{"preview 2"}) << "moving within the tile keeps the preview";

  // Into the gap: no hover, no preview, and none comes later.
  move(QPoint(95, 45));
  EXPECT_EQ(grid->hoveredRow(), -1);
  EXPECT_FALSE(grid->previewShown);
  EXPECT_FALSE(grid->previewedRow().has_value());
  clock->advanceBy(2 * kProbeDelayMs);
  EXPECT_FALSE(grid->previewShown);

  // A new tile before the rest is over starts the wait again.
  move(centreOf(1));
  clock->advanceBy(300);
  move(centreOf(3));
  // 600 ms have passed since tile 1 was entered but only 300 since tile 3, so a wait that was not
  // restarted would show here. The 200 that follow complete the 500 for tile 3.
  clock->advanceBy(300);
  EXPECT_FALSE(grid->previewShown);
  clock->advanceBy(200);
  EXPECT_EQ(grid->previewedRow(), 3);

  // A tile without a preview is hovered but waits for nothing; leaving the grid ends the hover.
  move(centreOf(0));
  EXPECT_EQ(grid->hoveredRow(), 0);
  EXPECT_FALSE(grid->previewShown);
  // Not even a timer that would later find nothing to open is left running.
  EXPECT_EQ(clock->pendingTimers(), 0u);
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(grid, &leave);
  EXPECT_EQ(grid->hoveredRow(), -1);
  // The move within tile 2 adds no entry, and going straight from one tile to the next reports no
  // -1 in between.
  EXPECT_EQ(grid->hoverChanges, (std::vector<int>{2, -1, 1, 3, 0, -1}));
  // Tile 1 is missing because its wait was cut short.
  EXPECT_EQ(grid->calls, (std::vector<QString>{"preview 2", "close", "preview 3", "close"}));
}

TEST_F(PhotoGridBaseTest, ClicksAndRightClicksAreRoutedByButtonAndTile) {
  struct Case {
    const char* name;
    // Written into the grid before the press; a right click depends on whether its tile is already
    // in it.
    std::set<int> selectedBefore;
    int pressRow;
    int releaseRow;
    Qt::MouseButton button;
    Qt::KeyboardModifiers modifiers;
    std::vector<QString> calls;
    bool menuOpen;
  };
  // The clock stands still throughout, so no preview opens and no entry of one can mix with the
  // expected calls. A right click on an unselected tile first goes through clickRow with its
  // modifiers, and the menu is asked for after that; on a selected tile the click is left out,
  // which keeps a selection of several.
  const Case cases[] = {
      {"a click", {}, 2, 2, Qt::LeftButton, {}, {"click 2"}, false},
      {"a click with Ctrl", {1}, 3, 3, Qt::LeftButton, Qt::ControlModifier, {"click 3 ctrl"}, false},
      {"a click on the tile without a menu", {}, 0, 0, Qt::LeftButton, {}, {"click 0"}, false},
      {"released on another tile", {}, 1, 2, Qt::LeftButton, {}, {}, false},
      {"released in a gap", {}, 1, -1, Qt::LeftButton, {}, {}, false},
      {"a middle click", {}, 2, 2, Qt::MiddleButton, {}, {}, false},
      {"a right click selects the tile first", {1}, 3, 3, Qt::RightButton, Qt::ControlModifier, {"click 3 ctrl", "menu 3"}, true},
      {"a right click on a selected tile", {1, 3}, 3, 3, Qt::RightButton, {}, {"menu 3"}, true},
      {"a right click on the tile without a menu", {}, 0, 0, Qt::RightButton, {}, {}, false},
      {"a right click in a gap", {2}, -1, -1, Qt::RightButton, {}, {}, false},
  };
  build();
  // Row -1 stands for the gap between tiles 0 and 1.
  const auto at = [&](int row) { return row < 0 ? QPoint(95, 45) : centreOf(row); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A menu left open by the case before would make isOpen() true for this one.
    grid->flyout().dismissIfOpen();
    grid->calls.clear();
    grid->selected = c.selectedBefore;
    press(at(c.pressRow), c.button, c.modifiers);
    release(at(c.releaseRow), c.button, c.modifiers);
    // Work that the click put off runs now, within its own case and before the calls are compared.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(grid->calls, c.calls);
    EXPECT_EQ(grid->flyout().isOpen(), c.menuOpen);
  }
}

TEST_F(PhotoGridBaseTest, ADoubleClickIsTwoClicks) {
  build();
  const QPoint at = centreOf(4);
  click(at, Qt::LeftButton, Qt::ControlModifier);
  // Qt delivers the second press of a double click as an event of its own type instead of a press.
  // A grid that handled only presses would lose every second click of a fast series.
  QMouseEvent second(QEvent::MouseButtonDblClick, at, viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                     Qt::ControlModifier);
  QCoreApplication::sendEvent(viewport(), &second);
  release(at, Qt::LeftButton, Qt::ControlModifier);
  EXPECT_EQ(grid->calls, (std::vector<QString>{"click 4 ctrl", "click 4 ctrl"}));
}

TEST_F(PhotoGridBaseTest, AClickOnEmptySpaceClearsASelectionOnlyWhenThatClickLeftItAsItWas) {
  struct Case {
    const char* name;
    std::set<int> selectedAtPress;
    std::set<int> selectedAtRelease;  // changed in between by something else than this click
    bool cleared;
  };
  const Case cases[] = {
      {"two selected", {1, 2}, {1, 2}, true},
      {"nothing selected", {}, {}, false},
      {"the selection grew meanwhile", {1}, {1, 2}, false},
  };
  build();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    grid->calls.clear();
    grid->selected = c.selectedAtPress;
    press(emptySpace());
    // Written directly, past clickRow, as a change from elsewhere would be: with one row at the
    // press and two at the release, the new selection has to survive.
    grid->selected = c.selectedAtRelease;
    release(emptySpace());
    EXPECT_TRUE(grid->calls.empty()) << "not before the click has been handled everywhere";
    // The clearing is posted at the release, so it reaches the grid only here.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(grid->calls, c.cleared ? std::vector<QString>{"clear"} : std::vector<QString>{});
  }
}

TEST_F(PhotoGridBaseTest, APressOnEmptySpaceThatEndsOnATileIsNoClick) {
  build();
  grid->selected = {1};
  press(emptySpace());
  release(centreOf(1));
  // Without this a wrongly posted clearing would still be waiting, and the check would pass for
  // nothing.
  QCoreApplication::sendPostedEvents();
  EXPECT_TRUE(grid->calls.empty());
}

TEST_F(PhotoGridBaseTest, ADragStartsOnceThePointerHasMovedFarEnoughAndIsThenNoClick) {
  build();
  const QPoint start = centreOf(1);
  // Taken from the application, since the distance is a setting and not a fixed number.
  const int far = QApplication::startDragDistance();
  move(start);
  clock->advanceBy(kProbeDelayMs);
  press(start);
  EXPECT_FALSE(grid->previewShown) << "a press closes the preview";
  // One pixel short of the distance: the calls still end with the close that the press caused.
  move(start + QPoint(far - 1, 0), Qt::LeftButton);
  EXPECT_EQ(grid->calls, (std::vector<QString>{"preview 1", "close"}));
  move(start + QPoint(far, 0), Qt::LeftButton);
  EXPECT_EQ(grid->calls.back(), QStringLiteral("drag 1"));
  release(start + QPoint(far, 0));
  EXPECT_EQ(grid->calls.back(), QStringLiteral("drag 1")) << "the release after a drag clicks nothing";

  // A grid whose rows do not drag: the move is a hover, the release on the same tile a click.
  grid->calls.clear();
  grid->dragsRows = false;
  press(start);
  // Tile 1 has its centre at x = 144 and its last pixel at 189, so the pointer stays on the tile
  // for a start distance of up to 40, and the release counts as a click.
  move(start + QPoint(far + 5, 0), Qt::LeftButton);
  release(start + QPoint(far + 5, 0));
  EXPECT_EQ(grid->calls, std::vector<QString>{"click 1"});
}

TEST_F(PhotoGridBaseTest, SelectAllIsCtrlAAndOtherKeysAreLeftToTheList) {
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool selectsAll;
  };
  build();
  for (const Case& c : {Case{Qt::Key_A, Qt::ControlModifier, true}, Case{Qt::Key_A, {}, false},
                        Case{Qt::Key_B, Qt::ControlModifier, false}, Case{Qt::Key_Down, {}, false}}) {
    SCOPED_TRACE(QKeySequence(c.key | c.modifiers).toString().toStdString());
    grid->calls.clear();
    // Key_Down may move the list's current row, but it must not reach any of the grid's own calls.
    QTest::keyClick(grid, c.key, c.modifiers);
    EXPECT_EQ(grid->calls, c.selectsAll ? std::vector<QString>{"select all"} : std::vector<QString>{});
  }
}

TEST_F(PhotoGridBaseTest, APressOnATileOrOnEmptySpaceTakesTheFocus) {
  build();
  for (const QPoint at : {centreOf(1), emptySpace()}) {
    // Reset for each point, or the focus won by the first press would make the second one pass.
    field->setFocus();
    ASSERT_TRUE(field->hasFocus());
    // Sent, not posted as the window system would: the focus comes from the grid, not from its focus policy.
    QMouseEvent pressed(QEvent::MouseButtonPress, at, viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(viewport(), &pressed);
    EXPECT_TRUE(grid->hasFocus()) << at.x() << "," << at.y();
  }
}

TEST_F(PhotoGridBaseTest, HidingTheGridClosesThePreviewAndCancelsAPendingOne) {
  build();
  move(centreOf(1));
  clock->advanceBy(kProbeDelayMs);
  ASSERT_TRUE(grid->previewShown);
  grid->hide();
  EXPECT_FALSE(grid->previewShown);
  EXPECT_FALSE(grid->previewedRow().has_value());

  grid->show();
  // The wait for tile 2 has begun but not ended when the grid is hidden; the full delay afterwards
  // must open nothing.
  move(centreOf(2));
  grid->hide();
  clock->advanceBy(kProbeDelayMs);
  EXPECT_FALSE(grid->previewShown);
}

TEST_F(PhotoGridBaseTest, ScrollingUnderARestingPointerMovesTheHoverOnlyWhenTheGridFollowsThePointer) {
  for (const bool follow : {true, false}) {
    SCOPED_TRACE(follow);
    PhotoGridBase::Setup setup;
    setup.followPointerOnScroll = follow;
    // Each pass builds a new window that replaces the last one. Forty rows make ten lines, 1000
    // pixels in a viewport of 300, so there is room to scroll by a line.
    build(setup, 40);
    // The real cursor has to rest there too: a scroll brings no mouse event, so a grid that
    // follows the pointer needs its actual position.
    QCursor::setPos(viewport()->mapToGlobal(centreOf(1)));
    QCoreApplication::processEvents();
    move(centreOf(1));
    ASSERT_EQ(grid->hoveredRow(), 1);
    grid->verticalScrollBar()->setValue(kProbeCell);
    EXPECT_EQ(grid->hoveredRow(), follow ? 5 : 1) << "the tile one line below moved under the pointer";
    // This holds in both passes: the tile under the cursor has changed either way, and only the
    // remembered hover differs.
    EXPECT_EQ(grid->rowAt(viewport()->mapFromGlobal(QCursor::pos())), 5);
  }
}

}  // namespace
