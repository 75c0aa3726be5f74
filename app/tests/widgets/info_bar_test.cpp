/*
 * Follows a notice bar from its text to its removal. planInfoBar turns a message into title,
 * content and duration, displayInfoBar puts the bar on a window inside an InfoBarEntry, and
 * OverlayViewUtil picks the window and does both. The entry's stages run on a ManualClock that
 * moves when a test calls advanceBy, so each boundary can be checked one millisecond before and at
 * its time. A bar waits 250 ms before it shows, stays for its duration, and needs another 250 ms
 * from closing to removal.
 */
#include <QGraphicsEffect>
#include <QSignalSpy>
#include <QToolButton>

#include "page/component/common/info_bar.h"
#include "page/component/common/info_bar_entry.h"
#include "page/component/common/overlay_view_util.h"
#include "support/manual_clock.h"
#include "support/painter_warnings.h"
#include "widgets/widget_fixture.h"

namespace {

// One row of the table below; the name is printed when the row fails.
struct PlanCase {
  const char* name;
  InfoBarOptions options;
  InfoBarPlan expected;
};

// Without a title, the text before the first line break becomes the title and the rest the
// content; a given title leaves the message whole. A message with a break gets 5000 ms and one
// without gets 2000, unless seconds are given: 7 becomes 7000. A trailing break still counts, so
// "只有标题\n" has empty content and 5000 ms.
TEST(PlanInfoBarTest, SplitsTheTitleAndPicksTheDuration) {
  const auto error = InfoBarSeverity::Error;
  // Options read message, title, severity, seconds; plans read title, content, severity,
  // milliseconds.
  const std::vector<PlanCase> cases = {
      {"one line", {QStringLiteral("已保存"), {}, InfoBarSeverity::Success, {}},
       {QString(), QStringLiteral("已保存"), InfoBarSeverity::Success, 2000}},
      {"two lines, no title", {QStringLiteral("导入失败\n请检查文件"), {}, error, {}},
       {QStringLiteral("导入失败"), QStringLiteral("请检查文件"), error, 5000}},
      {"split at the first break only", {QStringLiteral("a\nb\nc"), {}, error, {}},
       {QStringLiteral("a"), QStringLiteral("b\nc"), error, 5000}},
      {"two lines with a title", {QStringLiteral("导入失败\n请检查文件"), QStringLiteral("标题"), error, {}},
       {QStringLiteral("标题"), QStringLiteral("导入失败\n请检查文件"), error, 5000}},
      {"trailing break", {QStringLiteral("只有标题\n"), {}, error, {}},
       {QStringLiteral("只有标题"), QString(), error, 5000}},
      {"seconds override the multi-line default", {QStringLiteral("a\nb"), {}, error, 1},
       {QStringLiteral("a"), QStringLiteral("b"), error, 1000}},
      {"seconds override the short default", {QStringLiteral("a"), {}, InfoBarSeverity::Warning, 7},
       {QString(), QStringLiteral("a"), InfoBarSeverity::Warning, 7000}},
  };
  for (const PlanCase& item : cases) EXPECT_EQ(planInfoBar(item.options), item.expected) << item.name;
}

class InfoBarEntryTest : public WidgetFixture {
 protected:
  // Shows a bar whose close button is wired to the entry's own close function, as closing by hand
  // needs. Returns a QPointer because the entry deletes itself after removal.
  QPointer<InfoBarEntry> showBar(qint64 durationMs) {
    QPointer<InfoBarEntry> entry = displayInfoBar(
        window.get(),
        [](std::function<void()> close) -> std::unique_ptr<QWidget> {
          auto bar = std::make_unique<InfoBar>(QStringLiteral("t"), QStringLiteral("c"), InfoBarSeverity::Info);
          QObject::connect(bar.get(), &InfoBar::closeRequested, bar.get(), close);
          return bar;
        },
        clock, InfoBarAlignment{0, 0.7}, durationMs);
    // The spy needs a live entry and hears only what is emitted from here on. Another call
    // replaces it, so it counts for the latest bar alone.
    removals = std::make_unique<QSignalSpy>(entry.data(), &InfoBarEntry::removed);
    return entry;
  }

  // Shared with the entry, so moving this clock fires the entry's timers.
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  std::unique_ptr<QSignalSpy> removals;
};

// With 2000 ms the stages change at 250 (shown), 2250 (closing) and 2500 (removed).
TEST_F(InfoBarEntryTest, RunsHiddenShownClosingRemoved) {
  QPointer<InfoBarEntry> entry = showBar(2000);
  ASSERT_TRUE(entry);
  EXPECT_TRUE(entry->isStarted());
  EXPECT_TRUE(entry->isBarHidden());

  clock->advanceBy(249);
  EXPECT_TRUE(entry->isBarHidden());
  clock->advanceBy(1);
  EXPECT_FALSE(entry->isBarHidden());

  // The duration counts from the moment the bar shows, not from its creation: this reaches 2249
  // ms.
  clock->advanceBy(1999);
  EXPECT_FALSE(entry->isClosing());
  clock->advanceBy(1);
  EXPECT_TRUE(entry->isClosing());
  // Hidden turns true again as soon as closing starts, so it does not tell a closing bar from one
  // still waiting; isClosing does.
  EXPECT_TRUE(entry->isBarHidden());
  EXPECT_FALSE(entry->isRemoved());

  clock->advanceBy(250);
  EXPECT_TRUE(entry->isRemoved());
  EXPECT_EQ(removals->count(), 1);
  // The removed signal comes before the object's deletion, which may wait for this flush.
  flushDeletes();
  EXPECT_FALSE(entry);
}

// A fading bar paints its shadow and its content through one painter: a second painter on a device that
// is being painted is refused by Qt (and leaves parts undrawn).
TEST_F(InfoBarEntryTest, AFadingBarPaintsWithoutPainterWarnings) {
  // Set up ahead of the first paint, so that warnings raised during the fade are among those seen.
  PainterWarnings warnings;
  QPalette light = window->palette();
  light.setColor(QPalette::Window, Qt::white);  // a page far from the bar's dark grey
  window->setPalette(light);
  window->setAutoFillBackground(true);
  QPointer<InfoBarEntry> entry = showBar(2000);
  clock->advanceBy(250);  // the fade-in starts
  ASSERT_NE(entry->graphicsEffect(), nullptr);
  const QPoint onBar = entry->geometry().topLeft() + QPoint(6, entry->height() / 2);  // the bar's own background
  // Sets the opacity by property name, which spares the test the effect's type, and repaints at
  // once. The pixel is then read from the whole window, so what shines through the bar is part of
  // the colour.
  const auto shownAt = [&](double opacity) {
    entry->graphicsEffect()->setProperty("opacity", opacity);
    entry->repaint();  // as each step of the fade repaints it
    return window->grab().toImage().pixelColor(onBar);
  };
  const QColor hidden = shownAt(0);
  const QColor halfway = shownAt(0.5);
  const QColor shown = shownAt(1);
  EXPECT_TRUE(warnings.seen().isEmpty()) << warnings.seen().join(u'\n').toStdString();
  EXPECT_NEAR(shown.red(), 0x2C, 2) << "the bar's own dark grey";
  // Halfway the bar lets the window through (and its own shadow a little): well between the two ends.
  const int quarter = (hidden.red() - shown.red()) / 4;
  // With the white page at 255 and the bar at 44, a quarter is 52, so the halfway red must lie
  // between 96 and 203. A bar drawn fully or not at all falls outside.
  EXPECT_GT(halfway.red(), shown.red() + quarter);
  EXPECT_LT(halfway.red(), hidden.red() - quarter);
}

TEST_F(InfoBarEntryTest, ClosedByHandIsRemovedOnceAndNotClosedAgain) {
  QPointer<InfoBarEntry> entry = showBar(2000);
  // At 500 ms the bar has been up for 250 ms and its own time still runs until 2250.
  clock->advanceBy(500);
  QTest::mouseClick(static_cast<InfoBar*>(entry->bar())->closeButton(), Qt::LeftButton);
  EXPECT_TRUE(entry->isClosing());
  clock->advanceBy(250);
  EXPECT_TRUE(entry->isRemoved());
  clock->advanceBy(10'000);  // past the bar's own time
  EXPECT_EQ(removals->count(), 1);
  // No timer may stay behind, or it would fire later for an entry that is already gone.
  EXPECT_EQ(clock->pendingTimers(), 0u);
}

TEST_F(InfoBarEntryTest, ClosedBeforeItShowsNeverShows) {
  QPointer<InfoBarEntry> entry = showBar(2000);
  // Closed at 0 ms, while the wait before showing still runs. Advancing past 250 ms must not bring
  // the bar up after all.
  entry->closeBar();
  clock->advanceBy(250);
  EXPECT_TRUE(entry->isRemoved());
  EXPECT_TRUE(entry->isBarHidden());
  clock->advanceBy(5000);
  EXPECT_EQ(removals->count(), 1);
}

TEST_F(InfoBarEntryTest, SitsCentredLowInTheWindow) {
  QPointer<InfoBarEntry> entry = showBar(2000);
  const QRect area = window->rect().adjusted(16, 24, -16, -24);
  const QRect bar = entry->geometry();
  EXPECT_NEAR(bar.center().x(), area.center().x(), 1);
  const double freeHeight = area.height() - bar.height();
  // The alignment runs from -1 to 1, so 0.7 puts (0.7 + 1) / 2 = 0.85 of the free height above the
  // bar, and 0 sideways is the centre.
  EXPECT_NEAR(bar.top(), area.top() + freeHeight * 0.85, 1);
}

TEST_F(InfoBarEntryTest, GoesAwayWithItsWindowWithoutFiring) {
  showBar(2000);
  // The entry goes down with the window while its timers are pending. They must go too, or
  // advancing the clock would reach a deleted object.
  window.reset();
  clock->advanceBy(10'000);
  EXPECT_EQ(clock->pendingTimers(), 0u);
}

class OverlayViewUtilTest : public WidgetFixture {
 protected:
  // Searches all levels below the host, since a bar sits inside its entry and is no direct child.
  QList<InfoBar*> bars(QWidget& host) const { return host.findChildren<InfoBar*>(); }
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
};

TEST_F(OverlayViewUtilTest, ShowsTheSplitBarInThePagesWindow) {
  auto page = new QWidget(window.get());
  OverlayViewUtil view(page, clock);
  view.showInfoBar(InfoBarOptions{QStringLiteral("导入失败\n请检查文件"), {}, InfoBarSeverity::Warning, {}});
  const QList<InfoBar*> shown = bars(*window);
  ASSERT_EQ(shown.size(), 1);
  EXPECT_EQ(shown[0]->title(), QStringLiteral("导入失败"));
  EXPECT_EQ(shown[0]->content(), QStringLiteral("请检查文件"));
  EXPECT_EQ(shown[0]->severity(), InfoBarSeverity::Warning);
  // Five seconds for a bar of two lines: still there just before, gone after.
  auto* entry = qobject_cast<InfoBarEntry*>(shown[0]->parentWidget());
  ASSERT_NE(entry, nullptr);
  // The wait and the duration add up to 5250 ms; this stops one millisecond short.
  clock->advanceBy(250 + 4999);
  EXPECT_FALSE(entry->isClosing());
  clock->advanceBy(1);
  EXPECT_TRUE(entry->isClosing());
}

TEST_F(OverlayViewUtilTest, WithoutContextUsesTheHomeFrameOrShowsNothing) {
  // A null page makes the view depend on the registered frame. The same view shows a bar once a
  // frame is registered, so the frame is looked up at each call and not kept from construction.
  OverlayViewUtil appWide(nullptr, clock);
  appWide.showInfoBar(InfoBarOptions{QStringLiteral("x"), {}, InfoBarSeverity::Error, {}});
  EXPECT_TRUE(bars(*window).isEmpty());  // only the sign-in page exists: dropped

  registerAppOverlayContext(window.get());
  appWide.showInfoBar(InfoBarOptions{QStringLiteral("x"), {}, InfoBarSeverity::Error, {}});
  EXPECT_EQ(bars(*window).size(), 1);
}

TEST_F(OverlayViewUtilTest, AGonePageShowsNothingEvenWithAHomeFrame) {
  registerAppOverlayContext(window.get());
  auto page = std::make_unique<QWidget>(window.get());
  OverlayViewUtil view(page.get(), clock);
  page.reset();
  // A view made for a page does not fall back to the registered frame when that page is gone; the
  // fallback is for views made without one.
  EXPECT_EQ(view.resolveInfoBarContext(), nullptr);
  view.showInfoBar(InfoBarOptions{QStringLiteral("x"), {}, InfoBarSeverity::Error, {}});
  EXPECT_TRUE(bars(*window).isEmpty());
}

TEST_F(OverlayViewUtilTest, BarsAreNotQueued) {
  OverlayViewUtil view(window.get(), clock);
  view.showInfoBar(InfoBarOptions{QStringLiteral("a"), {}, InfoBarSeverity::Error, {}});
  view.showInfoBar(InfoBarOptions{QStringLiteral("b"), {}, InfoBarSeverity::Error, {}});
  const QList<InfoBarEntry*> entries = window->findChildren<InfoBarEntry*>();
  ASSERT_EQ(entries.size(), 2);
  // One wait of 250 ms brings both up; a queued second bar would still be hidden here.
  clock->advanceBy(250);
  EXPECT_FALSE(entries[0]->isBarHidden());
  EXPECT_FALSE(entries[1]->isBarHidden());
}

// A bar shown while another is up sits just above it, never over it, and takes its place once it has gone:
// also when two parts of a page (its export's summary, its folder warning) each show through a view of their own.
TEST_F(OverlayViewUtilTest, ABarShownWhileAnotherIsUpStacksAboveItAndThenTakesItsPlace) {
  auto page = new QWidget(window.get());
  // Two views share nothing but page and clock, so the stacking cannot rest on what a single view
  // remembers.
  OverlayViewUtil summary(page, clock);
  OverlayViewUtil warning(page, clock);
  summary.showInfoBar(InfoBarOptions{QStringLiteral("已完成：成功处理 1 张照片"), QStringLiteral("成功"), InfoBarSeverity::Success, 2});
  warning.showInfoBar(InfoBarOptions{QStringLiteral("无法打开文件管理器，文件位于：/out"), {}, InfoBarSeverity::Warning, 5});
  const QList<InfoBarEntry*> entries = window->findChildren<InfoBarEntry*>();
  ASSERT_EQ(entries.size(), 2);
  // Copied now, because the place is compared again after the first bar has been removed.
  const QRect first = entries[0]->geometry();
  const QRect second = entries[1]->geometry();
  EXPECT_FALSE(first.intersects(second)) << "the later bar covers the earlier one";
  EXPECT_LT(second.bottom(), first.top());
  EXPECT_NEAR(second.center().x(), first.center().x(), 1);
  // The first bar, with 2 seconds, is removed at 2500 ms; the second, with 5, stays up until 5250
  // and has time to move.
  clock->advanceBy(250 + 2000 + 250);
  ASSERT_TRUE(entries[0]->isRemoved());
  // Bottom edges are compared because the two bars may differ in height.
  EXPECT_EQ(entries[1]->geometry().bottom(), first.bottom()) << "down in the first bar's place";
}

}  // namespace
