// The rail: its entries, pane switching with telemetry, tool buttons, selection and the panes it shows.
#include <QLabel>
#include <QScrollArea>
#include <QEnterEvent>
#include <QImage>
#include <QLayout>
#include <QRegion>
#include <QScrollBar>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "controller/app_controller.h"
#include "home_fixture.h"
#include "page/component/window/window_buttons.h"
#include "page/home/app_home_frame.h"
#include "page/home/custom_app_nav_pane.h"
#include "page/home/home_theme.h"
#include "page/home/rail_button.h"
#include "page/home/rail_scroll_area.h"
#include "recording_telemetry.h"
#include "widgets_shared/recording_view_util.h"

namespace {

// Exercises the rail and the pane area beside it, from clicks and telemetry down to the pixels
// drawn while scrolling. The fixture starts an AppController directly, without a registry, and
// hands it to the pane widget with recording tool hooks and a factory that builds a page for pane
// 1 alone. Clicks travel from a rail button to the controller, whose index then decides the
// selected button and the shown pane. For scrolling, railView() captures what the viewport shows
// and expectNoEntryCut() judges it after each wheel turn. The RailButton tests at the end use
// single buttons without the fixture.
class NavPaneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    services.stored = services.fetched = testAccount();
    // No registry is involved here, so the test runs the start itself. The events this causes are
    // then cleared, so each test begins with an empty record.
    controller.onInit();
    telemetry.events.clear();
    pane = std::make_unique<CustomAppNavPane>(
        controller, telemetry, HomeToolHooks{{}, [this] { opened << QStringLiteral("face"); }, [this] {
                                               opened << QStringLiteral("super");
                                             }},
        [](int index) -> std::unique_ptr<QWidget> {
          // For every other index null is returned, and the pane widget has to put an empty area
          // there.
          if (index != 1) return nullptr;
          auto label = std::make_unique<QLabel>(QStringLiteral("faces"));
          label->setObjectName(QStringLiteral("facePane"));
          return label;
        });
    pane->resize(1400, 680);
  }

  // Matches the label exactly and returns null if there is none.
  RailButton* buttonLabelled(const QString& label) const {
    for (RailButton* button : pane->railButtons())
      if (button->spec().label == label) return button;
    return nullptr;
  }

  FakeHomeServices services;
  RecordingTelemetry telemetry;
  AppController controller{nullptr, services, telemetry, std::make_shared<RecordingViewUtil>()};
  QStringList opened;
  // Declared last, so the widget goes before the controller and telemetry it was built with.
  std::unique_ptr<CustomAppNavPane> pane;
};

TEST_F(NavPaneTest, RailListsItsButtonsInOrderOnAFixedWidth) {
  QStringList labels;
  for (RailButton* button : pane->railButtons()) labels << button->spec().label;
  EXPECT_EQ(labels, (QStringList{QStringLiteral("选片交付"), QStringLiteral("人脸分片"), QStringLiteral("合影名单"),
                                 QStringLiteral("最佳合照"), QStringLiteral("人像初修"), QStringLiteral("AI挑图"),
                                 QStringLiteral("穿帮修复"), QStringLiteral("人像抠图"), QStringLiteral("人脸超清"),
                                 QStringLiteral("图像超分"), QStringLiteral("其他工具")}));
  EXPECT_EQ(pane->rail()->width(), CustomAppNavPane::kRailWidth);
  // The hot badge belongs to one label: the comparison expects true there and false on every other
  // button.
  for (RailButton* button : pane->railButtons())
    EXPECT_EQ(button->spec().showHotBadge, button->spec().label == QStringLiteral("最佳合照")) << button->spec().label.toStdString();
}

TEST_F(NavPaneTest, PaneButtonsSwitchAndRecordTheirEvents) {
  // Pane 0 is the starting pane and therefore comes last, so that its click has to change
  // something. Pane 6 is missing because its button records no event, which the next test checks.
  const std::pair<const char16_t*, int> cases[] = {
      {u"人脸分片", 1}, {u"合影名单", 2}, {u"最佳合照", 3}, {u"人像初修", 4},
      {u"AI挑图", 5},   {u"穿帮修复", 7}, {u"人像抠图", 8}, {u"选片交付", 0},
  };
  for (const auto& [label, index] : cases) {
    // Cleared for each click, so a size of 1 means one event per switch.
    telemetry.events.clear();
    buttonLabelled(QString::fromUtf16(label))->click();
    EXPECT_EQ(controller.paneIndex(), index);
    ASSERT_EQ(telemetry.events.size(), 1) << index;
    EXPECT_TRUE(telemetry.events[0].eventName.endsWith(QStringLiteral("_enter")));
    // Checks every button, so a previous selection that was not cleared fails as well.
    for (RailButton* button : pane->railButtons())
      EXPECT_EQ(button->selected(), button == buttonLabelled(QString::fromUtf16(label)));
  }
}

TEST_F(NavPaneTest, OtherToolsSwitchesWithoutAnEvent) {
  buttonLabelled(QStringLiteral("其他工具"))->click();
  EXPECT_EQ(controller.paneIndex(), 6);
  EXPECT_TRUE(telemetry.events.isEmpty());
  EXPECT_TRUE(buttonLabelled(QStringLiteral("其他工具"))->selected());
}

TEST_F(NavPaneTest, ToolButtonsRecordThenOpenButNeverSwitchOrSelect) {
  // Starting from pane 2 rather than the initial 0 shows that the tool clicks leave the index
  // alone and do not reset it.
  controller.changePaneIndex(2);
  // Removes anything the pane change recorded, leaving the two tool events to be counted.
  telemetry.events.clear();
  buttonLabelled(QStringLiteral("人脸超清"))->click();
  buttonLabelled(QStringLiteral("图像超分"))->click();
  EXPECT_EQ(controller.paneIndex(), 2);
  EXPECT_EQ(opened, (QStringList{QStringLiteral("face"), QStringLiteral("super")}));
  ASSERT_EQ(telemetry.events.size(), 2);
  EXPECT_EQ(telemetry.events[0].eventName, QStringLiteral("face_restoration_enter"));
  EXPECT_EQ(telemetry.events[0].moduleCode, QStringLiteral("face_restoration"));
  EXPECT_EQ(telemetry.events[1].eventName, QStringLiteral("super_resolution_enter"));
  EXPECT_FALSE(buttonLabelled(QStringLiteral("人脸超清"))->selected());
  EXPECT_FALSE(buttonLabelled(QStringLiteral("图像超分"))->selected());
  EXPECT_TRUE(buttonLabelled(QStringLiteral("合影名单"))->selected());
}

TEST_F(NavPaneTest, ShowsTheBuiltPaneElseAnEmptyArea) {
  EXPECT_EQ(pane->shownPaneIndex(), 0);
  ASSERT_NE(pane->currentPane(), nullptr);
  // The factory's label carries an object name, so an empty name tells the placeholder from a
  // built pane.
  EXPECT_TRUE(pane->currentPane()->objectName().isEmpty()) << "pane 0 has no pages yet";
  controller.changePaneIndex(1);
  ASSERT_NE(pane->currentPane(), nullptr);
  EXPECT_EQ(pane->currentPane()->objectName(), QStringLiteral("facePane"));
  // QPointer becomes null when the widget is destroyed, which lets the last check see the deletion
  // without touching freed memory.
  QPointer<QWidget> faces = pane->currentPane();
  // Setting the current index again must not rebuild the pane, as that would lose the state of the
  // page.
  controller.changePaneIndex(1);
  EXPECT_EQ(pane->currentPane(), faces.data()) << "the same pane is kept";
  controller.changePaneIndex(4);
  // The replaced pane may be deleted through the event queue, so the events run before the pointer
  // is checked.
  drainEvents();
  EXPECT_TRUE(faces.isNull());
}

// The rail's entries as the viewport sees them: where each lies and what of it is drawn.
struct RailView {
  // The rectangles use the viewport's own coordinates, so an entry scrolled off the top has a
  // negative y.
  QRect viewport;
  QRegion drawn;
  QImage pixels;
  std::vector<QRect> entries;
};

RailView railView(RailScrollArea& rail, const std::vector<QWidget*>& entries) {
  QWidget* viewport = rail.viewport();
  // Grabbed through the scroll area: a widget's own grab ignores its mask, its parent's does not.
  const QImage pixels = rail.grab(QRect(viewport->mapTo(&rail, QPoint(0, 0)), viewport->size())).toImage();
  // QWidget::mask() returns an empty region when no mask is set, and that means the whole viewport
  // is drawn, not nothing.
  RailView view{viewport->rect(), viewport->mask().isEmpty() ? QRegion(viewport->rect()) : viewport->mask(), pixels, {}};
  // mapTo() requires the viewport to be an ancestor of each entry.
  for (const QWidget* entry : entries) view.entries.push_back(QRect(entry->mapTo(viewport, QPoint(0, 0)), entry->size()));
  return view;
}

// Every entry is either drawn whole inside the viewport or not drawn at all.
void expectNoEntryCut(const RailView& view) {
  for (const QRect& entry : view.entries) {
    // With a viewport 437 high, an entry from y 400 with height 68 would end at 468. It overlaps
    // the viewport without being contained, so it counts as cut and must be absent from both mask
    // and pixels.
    const QRect inside = entry.intersected(view.viewport);
    // An entry scrolled fully out of view has nothing to check.
    if (inside.isEmpty()) continue;
    if (view.viewport.contains(entry)) {
      EXPECT_EQ(view.drawn.intersected(entry), QRegion(entry)) << "a whole entry is drawn whole";
      continue;
    }
    EXPECT_TRUE(view.drawn.intersected(entry).isEmpty()) << "an entry cut by the edge is left out";
    // The visible strip of a cut entry must be one flat colour. Its first pixel is the reference,
    // and any trace of an icon, label or divider would differ from it.
    const QColor first = view.pixels.pixelColor(inside.topLeft());
    // Counting gives one failure for the strip instead of one for each pixel.
    int differing = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
      for (int x = inside.left(); x <= inside.right(); ++x) differing += view.pixels.pixelColor(x, y) != first ? 1 : 0;
    }
    EXPECT_EQ(differing, 0) << "nothing of the cut entry shows at y " << inside.top();
  }
}

// As it reaches the viewport from the entry under the pointer, which leaves the wheel alone.
void turnWheel(RailScrollArea& rail, int notches) {
  const QPoint at = rail.viewport()->rect().center();
  // Only the angle delta is filled in. Negative notches scroll down, and one event can carry
  // several notches, as the way back to the top does.
  QWheelEvent wheel(at, rail.viewport()->mapToGlobal(at), QPoint(), QPoint(0, notches * RailScrollArea::kWheelNotch),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(rail.viewport(), &wheel);
}

// At the window's 720-pixel minimum (the rail gets that less the title bar) and lower, the rail scrolls
// entry by entry to its last entry, and no position shows an entry cut in half.
TEST_F(NavPaneTest, OnAShortWindowTheRailScrollsByWholeEntriesToTheLast) {
  // The pane is shown so that layout runs and the scroll bar gets a real range.
  pane->show();
  RailScrollArea* rail = pane->rail();
  std::vector<QWidget*> entries;
  for (int i = 0; i < rail->widget()->layout()->count(); ++i) {
    // Layout items that are spacers or nested layouts have no widget and are skipped.
    if (QWidget* entry = rail->widget()->layout()->itemAt(i)->widget()) entries.push_back(entry);
  }
  // Eleven buttons and four dividers make 15 entries.
  ASSERT_EQ(entries.size(), pane->railButtons().size() + 4) << "the buttons and four dividers";
  for (const int height : {AppHomeFrame::kHomeMinimum.height() - WindowButtons::kHeight, 600, 437}) {
    SCOPED_TRACE(height);
    pane->resize(1400, height);
    // The resize has to reach the layout before the scroll range is read.
    drainEvents();
    QScrollBar* bar = rail->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "too short for all entries: the rail scrolls";
    expectNoEntryCut(railView(*rail, entries));
    int notches = 0;
    // A notch should pass at least one entry, so the entry count bounds the loop and a rail that
    // is stuck fails instead of hanging.
    while (bar->value() < bar->maximum() && notches < static_cast<int>(entries.size())) {
      turnWheel(*rail, -1);
      drainEvents();
      ++notches;
      expectNoEntryCut(railView(*rail, entries));
      // At the very end the position is clamped to the maximum, and the first shown button need
      // not sit at the top. The alignment is therefore checked before that point.
      if (bar->value() < bar->maximum()) {
        const std::vector<QWidget*> shown = rail->shownEntries();
        // The first shown entry may be a divider, so the alignment is measured on the first button
        // after it.
        const auto firstButton = std::ranges::find_if(shown, [](QWidget* entry) { return qobject_cast<RailButton*>(entry); });
        ASSERT_NE(firstButton, shown.end());
        EXPECT_EQ((*firstButton)->mapTo(rail->viewport(), QPoint(0, 0)).y(), CustomAppNavPane::kRailPadding)
            << "a notch brings the next button to the top";
      }
    }
    EXPECT_EQ(bar->value(), bar->maximum());
    ASSERT_FALSE(rail->shownEntries().empty());
    EXPECT_EQ(rail->shownEntries().back(), pane->railButtons().back()) << "the last button is reached and whole";
    // Sends all the notches in one event, so this also checks that a large delta moves as far as
    // the single steps did.
    turnWheel(*rail, notches);
    drainEvents();
    EXPECT_EQ(bar->value(), 0) << "as many notches back lead to the top";
    bar->setValue(bar->maximum() / 2 + 3);  // a drag of the bar stops anywhere
    drainEvents();
    expectNoEntryCut(railView(*rail, entries));
    // Returns to the top so that the next height starts its count from 0.
    bar->setValue(0);
  }
}

TEST(RailButton, ShowsIconsOnlyWithBothNames) {
  RailButton both({QStringLiteral("a"), IconNames::kuaisuxuanpian, IconNames::kuaisuxuanpian_2});
  EXPECT_TRUE(both.usesIconFont());
  EXPECT_EQ(both.shownIcon(), IconNames::kuaisuxuanpian);
  both.setSelected(true);
  EXPECT_EQ(both.shownIcon(), IconNames::kuaisuxuanpian_2);
  // With no second name the button must not use the icon font, even when selected, where the
  // missing name would be needed.
  RailButton one({QStringLiteral("b"), IconNames::kuaisuxuanpian, std::nullopt});
  one.setSelected(true);
  EXPECT_FALSE(one.usesIconFont());
  EXPECT_EQ(one.shownIcon(), std::nullopt) << "the symbol shows instead";
}

TEST(RailButton, LabelAndTileColoursFollowSelectionAndHover) {
  struct Case {
    bool selected;
    bool hovered;
    QColor label;
    QColor fill;
  };
  // Selection decides the label first: a selected button stays green under the pointer. For the
  // tile hover comes first, so both hovered rows share one fill.
  const Case cases[] = {
      {true, false, home_theme::kSelectedGreen, home_theme::kSubtleSecondaryFill},
      {true, true, home_theme::kSelectedGreen, home_theme::kSubtleTertiaryFill},
      {false, true, home_theme::kSecondaryText, home_theme::kSubtleTertiaryFill},
      {false, false, home_theme::kTertiaryText, home_theme::kSubtleTransparentFill},
  };
  for (const Case& c : cases) {
    RailButton button({QStringLiteral("x"), IconNames::pintu, IconNames::pintu});
    button.setSelected(c.selected);
    // Hover is set by a sent enter event, so the result does not depend on where the real pointer
    // is.
    if (c.hovered) {
      QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
      QCoreApplication::sendEvent(&button, &enter);
    }
    EXPECT_EQ(button.hovered(), c.hovered);
    EXPECT_EQ(button.labelColor(), c.label) << c.selected << c.hovered;
    EXPECT_EQ(button.tileFill(), c.fill) << c.selected << c.hovered;
  }
  // The value is in ARGB order: alpha FF is opaque, and the colour is red 0, green 230, blue 75.
  EXPECT_EQ(home_theme::kSelectedGreen.rgba(), 0xFF00E64Bu);
}

TEST(RailButton, TheTileIsTheHitAreaAtMost64Wide) {
  RailButton button({QStringLiteral("x"), IconNames::pintu, IconNames::pintu});
  // At 88 wide the button exceeds the tile's limit, which leaves a strip beside the tile that must
  // not react.
  button.resize(88, 68);
  EXPECT_EQ(button.tileRect().width(), RailButton::kTileMaxWidth);
  int clicks = 0;
  QObject::connect(&button, &QAbstractButton::clicked, [&clicks] { ++clicks; });
  // QAbstractButton emits clicked on release, so both events are needed. The release reports no
  // held buttons, as the left one has just gone up.
  const auto press = [&button](QPoint at) {
    QMouseEvent down(QEvent::MouseButtonPress, at, button.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&button, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, at, button.mapToGlobal(at), Qt::LeftButton, Qt::NoButton, {});
    QCoreApplication::sendEvent(&button, &up);
  };
  // x = 2 lies inside the button but left of the tile.
  press(QPoint(2, 30));
  EXPECT_EQ(clicks, 0) << "outside the tile";
  press(button.tileRect().center());
  EXPECT_EQ(clicks, 1);
}

}  // namespace
