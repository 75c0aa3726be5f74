// The preview toolbar and the photo list's mode bar driven through the window: the zoom label, the zoom
// menu and its keys, the fit, reset and presets buttons (highlighted while the panel is open), and the
// two mode segments.
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "portrait_retouch/page/list/pr_effect_mode_bar.h"
#include "portrait_retouch/page/preview/pr_preview_scale_dropdown.h"
#include "portrait_retouch/page/preview/pr_preview_toolbar.h"
#include "portrait_retouch/page/preview/pr_toolbar_glyph_button.h"
#include "support/project_pane_probe.h"

namespace {

// Tally of what the toolbar reports. The callbacks built in show() do nothing but append or count
// here, so a test can check that the expected action ran and also that the others did not. gtest
// builds a new fixture for each test, so the counts start from zero.
struct ToolbarCalls {
  std::vector<int> scales;
  int fits = 0;
  int resets = 0;
  int toggles = 0;
};

class PrPreviewToolbarTest : public ::testing::Test {
 protected:
  // Has to run first in each test, since `toolbar` is null until then. The two arguments are the
  // toolbar's starting state; later changes go through its setters.
  void show(double scale, bool presetsOpen) {
    window = std::make_unique<QWidget>();
    window->resize(800, 200);
    // Owned by `window` through the Qt parent, so the raw pointer must not be deleted here. The
    // callbacks capture the fixture and write to `calls`.
    toolbar = new PrPreviewToolbar(scale, presetsOpen,
                                   PrPreviewToolbarActions{
                                       .onScaleSelected = [this](int key) { calls.scales.push_back(key); },
                                       .onFit = [this] { ++calls.fits; },
                                       .onResetAll = [this] { ++calls.resets; },
                                       .onTogglePresets = [this] { ++calls.toggles; },
                                   },
                                   window.get());
    toolbar->setGeometry(0, 0, 800, PrPreviewToolbar::kHeight);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  // Clicks `widget` where it lies in the window, as the pointer would.
  void clickInWindow(QWidget* widget) {
    // The event goes to the native window rather than to `widget`, so Qt itself finds the target
    // at that point. A button that is covered or misplaced therefore misses its click, which a
    // click sent straight to the widget would hide.
    QTest::mouseClick(widget->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      widget->mapTo(widget->window(), widget->rect().center()));
    test_support::settlePosted();
  }
  // Needs the zoom menu to be open already, and matches the entry by its exact text.
  void chooseEntry(const QString& text) {
    QMenu* menu = toolbar->scaleDropdown()->openMenu();
    ASSERT_NE(menu, nullptr);
    for (QAction* action : menu->actions()) {
      if (action->text() != text) continue;
      // The menu is a popup with its own window and actionGeometry() is in the menu's coordinates,
      // so clickInWindow() is not used here.
      QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
      test_support::settlePosted();
      // Leave at once: the choice closes the menu, so the loop must not touch its actions again.
      return;
    }
    FAIL() << "no entry " << text.toStdString();
  }
  // The toolbar's pixels at a corner of `button`, where only its background shows.
  QColor backgroundOf(QWidget* button) {
    // geometry() is relative to the button's parent, so this fits the grabbed image only for
    // direct children of the toolbar.
    const QImage shot = toolbar->grab().toImage();
    return shot.pixelColor(button->geometry().topLeft() + QPoint(2, 2));
  }

  ToolbarCalls calls;
  std::unique_ptr<QWidget> window;
  PrPreviewToolbar* toolbar = nullptr;
};

TEST_F(PrPreviewToolbarTest, TheLabelShowsTheActualZoomWithHalvesRoundedUp) {
  show(1.0, false);
  // 0.125 is 12.5 %, exact in binary, and must give 13 where rounding half to even would give 12;
  // 0.2537 is 25.37 % and drops to 25.
  const std::vector<std::pair<double, QString>> cases{{1.0, QStringLiteral("100%")},
                                                      {0.125, QStringLiteral("13%")},
                                                      {0.2537, QStringLiteral("25%")},
                                                      {10, QStringLiteral("1000%")}};
  for (const auto& [scale, label] : cases) {
    toolbar->setScale(scale);
    EXPECT_EQ(toolbar->scaleDropdown()->label(), label) << scale;
  }
}

TEST_F(PrPreviewToolbarTest, TheZoomMenuListsItsEntriesBelowTheButtonAndReportsTheChosenKey) {
  show(0.5, false);
  clickInWindow(toolbar->scaleDropdown());
  QMenu* menu = toolbar->scaleDropdown()->openMenu();
  ASSERT_NE(menu, nullptr);
  QStringList texts;
  for (QAction* action : menu->actions()) texts << action->text();
  EXPECT_EQ(texts, (QStringList{"合适", "5%", "50%", "100%", "200%", "300%", "400%", "500%", "1000%"}));
  const QPoint below = toolbar->scaleDropdown()->mapToGlobal(toolbar->scaleDropdown()->rect().bottomLeft());
  EXPECT_EQ(menu->pos().x(), below.x()) << "aligned to the button's left edge";
  EXPECT_GE(menu->pos().y(), below.y());
  chooseEntry(QStringLiteral("合适"));
  EXPECT_EQ(toolbar->scaleDropdown()->openMenu(), nullptr) << "choosing closes the menu";
  // The first choice closed the menu, so it has to be opened again.
  clickInWindow(toolbar->scaleDropdown());
  chooseEntry(QStringLiteral("200%"));
  // 合适 reports key 0 and a percentage its own number. Opening the menu reports nothing.
  EXPECT_EQ(calls.scales, (std::vector<int>{0, 200}));
}

TEST_F(PrPreviewToolbarTest, FitResetAndPresetsButtonsRunTheirActions) {
  show(1.0, false);
  EXPECT_EQ(toolbar->fitButton()->text(), QStringLiteral("合适"));
  EXPECT_EQ(toolbar->fitButton()->width(), 50);
  EXPECT_EQ(toolbar->resetButton()->toolTip(), QStringLiteral("重置所有效果"));
  EXPECT_EQ(toolbar->presetsButton()->toolTip(), QStringLiteral("预设"));
  EXPECT_EQ(toolbar->resetButton()->width(), 45);
  // With the fit button at x = 0, right() is 49, so the reset button would have to start at 450 or
  // beyond.
  EXPECT_GT(toolbar->resetButton()->x(), toolbar->fitButton()->geometry().right() + 400) << "at the right end";
  clickInWindow(toolbar->fitButton());
  clickInWindow(toolbar->resetButton());
  clickInWindow(toolbar->presetsButton());
  clickInWindow(toolbar->presetsButton());
  EXPECT_EQ(calls.fits, 1);
  EXPECT_EQ(calls.resets, 1);
  EXPECT_EQ(calls.toggles, 2) << "a second click asks to hide the panel again";
  // The fit button reports only through onFit, unlike the menu's 合适 entry, which arrives as scale
  // key 0.
  EXPECT_TRUE(calls.scales.empty());
}

TEST_F(PrPreviewToolbarTest, ThePresetsButtonStaysHighlightedWhileThePanelIsOpen) {
  show(1.0, true);
  QTest::mouseMove(window->windowHandle(), QPoint(5, 5));  // the pointer away from the buttons
  test_support::settlePosted();
  // With the pointer still on the button, a lighter background could come from hovering and would
  // prove nothing about the open panel.
  ASSERT_FALSE(toolbar->presetsButton()->underMouse());
  EXPECT_TRUE(toolbar->presetsButton()->lit());
  const QColor open = backgroundOf(toolbar->presetsButton());
  // The reset button is the unlit reference, and its colour is used again after the panel closes.
  const QColor idle = backgroundOf(toolbar->resetButton());
  EXPECT_GT(open.lightness(), idle.lightness()) << "the white 10 % background without hovering";
  toolbar->setPresetPanelOpen(false);
  EXPECT_FALSE(toolbar->presetsButton()->lit());
  EXPECT_EQ(backgroundOf(toolbar->presetsButton()), idle);
}

TEST_F(PrPreviewToolbarTest, OnlyTheRealtimeSegmentOfTheModeBarReportsItsTap) {
  show(1.0, false);
  int taps = 0;
  auto* bar = new PrEffectModeBar([&taps] { ++taps; }, window.get());
  bar->move(10, 100);
  // A child added to a window that is already visible stays hidden until it is shown itself.
  bar->show();
  test_support::settlePosted();
  EXPECT_EQ(bar->height(), 26);
  EXPECT_EQ(bar->wholeEffectSegment()->width(), 85);
  EXPECT_EQ(bar->realtimeSegment()->size(), QSize(85, 22));
  // Clicked first, while the count is still zero, so a tap wrongly reported by this segment cannot
  // be mistaken for one from the other.
  clickInWindow(bar->wholeEffectSegment());
  EXPECT_EQ(taps, 0) << "全效果 is already the mode";
  clickInWindow(bar->realtimeSegment());
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(bar->realtimeSegment()->text(), QStringLiteral("实时调色"));
  EXPECT_EQ(bar->wholeEffectSegment()->text(), QStringLiteral("全效果"));
}

}  // namespace
