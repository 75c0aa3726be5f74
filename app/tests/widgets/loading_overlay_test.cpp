/*
 * Exercises the app-wide loading overlay, whose count, message, progress and cancel handler live
 * behind static ViewUtilLoading functions. Acquiring raises the count and replaces what is shown;
 * releasing lowers it, and at zero the overlay goes and its state returns to empty. This state
 * outlives a single test, so the fixture registers its window as home frame before each test and
 * releases everything after it. The closing tests take the step calculation and
 * RunnerProgressDialog on their own, without window or count.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <functional>
#include <utility>

#include "page/component/common/loading_overlay.h"
#include "page/component/common/overlay_view_util.h"
#include "page/component/common/progress_ring.h"
#include "page/component/common/runner_progress_dialog.h"
#include "page/component/common/view_util_loading.h"
#include "widgets/widget_fixture.h"

namespace {

class LoadingOverlayTest : public WidgetFixture {
 protected:
  // The base set-up goes first, since it provides the window registered here.
  void SetUp() override {
    WidgetFixture::SetUp();
    registerAppOverlayContext(window.get());
  }
  // Releases before the base tear-down, while the window still exists, so that neither count nor
  // overlay reaches the next test.
  void TearDown() override {
    ViewUtilLoading::releaseAll();
    WidgetFixture::TearDown();
  }

  // Null while no overlay is up. The two helpers below use it unchecked, so call them only while
  // one is shown.
  static LoadingOverlay* overlay() { return qobject_cast<LoadingOverlay*>(ViewUtilLoading::overlay()); }
  static QString shownMessage() { return overlay()->dialog()->messageLabel()->text(); }
  // Asks isHidden rather than isVisible, so the answer does not depend on the window being on
  // screen. isHidden ignores hidden ancestors, which is why the direct parent is asked as well.
  static QList<QPushButton*> shownButtons() {
    QList<QPushButton*> visible;
    for (QPushButton* button : overlay()->dialog()->actionArea()->findChildren<QPushButton*>()) {
      if (!button->isHidden() && !button->parentWidget()->isHidden()) visible.append(button);
    }
    return visible;
  }
};

TEST_F(LoadingOverlayTest, IsCountedAndShowsTheLastMessage) {
  ViewUtilLoading::acquire(LoadingAcquireOptions{QStringLiteral("A"), nullptr, std::nullopt});
  ViewUtilLoading::acquire(LoadingAcquireOptions{QStringLiteral("B"), nullptr, std::nullopt});
  // Releasing does not say whose turn ended: the latest message stays, and A does not come back.
  ViewUtilLoading::release();
  ASSERT_NE(overlay(), nullptr);
  EXPECT_EQ(shownMessage(), QStringLiteral("B"));
  EXPECT_EQ(ViewUtilLoading::referenceCount(), 1);

  ViewUtilLoading::release();
  EXPECT_EQ(overlay(), nullptr);
  EXPECT_EQ(ViewUtilLoading::ui(), LoadingUi{});
  // One release too many leaves the count at 0. A negative count would swallow the next acquire.
  ViewUtilLoading::release();
  EXPECT_EQ(ViewUtilLoading::referenceCount(), 0);
}

TEST_F(LoadingOverlayTest, LaterAcquireWithoutCancelDropsTheButton) {
  int cancels = 0;
  ViewUtilLoading::acquire(LoadingAcquireOptions{QStringLiteral("A"), [&] { ++cancels; }, std::nullopt});
  ASSERT_EQ(shownButtons().size(), 1);
  QTest::mouseClick(shownButtons()[0], Qt::LeftButton);
  EXPECT_EQ(cancels, 1);
  EXPECT_EQ(ViewUtilLoading::referenceCount(), 1);  // cancelling is the handler's business

  // The newest acquire decides about cancelling. Its null handler replaces the first one even
  // though that operation still holds a reference.
  ViewUtilLoading::acquire(LoadingAcquireOptions{QStringLiteral("B"), nullptr, std::nullopt});
  EXPECT_FALSE(ViewUtilLoading::hasCancelHandler());
  EXPECT_TRUE(shownButtons().isEmpty());
}

TEST_F(LoadingOverlayTest, EscapeGivesBackOneReferenceWithoutCancelling) {
  int cancels = 0;
  ViewUtilLoading::acquire(LoadingAcquireOptions{QStringLiteral("A"), [&] { ++cancels; }, std::nullopt});
  ViewUtilLoading::acquire(LoadingAcquireOptions{QStringLiteral("B"), [&] { ++cancels; }, std::nullopt});
  // Each Escape gives back one reference, so the count goes from 2 to 1 to 0 and the overlay
  // survives the first. The cancel handlers stay out of it.
  QTest::keyClick(overlay(), Qt::Key_Escape);
  EXPECT_EQ(ViewUtilLoading::referenceCount(), 1);
  EXPECT_NE(overlay(), nullptr);
  QTest::keyClick(overlay(), Qt::Key_Escape);
  EXPECT_EQ(ViewUtilLoading::referenceCount(), 0);
  EXPECT_EQ(overlay(), nullptr);
  EXPECT_EQ(cancels, 0);
  // The operation's own release and updates come too late and change nothing.
  ViewUtilLoading::release();
  ViewUtilLoading::setMessage(QStringLiteral("late"));
  EXPECT_EQ(ViewUtilLoading::referenceCount(), 0);
  EXPECT_EQ(ViewUtilLoading::ui().message, QString());
}

// A dialog over a field of the window, its button focused by a click, then the overlay over both while some
// work runs; once the overlay goes, the keys reach the dialog again: Escape closes it. Also when another window
// was active meanwhile (a chooser), so that the focus never moved inside this one.
TEST_F(LoadingOverlayTest, WhenItGoesTheFocusReturnsToTheDialogUnderItSoEscapeClosesTheDialog) {
  for (const bool otherWindowActive : {false, true}) {
    SCOPED_TRACE(otherWindowActive);
    // A second widget that can take the focus, so that focus landing on the wrong one would show.
    auto* behind = new QLineEdit(window.get());
    behind->setGeometry(10, 10, 200, 30);
    behind->show();
    auto content = std::make_unique<QWidget>();
    content->resize(300, 200);
    auto* button = new QPushButton(QStringLiteral("确认导出"), content.get());
    button->setGeometry(20, 20, 120, 32);
    // Watched by a QPointer, as a closed dialog may already be deleted when it is checked below.
    QPointer<DialogRoute> route = DialogRoute::open(window.get(), std::move(content), DialogOptions{});
    ASSERT_TRUE(route);
    settle();
    // Sent to the window handle, so Qt finds the widget and moves the focus as for a real click.
    // The position must therefore be in window coordinates.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, button->mapTo(window.get(), button->rect().center()));
    ASSERT_EQ(window->focusWidget(), button);

    ViewUtilLoading::acquire(LoadingAcquireOptions{QStringLiteral("拼版导出"), nullptr, 0.0});
    ASSERT_NE(overlay(), nullptr);
    QWidget other;
    if (otherWindowActive) {
      other.show();
      other.activateWindow();
      // Activation is asynchronous; going on before it is done would repeat the first round's
      // case.
      ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    }
    ViewUtilLoading::release();
    flushDeletes();
    other.hide();
    EXPECT_EQ(window->focusWidget(), button);

    // Goes to the window and not to a chosen widget, so the focus decides who gets the key. That
    // is what the test is about.
    QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
    settle();
    EXPECT_TRUE(route.isNull() || route->isFinished()) << "the dialog stays open";
    flushDeletes();
    // The window serves both rounds, so the field is taken out before the next one adds its own.
    delete behind;
  }
}

TEST_F(LoadingOverlayTest, ReleaseAllRemovesEverything) {
  OverlayViewUtil widgetView;
  ViewUtil& view = widgetView;  // what controllers hold
  // The same check runs for the static call and for the virtual one that controllers use.
  const std::pair<const char*, std::function<void()>> releases[] = {
      {"directly", [] { ViewUtilLoading::releaseAll(); }},
      {"through the view interface", [&view] { view.releaseAllLoading(); }},
  };
  for (const auto& [name, releaseAll] : releases) {
    SCOPED_TRACE(name);
    // Three references, so that a plain release would not be enough to take the overlay down.
    for (int i = 0; i < 3; ++i) ViewUtilLoading::showLoading(QStringLiteral("x"));
    ASSERT_NE(overlay(), nullptr);
    releaseAll();
    EXPECT_EQ(overlay(), nullptr);
    ViewUtilLoading::release();
    ViewUtilLoading::setMessage(QStringLiteral("ignored"));
    EXPECT_EQ(ViewUtilLoading::referenceCount(), 0);
    EXPECT_EQ(ViewUtilLoading::ui(), LoadingUi{});
  }
}

TEST_F(LoadingOverlayTest, ModalBarrierCoversTheWindowAndTakesClicks) {
  ViewUtilLoading::showLoading();
  ASSERT_NE(overlay(), nullptr);
  EXPECT_EQ(overlay()->geometry(), window->rect());
  // The barrier has to follow a resize, or the newly uncovered strip would accept clicks.
  window->resize(900, 600);
  EXPECT_EQ(overlay()->geometry(), window->rect());
  QTest::mouseClick(overlay(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(ViewUtilLoading::referenceCount(), 1);  // clicks never dismiss it
}

TEST_F(LoadingOverlayTest, WithoutHomeFrameItCountsInvisiblyUntilOneExists) {
  // Registering null takes the home frame away again. References are still counted, so each
  // release keeps its matching acquire.
  registerAppOverlayContext(nullptr);
  ViewUtilLoading::showLoading(QStringLiteral("A"));
  EXPECT_EQ(overlay(), nullptr);
  EXPECT_EQ(ViewUtilLoading::referenceCount(), 1);
  registerAppOverlayContext(window.get());
  ViewUtilLoading::showLoading(QStringLiteral("B"));
  ASSERT_NE(overlay(), nullptr);
  EXPECT_EQ(shownMessage(), QStringLiteral("B"));
}

TEST_F(LoadingOverlayTest, UpdatesRebuildInPlace) {
  const auto setProgress = ViewUtilLoading::showLoadingWithProgressBar(QStringLiteral("导出中"));
  ASSERT_NE(overlay(), nullptr);
  // The ring counts from 0 to 100, while LoadingUi holds a fraction: 3 of 4 is 75 here and 0.75
  // there.
  EXPECT_EQ(overlay()->dialog()->indicator()->ring()->value(), std::optional<double>(0));
  setProgress(3, 4);
  EXPECT_EQ(shownMessage(), QStringLiteral("导出中 3/4"));
  EXPECT_EQ(overlay()->dialog()->indicator()->ring()->value(), std::optional<double>(75));
  // Replaces the whole text, so the "3/4" goes as well.
  ViewUtilLoading::setMessage(QStringLiteral("收尾"));
  EXPECT_EQ(ViewUtilLoading::ui(), (LoadingUi{QStringLiteral("收尾"), 0.75}));  // progress carries over
  ViewUtilLoading::hideLoading();
  // The returned function may outlive the overlay, so work that reports late needs no check of its
  // own.
  setProgress(4, 4);  // still callable, does nothing
  EXPECT_EQ(overlay(), nullptr);
}

// Phases arrive as percent and are stored as a fraction held between 0 and 1: 150 gives 1.0, -20
// gives 0.0 and 42 gives 0.42.
TEST_F(LoadingOverlayTest, PhaseFunctionClampsPercent) {
  const auto phase = ViewUtilLoading::showLoadingBarPhases(nullptr);
  phase(150, QStringLiteral("m"));
  EXPECT_EQ(ViewUtilLoading::ui(), (LoadingUi{QStringLiteral("m"), 1.0}));
  phase(-20, QStringLiteral("n"));
  EXPECT_EQ(ViewUtilLoading::ui(), (LoadingUi{QStringLiteral("n"), 0.0}));
  phase(42, QStringLiteral("o"));
  EXPECT_EQ(ViewUtilLoading::ui(), (LoadingUi{QStringLiteral("o"), 0.42}));
}

// The hold acquires when constructed and releases when destroyed, so leaving the scope early gives
// the reference back as well.
TEST_F(LoadingOverlayTest, HoldReleasesOnScopeExit) {
  {
    LoadingOverlayHold hold(QStringLiteral("删除项目"));
    EXPECT_EQ(ViewUtilLoading::referenceCount(), 1);
  }
  EXPECT_EQ(ViewUtilLoading::referenceCount(), 0);
}

// Only the fraction is clamped: 7 of 5 reads "m 7/5" at 1.0. Without a positive total the text
// carries no numbers and nothing is divided; 3 of 0 counts as complete and 0 of -3 as not begun.
TEST(LoadingCountStepTest, ClampsDoneButShowsTheRawNumbers) {
  struct Case {
    int done;
    int total;
    LoadingProgressStep expected;
  };
  const std::vector<Case> cases = {
      {3, 0, {QStringLiteral("m"), 1.0}},
      {-1, 5, {QStringLiteral("m -1/5"), 0.0}},
      {7, 5, {QStringLiteral("m 7/5"), 1.0}},
      {2, 5, {QStringLiteral("m 2/5"), 0.4}},
      {0, -3, {QStringLiteral("m"), 0.0}},
  };
  for (const Case& item : cases) {
    EXPECT_EQ(loadingCountStep(QStringLiteral("m"), item.done, item.total), item.expected)
        << item.done << "/" << item.total;
  }
}

TEST(RunnerProgressDialogTest, EmptyMessageWithoutProgressShowsOnlyActions) {
  RunnerProgressDialogOptions options;
  // Without progress no indicator is built at all, so code using indicator() must allow for null.
  options.showProgress = false;
  std::vector<std::unique_ptr<QWidget>> actions;
  actions.push_back(RunnerProgressDialog::disabledCancelButton());
  RunnerProgressDialog dialog(options, std::move(actions));
  // Needed for the isVisible checks, which are false for any child of a window not shown.
  dialog.show();
  EXPECT_EQ(dialog.indicator(), nullptr);
  EXPECT_FALSE(dialog.messageLabel()->isVisible());
  EXPECT_TRUE(dialog.actionArea()->isVisible());
  const QList<QPushButton*> buttons = dialog.actionArea()->findChildren<QPushButton*>();
  ASSERT_EQ(buttons.size(), 1);
  EXPECT_EQ(buttons[0]->text(), QStringLiteral("取消"));
  EXPECT_FALSE(buttons[0]->isEnabled());
  EXPECT_EQ(buttons[0]->size(), QSize(200, 40));
}

TEST(RunnerProgressDialogTest, RingClampsProgressAndDismissCallsItsHandler) {
  int dismissed = 0;
  std::vector<std::unique_ptr<QWidget>> actions;
  actions.push_back(RunnerProgressDialog::dismissButton([&] { ++dismissed; }));
  RunnerProgressDialogOptions options;
  // Too large on purpose: 1.7 is held to 1 and reaches the ring as 100, and -0.5 below becomes 0.
  options.progress = 1.7;
  RunnerProgressDialog dialog(options, std::move(actions));
  EXPECT_EQ(dialog.indicator()->ring()->value(), std::optional<double>(100));
  dialog.setProgress(-0.5);
  EXPECT_EQ(dialog.indicator()->ring()->value(), std::optional<double>(0));
  // No progress differs from zero progress: the ring then holds no value.
  dialog.setProgress(std::nullopt);
  EXPECT_FALSE(dialog.indicator()->ring()->value().has_value());
  QPushButton* ok = dialog.actionArea()->findChild<QPushButton*>();
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->text(), QStringLiteral("好的"));
  ok->click();
  EXPECT_EQ(dismissed, 1);
}

}  // namespace
