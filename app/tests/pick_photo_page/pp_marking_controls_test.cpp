// The marking controls over a pick grid cell and the star filter bar, driven with the pointer through the
// window, over stand-ins of the pick controller's operations and the confirm dialog.
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include <deque>

#include "page/component/common/my_drop_down_button.h"
#include "photo_tools/pt_dialog_input.h"
#include "pick_photo/page/marking/pp_mark_painting.h"
#include "pick_photo/page/marking/pp_photo_mark_overlay.h"
#include "pick_photo/page/marking/pp_photo_marking_flow.h"
#include "pick_photo/page/marking/pp_star_filter_bar.h"
#include "pick_photo/page/marking/pp_star_flag_buttons.h"
#include "support/manual_clock.h"

namespace {

using test_support::ptClickOn;

// Records what the controls asked the controller and answers the confirm dialog as told.
struct MarkingRecorder {
  PpMarkingState state;
  std::vector<QString> calls;
  std::vector<QString> questions;
  std::deque<bool> answers;  // one per question; an empty queue declines

  PpMarkingSeams seams() {
    return {[this] { return state; },
            [this](const LocalPhoto& p) { calls.push_back(QStringLiteral("check %1").arg(p.imageId)); },
            [this](const LocalPhoto& p, int n) { calls.push_back(QStringLiteral("stars %1 %2").arg(p.imageId).arg(n)); },
            [this](const LocalPhoto& p, int f) { calls.push_back(QStringLiteral("flag %1 %2").arg(p.imageId).arg(f)); },
            [this](const LocalPhoto& p) { calls.push_back(QStringLiteral("removing %1").arg(p.imageId)); },
            [this](QString title, QString) -> QCoro::Task<bool> {
              questions.push_back(title);
              const bool yes = !answers.empty() && answers.front();
              if (!answers.empty()) answers.pop_front();
              co_return yes;
            }};
  }
};

LocalPhoto photoWith(std::int64_t status, std::int64_t stars, std::int64_t flag) {
  LocalPhoto photo;
  photo.imageId = 7;
  photo.status = status;
  photo.stars = stars;
  photo.flag = flag;
  return photo;
}

// A cell of the grid: a photo-coloured square with the overlay laid over all of it, as the grid's cells lay
// it, told when the pointer is over it; it counts the presses that reach it.
class CellStandIn final : public QWidget {
 public:
  CellStandIn(const LocalPhoto& photo, PpPhotoMarkingFlow& flow) {
    resize(240, 180);
    setStyleSheet(QStringLiteral("background: #406080;"));
    overlay = new PpPhotoMarkOverlay(photo, flow, false, this);
    overlay->setGeometry(rect());
  }
  PpPhotoMarkOverlay* overlay;
  int presses = 0;

 protected:
  void enterEvent(QEnterEvent*) override { overlay->setCellHovered(true); }
  void leaveEvent(QEvent*) override { overlay->setCellHovered(false); }
  void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// The cell inside a larger window, so that the pointer can pass from beside it onto it and off again.
struct CellInWindow {
  CellInWindow(const LocalPhoto& photo, PpPhotoMarkingFlow& flow) : cell(photo, flow) {
    window.resize(480, 320);
    cell.setParent(&window);
    cell.move(120, 70);
    window.show();
  }
  QWidget window;
  CellStandIn cell;  // destroyed before the window that holds it
};

class PpMarkingControls : public ::testing::Test {
 protected:
  std::unique_ptr<CellStandIn> showCell(const LocalPhoto& photo) {
    auto cell = std::make_unique<CellStandIn>(photo, flow);
    cell->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(cell.get()));
    return cell;
  }
  PpStarFlagButtons* buttonsOf(CellStandIn& cell) { return cell.overlay->findChild<PpStarFlagButtons*>(); }

  MarkingRecorder recorder;
  ManualClock clock;
  PpPhotoMarkingFlow flow{recorder.seams(), clock};
};

TEST_F(PpMarkingControls, StarsAndFlagsChooseTheirValueOrClearIt) {
  recorder.state.pickMode = 1;
  const struct {
    std::int64_t stars;
    std::int64_t flag;
    int star;       // 1..5, or 0 for a flag
    int flagIndex;  // 0 ✓, 1 ✗
    const char* call;
  } cases[] = {
      {3, 0, 3, 0, "stars 7 0"}, {5, 0, 3, 0, "stars 7 3"}, {0, 1, 1, 0, "stars 7 1"},
      {0, 2, 0, 0, "flag 7 1"},  {0, 1, 0, 0, "flag 7 0"},  {0, 1, 0, 1, "flag 7 2"}, {2, 2, 0, 1, "flag 7 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    recorder.calls.clear();
    auto cell = showCell(photoWith(0, c.stars, c.flag));
    PpStarFlagButtons* buttons = buttonsOf(*cell);
    ASSERT_NE(buttons, nullptr);
    ASSERT_TRUE(buttons->isVisible());
    ptClickOn(buttons, c.star > 0 ? buttons->starRect(c.star).center() : buttons->flagRect(c.flagIndex).center());
    EXPECT_EQ(recorder.calls, (std::vector<QString>{QString::fromUtf8(c.call)}));
    EXPECT_TRUE(recorder.questions.empty());
  }
}

TEST_F(PpMarkingControls, AnUnmarkedPhotoShowsItsStarsOnlyWhileThePointerIsOverTheCell) {
  recorder.state.pickMode = 1;
  CellInWindow inWindow(photoWith(0, 0, 0), flow);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&inWindow.window));
  QWidget& window = inWindow.window;
  CellStandIn& cell = inWindow.cell;
  const auto starsShown = [&] {
    PpStarFlagButtons* buttons = buttonsOf(cell);
    return buttons != nullptr && buttons->isVisible();
  };
  QTest::mouseMove(window.windowHandle(), QPoint(20, 20));
  EXPECT_FALSE(starsShown());
  QTest::mouseMove(window.windowHandle(), QPoint(180, 200));
  EXPECT_TRUE(starsShown());
  QTest::mouseMove(window.windowHandle(), QPoint(20, 300));
  EXPECT_FALSE(starsShown());

  // A starred photo keeps them, its stars in gold.
  auto starred = showCell(photoWith(0, 2, 0));
  PpStarFlagButtons* shown = buttonsOf(*starred);
  ASSERT_TRUE(shown->isVisible());
  const QImage picture = shown->grab().toImage();
  const QColor gold = picture.pixelColor(shown->starRect(1).center());
  const QColor outline = picture.pixelColor(shown->starRect(4).center());
  EXPECT_GT(gold.red(), 200);
  EXPECT_LT(gold.blue(), 80);
  EXPECT_LT(outline.red(), 120);
}

// The star panel of an unmarked photo is made when the pointer first comes over the cell: one move from beside
// the cell straight onto where a star shows, then a click there, chooses that star; the panel made is kept
// for later hovers.
TEST_F(PpMarkingControls, TheStarsMadeOnTheFirstHoverAnswerTheFirstClickUnderThePointer) {
  recorder.state.pickMode = 1;
  // Where star 3 shows over a cell: as a starred photo's cell shows it at rest.
  QPoint starThree;
  {
    auto starred = showCell(photoWith(0, 2, 0));
    PpStarFlagButtons* buttons = buttonsOf(*starred);
    ASSERT_NE(buttons, nullptr);
    starThree = buttons->mapTo(starred.get(), buttons->starRect(3).center());
  }
  CellInWindow inWindow(photoWith(0, 0, 0), flow);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&inWindow.window));
  QWidget& window = inWindow.window;
  CellStandIn& cell = inWindow.cell;
  QTest::mouseMove(window.windowHandle(), QPoint(20, 20));
  EXPECT_EQ(buttonsOf(cell), nullptr) << "not made while the pointer has not been over the cell";
  const QPoint onStar = cell.mapTo(&window, starThree);
  QTest::mouseMove(window.windowHandle(), onStar);
  QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, onStar);
  EXPECT_EQ(recorder.calls, (std::vector<QString>{QStringLiteral("stars 7 3")}));
  EXPECT_EQ(cell.presses, 0) << "the click went to the star, not the cell";

  PpStarFlagButtons* made = buttonsOf(cell);
  QTest::mouseMove(window.windowHandle(), QPoint(20, 20));
  QTest::mouseMove(window.windowHandle(), onStar);
  EXPECT_EQ(buttonsOf(cell), made) << "the same panel shows again";
  EXPECT_TRUE(made->isVisible());
}

TEST_F(PpMarkingControls, TheControlsKeepToTheCellsTopRightCornerAndLetOtherPressesThrough) {
  for (const std::int64_t pickMode : {0, 1}) {
    SCOPED_TRACE(pickMode);
    recorder = {};
    recorder.state.pickMode = pickMode;
    auto cell = showCell(photoWith(0, 2, 0));
    QRect controls;
    QSize natural(PpPhotoMarkOverlay::kTickSize, PpPhotoMarkOverlay::kTickSize);
    if (pickMode == 0) {
      controls = cell->overlay->tickRect().translated(cell->overlay->pos());
    } else {
      PpStarFlagButtons* buttons = buttonsOf(*cell);
      ASSERT_TRUE(buttons->isVisible());
      QWidget* panel = buttons->parentWidget();
      controls = QRect(panel->mapTo(cell.get(), QPoint(0, 0)), panel->size());
      natural = panel->sizeHint();
    }
    EXPECT_EQ(controls.right(), cell->width() - 1 - (pickMode == 0 ? PpPhotoMarkOverlay::kTickMargin : 5));
    EXPECT_EQ(controls.top(), pickMode == 0 ? PpPhotoMarkOverlay::kTickMargin : 5);
    EXPECT_EQ(controls.size(), natural) << "the controls are not stretched over the cell";

    ptClickOn(cell->overlay, cell->rect().center());
    EXPECT_EQ(cell->presses, 1) << "a press beside the controls reaches the cell";
    EXPECT_TRUE(recorder.calls.empty());
  }
}

TEST_F(PpMarkingControls, TheTickChecksAtOnceAndAsksFirstInAConfirmedPick) {
  const struct {
    std::int64_t phase;
    std::vector<bool> answers;
    std::vector<QString> questions;
    std::vector<QString> calls;
  } cases[] = {
      {1, {}, {}, {QStringLiteral("check 7")}},
      {2, {false}, {QStringLiteral("继续选片")}, {}},
      {2, {true}, {QStringLiteral("继续选片")}, {QStringLiteral("check 7")}},
      {3, {true}, {QStringLiteral("继续选片")}, {QStringLiteral("check 7")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.phase);
    recorder = {};
    recorder.state.pickPhase = c.phase;
    recorder.answers.assign(c.answers.begin(), c.answers.end());
    auto cell = showCell(photoWith(0, 0, 0));
    ptClickOn(cell->overlay, cell->overlay->tickRect().center());
    EXPECT_EQ(recorder.questions, c.questions);
    EXPECT_EQ(recorder.calls, c.calls);
  }
}

TEST_F(PpMarkingControls, UntickingInEliminationModeAsksThenRemovesThePhotoAfterTheShrink) {
  recorder.state.passMode = true;
  recorder.answers = {true};
  auto cell = showCell(photoWith(1, 0, 0));
  // A white cross on a dark disc, not the green of a plain selection.
  const QColor centre = cell->grab().toImage().pixelColor(cell->overlay->geometry().topLeft() +
                                                          cell->overlay->tickRect().center() + QPoint(0, 3));
  EXPECT_LT(centre.green(), 150);
  ptClickOn(cell->overlay, cell->overlay->tickRect().center());
  EXPECT_EQ(recorder.questions, (std::vector<QString>{QStringLiteral("确定不选这张照片了吗？")}));
  EXPECT_EQ(recorder.calls, (std::vector<QString>{QStringLiteral("removing 7")}));
  clock.advanceBy(PpPhotoMarkingFlow::kRemovalDelayMs - 1);
  EXPECT_EQ(recorder.calls.size(), 1u);
  clock.advanceBy(1);
  EXPECT_EQ(recorder.calls.back(), QStringLiteral("check 7"));

  // Ticking an unselected photo asks nothing; declining the question leaves the photo.
  recorder.calls.clear();
  recorder.questions.clear();
  auto unselected = showCell(photoWith(0, 0, 0));
  ptClickOn(unselected->overlay, unselected->overlay->tickRect().center());
  EXPECT_TRUE(recorder.questions.empty());
  EXPECT_EQ(recorder.calls, (std::vector<QString>{QStringLiteral("check 7")}));
  recorder.calls.clear();
  auto declined = showCell(photoWith(1, 0, 0));
  ptClickOn(declined->overlay, declined->overlay->tickRect().center());
  EXPECT_TRUE(recorder.calls.empty());
}

TEST(PpPhotoMarkingFlow, APageClosedDuringTheShrinkKeepsTheSelection) {
  MarkingRecorder recorder;
  recorder.state.passMode = true;
  recorder.answers = {true};
  ManualClock clock;
  auto flow = std::make_unique<PpPhotoMarkingFlow>(recorder.seams(), clock);
  flow->applyCheck(photoWith(1, 0, 0));
  EXPECT_EQ(recorder.calls, (std::vector<QString>{QStringLiteral("removing 7")}));
  flow.reset();
  clock.advanceBy(1000);
  EXPECT_EQ(recorder.calls.size(), 1u);
  EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST(PpSelectMark, EachLookHasItsColours) {
  const struct {
    PpSelectMarkLook look;
    bool greenCentre;
    bool whiteRing;
  } cases[] = {{PpSelectMarkLook::Unselected, false, true}, {PpSelectMarkLook::Selected, true, false},
               {PpSelectMarkLook::SelectedToRemove, false, false}};
  for (const auto& c : cases) {
    QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    ppPaintSelectMark(painter, QRectF(0, 0, 24, 24), c.look);
    painter.end();
    const QColor near = image.pixelColor(12, 5);
    EXPECT_EQ(near.green() > 180 && near.red() < 40, c.greenCentre) << static_cast<int>(c.look);
    // Only the unselected mark has a white ring.
    EXPECT_EQ(image.pixelColor(12, 1).red() > 100, c.whiteRing) << static_cast<int>(c.look);
  }
}

// The controller's filter: every change an update; clearing resets the three values.
struct FilterStandIn {
  PpStarFilterView view{0, 0, 0, 120, 120};
  std::vector<QString> calls;
  std::function<void()> onUpdate;

  void changed(QString call) {
    calls.push_back(std::move(call));
    if (onUpdate) onUpdate();
  }
  PpStarFilterActions actions() {
    return {[this](int m) { view.compareMode = m; changed(QStringLiteral("compare %1").arg(m)); },
            [this](int s) { view.starValue = s; changed(QStringLiteral("stars %1").arg(s)); },
            [this](int f) { view.flagFilter = f; changed(QStringLiteral("flag %1").arg(f)); },
            [this] { view.starValue = view.compareMode = view.flagFilter = 0; changed(QStringLiteral("clear")); }};
  }
};

class PpStarFilter : public ::testing::Test {
 protected:
  void SetUp() override {
    bar = std::make_unique<PpStarFilterBar>([this] { return filter.view; }, filter.actions());
    // The rebuild runs inside the click that asked for it: the old row goes later, as in the app, never
    // while its own click is still being delivered.
    filter.onUpdate = [this] { bar->rebuild(); };
    bar->resize(900, PpStarFilterBar::kHeight);
    bar->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
  }
  template <class W>
  W* visible(const QString& name = {}) const {
    for (W* widget : bar->findChildren<W*>())
      if (widget->isVisible() && (name.isEmpty() || widget->objectName() == name)) return widget;
    return nullptr;
  }
  QPushButton* clearButton() const { return visible<QPushButton>(); }
  QLabel* count() const { return visible<QLabel>(QStringLiteral("ppStarFilterCount")); }

  FilterStandIn filter;
  std::unique_ptr<PpStarFilterBar> bar;
};

TEST_F(PpStarFilter, AStarAndAFlagFilterShowTheCountAndClearingHidesIt) {
  EXPECT_EQ(count(), nullptr);
  EXPECT_EQ(clearButton(), nullptr);
  PpStarFlagButtons* buttons = visible<PpStarFlagButtons>();
  ptClickOn(buttons, buttons->starRect(4).center());
  filter.view.passingCount = 3;
  ptClickOn(visible<PpStarFlagButtons>(), visible<PpStarFlagButtons>()->flagRect(2).center());
  EXPECT_EQ(filter.calls, (std::vector<QString>{QStringLiteral("stars 4"), QStringLiteral("flag 2")}));
  ASSERT_NE(count(), nullptr);
  EXPECT_EQ(count()->text(), QStringLiteral("3 / 120"));
  ASSERT_NE(clearButton(), nullptr);
  EXPECT_EQ(clearButton()->text(), QStringLiteral("清空筛选"));

  // Star 4 again clears the star filter; the flag filter alone keeps the count.
  ptClickOn(visible<PpStarFlagButtons>(), visible<PpStarFlagButtons>()->starRect(4).center());
  EXPECT_EQ(filter.calls.back(), QStringLiteral("stars 0"));
  EXPECT_NE(count(), nullptr);
  ptClickOn(clearButton());
  EXPECT_EQ(filter.calls.back(), QStringLiteral("clear"));
  EXPECT_EQ(count(), nullptr);
  EXPECT_EQ(clearButton(), nullptr);
}

TEST_F(PpStarFilter, TheNoFlagFilterTogglesAndTheCompareMenuChoosesAMode) {
  PpStarFlagButtons* buttons = visible<PpStarFlagButtons>();
  ptClickOn(buttons, buttons->flagRect(0).center());
  ptClickOn(visible<PpStarFlagButtons>(), visible<PpStarFlagButtons>()->flagRect(0).center());
  EXPECT_EQ(filter.calls, (std::vector<QString>{QStringLiteral("flag 3"), QStringLiteral("flag 0")}));

  auto* dropDown = visible<MyDropDownButton>();
  ASSERT_NE(dropDown, nullptr);
  ptClickOn(dropDown->face());
  QMenu* menu = dropDown->flyout().openMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
  const QList<QAction*> actions = menu->actions();
  ASSERT_EQ(actions.size(), 3);
  EXPECT_EQ(actions[0]->text(), QStringLiteral("大于等于"));
  EXPECT_TRUE(actions[0]->isChecked());
  QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, menu->actionGeometry(actions[2]).center());
  EXPECT_EQ(filter.calls.back(), QStringLiteral("compare 2"));
  // With no star value the mode shows neither the count nor the clear button.
  EXPECT_EQ(count(), nullptr);
  EXPECT_EQ(clearButton(), nullptr);
}

}  // namespace
