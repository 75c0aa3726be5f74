// The remote pick dialog in a window over a server whose runner, addresses and reachability answers the
// test sets: the tabs by configuration, the address and its badge, switching on (kept only when the cloud
// finds the address reachable), switching off, the copy button and a click outside.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

#include "page/component/common/common_dialog.h"
#include "page/home/title_bar/cloud_carousel.h"
#include "page/home/title_bar/official_site_redirect_dialog.h"
#include "photo_tools/pt_dialog_input.h"
#include "pick_photo/page/remote/remote_pick_server_dialog.h"
#include "pick_photo_controller/pp_pick_doubles.h"
#include "run_until_done.h"
#include "server/server.h"
#include "support/manual_clock.h"
#include "support/pump_until.h"
#include "utils/app_key_value_store.h"
#include "utils/shared_completion.h"

namespace {

using test_support::ptClickOn;
using test_support::pumpUntil;

// Stands in for the network side of the server: it counts the calls and returns a fixed binding
// without opening a port, so a server can count as running with nothing listening.
class CountingRunner final : public RemoteServerRunner {
 public:
  QCoro::Task<std::expected<RemoteServerBinding, QString>> start() override {
    // Counted before the failure is looked at, so a failed start counts as well.
    ++starts;
    if (failure) co_return std::unexpected(*failure);
    co_return RemoteServerBinding{9876, QStringLiteral("::"), 9875, QStringLiteral("::")};
  }
  QCoro::Task<> stop() override {
    ++stops;
    co_return;
  }
  int starts = 0;
  int stops = 0;
  std::optional<QString> failure;
};

// Leaving reachable empty builds an answer with no data at all, which differs from data that says
// false; an error text is then dropped, since it lives inside the data.
Result<Ipv6PingData> pingAnswer(const char* code, std::optional<bool> reachable, std::optional<QString> error = {},
                                const char* message = "") {
  Result<Ipv6PingData> answer{.code = QString::fromLatin1(code), .message = QString::fromUtf8(message), .data = {}};
  if (reachable) answer.data = Ipv6PingData{.reachable = *reachable, .latencyMs = 20, .error = std::move(error)};
  return answer;
}

// SetUp opens the store and the window; a test then calls makeServer and open(), in that order, as
// open() hands the server to the dialog. The dialog's work runs as coroutines, so outcomes that
// may take several turns of the event loop are awaited with pumpUntil.
class PpRemotePickDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    store = test_support::runUntilDone(AppKeyValueStore::open(dir.path(), QStringLiteral("remote_pick_test")));
    window.resize(1280, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  void TearDown() override {
    window.close();
    // Deletes what the dialog left for later while the server, bars and clock it was given still
    // exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // May be called several times in a test: each call replaces the server but keeps the same store
  // and runner. The address is fixed per call, whereas answer and gate are read at each ping and
  // can be changed afterwards.
  void makeServer(bool allowed, bool switchedOn, std::optional<QString> address) {
    // Written before the server is built, so the server finds the wanted setting from its first
    // read. It also overrides what an earlier case left in the shared store.
    store->write(QString::fromLatin1(kRemoteServerEnabledKey), QJsonValue(switchedOn));
    server = std::make_unique<Server>([this]() -> AppKeyValueStore& { return *store; }, &runner, allowed);
    ServerNetworkSeams seams;
    seams.listAddresses = [address]() -> std::optional<QStringList> {
      // No address is given as an empty list and not as nullopt: the lookup worked and found
      // nothing.
      return address ? QStringList{*address} : QStringList{};
    };
    seams.pingIpv6 = [this](QString asked) -> QCoro::Task<Result<Ipv6PingData>> {
      // Recorded before waiting at the gate, so a ping that is still held back already shows in
      // the list.
      pinged.append(asked);
      if (gate) co_await SharedCompletion::wait(gate);
      // Read after the gate opens, so the reply is whatever answer holds at that moment.
      co_return answer;
    };
    server->setNetworkSeams(std::move(seams));
  }
  void open() {
    closed = false;
    // The coroutine outlives this statement. The fixture is passed as a parameter, which is copied
    // into the coroutine's frame; a capture would die with the temporary lambda.
    [](PpRemotePickDialogTest* self) -> QCoro::Task<> {
      auto showing = showRemotePickServerDialog(
          &self->window, PpRemotePickServerDialogDeps{
                             .server = self->server.get(),
                             .feedback = self->bars,
                             .openMainApp = [self]() -> QCoro::Task<> {
                               ++self->mainAppOpens;
                               co_return;
                             },
                             .copyText = [self](const QString& text) { self->copied = text; },
                             .clock = self->clock,
                         });
      co_await showing;
      // Reached when the dialog's task ends, so closed means the whole call has finished and not
      // merely that the dialog is hidden.
      self->closed = true;
    }(this);
    ASSERT_TRUE(pumpUntil([&] { return body() != nullptr; }));
    // The address is looked up once the dialog shows.
    QCoreApplication::processEvents();
  }
  RemotePickServerBody* body() const { return window.findChild<RemotePickServerBody*>(); }
  template <class T = QWidget>
  T* shown(const char* objectName) const {
    // Hidden widgets are passed over, so a null result means the user can't see such a widget,
    // even if it exists.
    for (T* found : window.findChildren<T*>(QString::fromLatin1(objectName)))
      if (found->isVisible()) return found;
    return nullptr;
  }
  // An empty string stands both for no visible label and for a label without text.
  QString shownText(const char* objectName) const {
    auto* label = shown<QLabel>(objectName);
    return label == nullptr ? QString() : label->text();
  }
  // One pass of events follows the click. That may not be enough for the start, ping and verdict
  // to finish, so tests go on to wait for the result.
  void toggle() {
    ptClickOn(shown("ppRemoteToggle"));
    QCoreApplication::processEvents();
  }

  QTemporaryDir dir;
  std::unique_ptr<AppKeyValueStore> store;
  CountingRunner runner;
  // Declared after the store and the runner, which it refers to, so that it is destroyed before
  // them.
  std::unique_ptr<Server> server;
  std::shared_ptr<pp_test::RecordingInfoBars> bars = std::make_shared<pp_test::RecordingInfoBars>();
  Result<Ipv6PingData> answer = pingAnswer("0000", true);
  // Null by default, and pings are then answered at once. Set it before open() to hold the
  // dialog's first check back, and complete it to let the check go on.
  std::shared_ptr<SharedCompletion> gate;
  QStringList pinged;
  QWidget window;
  bool closed = false;
  int mainAppOpens = 0;
  QString copied;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
};

// The 2001:db8::/32 range is reserved for documentation, so this address belongs to no real host.
const QString kAddress = QStringLiteral("2001:db8::5");

TEST_F(PpRemotePickDialogTest, WithoutPermissionOnlyTheWideCloudTabShows) {
  makeServer(false, false, kAddress);
  open();
  // Index 1 is the cloud tab. Without permission for direct connections it is the starting tab,
  // and neither the direct tab's label nor its switch is shown.
  EXPECT_EQ(body()->tab(), 1);
  EXPECT_EQ(shown("ppRemoteTabDirect"), nullptr);
  EXPECT_EQ(shown("ppRemoteToggle"), nullptr);
  ASSERT_NE(shown("ppRemoteCloudTab"), nullptr);
  auto* frame = window.findChild<CommonDialog*>();
  ASSERT_NE(frame, nullptr);
  // The upper limit is checked exactly, but the actual width just has to exceed the direct tab's,
  // as the window may leave the dialog less room than its maximum.
  EXPECT_EQ(frame->maximumWidth(), RemotePickServerBody::kCloudWidth);
  EXPECT_GT(frame->width(), RemotePickServerBody::kDirectWidth);
  ptClickOn(shown<RemotePickCloudTabContent>("ppRemoteCloudTab")->openButton());
  EXPECT_TRUE(pumpUntil([&] { return mainAppOpens == 1; }));
}

TEST_F(PpRemotePickDialogTest, TheCloudPictureLoopsOverItsThreeFramesEveryTwoSecondsAtSixteenToNine) {
  makeServer(false, false, kAddress);
  open();
  CloudCarousel* carousel = shown<RemotePickCloudTabContent>("ppRemoteCloudTab")->carousel();
  ASSERT_NE(carousel, nullptr);
  // A width of 640 calls for a height of 360; the tolerance of one pixel covers rounding to whole
  // pixels.
  EXPECT_NEAR(carousel->height(), carousel->width() * 9.0 / 16.0, 1.0);
  const QImage first = carousel->grab().toImage();
  // The 5-pixel frame around the picture.
  EXPECT_EQ(first.pixelColor(carousel->width() / 2, 2), QColor(0x2A, 0x2A, 0x2D));
  QList<int> frames{carousel->frameIndex()};
  for (int step = 0; step < 4; ++step) {
    // Stopping one millisecond short and then adding the last one pins the change to the exact
    // interval. Four rounds give 0, 1, 2, 0, 1 and so include the wrap after the third frame.
    clock->advanceBy(CloudCarousel::kFrameMs - 1);
    EXPECT_EQ(carousel->frameIndex(), frames.last()) << "not before two seconds";
    clock->advanceBy(1);
    frames.append(carousel->frameIndex());
  }
  EXPECT_EQ(frames, (QList<int>{0, 1, 2, 0, 1}));
  // The loop ends on frame 1, which must look different from frame 0. After three rounds it would
  // be back on frame 0 and the comparison would fail.
  EXPECT_NE(carousel->grab().toImage(), first) << "another frame painted";
  ptClickOn(window.findChild<CommonDialog*>()->headerCloseButton());
  ASSERT_TRUE(pumpUntil([&] { return closed; }));
  // Runs the pending deletions before the timers are counted, so none held by a widget awaiting
  // deletion is included.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(clock->pendingTimers(), 0u) << "the loop stops with the dialog";
}

TEST_F(PpRemotePickDialogTest, TheTabLabelsSwitchBetweenDirectAndCloud) {
  makeServer(true, false, kAddress);
  open();
  ASSERT_NE(shown("ppRemoteDirectTab"), nullptr);
  EXPECT_LE(window.findChild<CommonDialog*>()->width(), RemotePickServerBody::kDirectWidth);
  ptClickOn(shown("ppRemoteTabCloud"));
  // The direct tab is checked for absence once the cloud tab is visible, so the check can't run
  // before the switch has taken place.
  ASSERT_TRUE(pumpUntil([&] { return shown("ppRemoteCloudTab") != nullptr; }));
  EXPECT_EQ(shown("ppRemoteDirectTab"), nullptr);
  ptClickOn(shown("ppRemoteTabDirect"));
  EXPECT_TRUE(pumpUntil([&] { return shown("ppRemoteDirectTab") != nullptr; }));
}

TEST_F(PpRemotePickDialogTest, SwitchingOnIsKeptOnlyWhenTheCloudReachesTheAddress) {
  struct Case {
    const char* name;
    std::optional<QString> address;
    Result<Ipv6PingData> answer;
    bool keptOn;
    QString bar;
  };
  // The first case pairs a missing address with a reachable answer, so the address alone must
  // cause the failure. In the others the bar's ending comes from the ping: its error if given, the
  // message when there is no data, or a fixed text when neither exists.
  for (const Case& c : {
           Case{"no public address", std::nullopt, pingAnswer("0000", true), false,
                QStringLiteral("开启失败：未检测到公网 IPv6")},
           Case{"unreachable without a reason", kAddress, pingAnswer("0000", false), false,
                QStringLiteral("开启失败：IPv6外网不可达")},
           Case{"unreachable with a reason", kAddress, pingAnswer("0000", false, QStringLiteral("连接超时")), false,
                QStringLiteral("开启失败：IPv6连接超时")},
           Case{"an answer without data", kAddress, pingAnswer("0000", std::nullopt), false,
                QStringLiteral("开启失败：IPv6无返回数据")},
           Case{"an inconclusive answer", kAddress, pingAnswer("5001", std::nullopt, {}, "服务繁忙"), false,
                QStringLiteral("开启失败：IPv6服务繁忙")},
           Case{"reachable", kAddress, pingAnswer("0000", true), true, QStringLiteral("远程选片已开启，外网可访问")},
       }) {
    SCOPED_TRACE(c.name);
    // The bars and the runner are shared by all cases, so both are cleared; otherwise the wait for
    // a bar would end at once on the previous case's.
    bars->bars.clear();
    runner.starts = runner.stops = 0;
    makeServer(true, false, c.address);
    // Must be in place before the toggle, whose ping reads it.
    answer = c.answer;
    open();
    EXPECT_EQ(shownText("ppRemoteStatus"), QStringLiteral("服务状态：未开启"));
    if (!c.address) {
      EXPECT_EQ(shownText("ppRemoteNoAddress"), QStringLiteral("未检测到公网 IPv6"));
    }
    EXPECT_EQ(shown("ppRemoteBadge"), nullptr);
    ASSERT_EQ(shown<QPushButton>("ppRemoteToggle")->text(), QStringLiteral("立即开启"));
    toggle();
    ASSERT_TRUE(pumpUntil([&] { return !bars->bars.isEmpty(); }));
    // Comparing the whole list also proves that one bar, and no more, was shown.
    EXPECT_EQ(bars->texts(), QStringList{c.bar});
    EXPECT_EQ(bars->bars[0].severity, c.keptOn ? InfoBarSeverity::Success : InfoBarSeverity::Warning);
    EXPECT_EQ(ppServerSwitchedOn(server.get()), c.keptOn);
    // The server is started once in every case, even without an address. A bad verdict then undoes
    // the start, which is why the next check finds it not running.
    EXPECT_EQ(runner.starts, 1);
    EXPECT_EQ(server->isRunning(), c.keptOn);
    // Success must close the dialog by itself. For a failure closed is already false, so this
    // passes at once and shows that the dialog is still open.
    EXPECT_TRUE(pumpUntil([&] { return closed == c.keptOn; }));
    if (!c.keptOn) {
      EXPECT_EQ(shown<QPushButton>("ppRemoteToggle")->text(), QStringLiteral("立即开启"));
      // A failed attempt leaves the dialog up, so it is closed by hand. Left open, its body would
      // satisfy the wait in the next case's open().
      ptClickOn(window.findChild<CommonDialog*>()->headerCloseButton());
      ASSERT_TRUE(pumpUntil([&] { return closed; }));
    }
  }
}

TEST_F(PpRemotePickDialogTest, AStartFailureIsShownAsAnErrorAndPingsNothing) {
  runner.failure = QStringLiteral("端口被占用");
  makeServer(true, false, kAddress);
  open();
  toggle();
  ASSERT_TRUE(pumpUntil([&] { return !bars->bars.isEmpty(); }));
  EXPECT_EQ(bars->texts(), QStringList{QStringLiteral("端口被占用")});
  // A server that can't start is an error, whereas an address that can't be reached, as in the
  // cases above, is a warning.
  EXPECT_EQ(bars->bars[0].severity, InfoBarSeverity::Error);
  // The start comes before the reachability check, so its failure ends the attempt with no ping
  // sent.
  EXPECT_TRUE(pinged.isEmpty());
  EXPECT_FALSE(closed);
}

TEST_F(PpRemotePickDialogTest, TheBadgeShowsTheCheckWhileItRunsThenItsVerdictAndNothingWithout) {
  struct Case {
    const char* name;
    Result<Ipv6PingData> answer;
    QString badge;  // empty: no badge
  };
  for (const Case& c : {Case{"reachable", pingAnswer("0000", true), QStringLiteral("外网可访问")},
                        Case{"unreachable", pingAnswer("0000", false), QStringLiteral("外网不可达")},
                        Case{"inconclusive", pingAnswer("5001", std::nullopt), QString()}}) {
    SCOPED_TRACE(c.name);
    makeServer(true, true, kAddress);
    answer = c.answer;
    // Created before the dialog opens, so its first check stays pending and the text shown during
    // a check can be observed.
    gate = std::make_shared<SharedCompletion>();
    open();
    EXPECT_EQ(shownText("ppRemoteStatus"), QStringLiteral("服务状态：已开启"));
    EXPECT_EQ(shownText("ppRemoteAddress"), kAddress);
    ASSERT_TRUE(pumpUntil([&] { return shownText("ppRemoteBadgeText") == QStringLiteral("检测外网…"); }));
    gate->complete();
    // An inconclusive answer must leave reachable() without a value, and the other two must give
    // it one. The second half is needed for the inconclusive case: the first could already hold
    // while the check is running, so the running text must be gone too.
    ASSERT_TRUE(pumpUntil([&] { return !body()->reachable().has_value() == c.badge.isEmpty() && shownText("ppRemoteBadgeText") != QStringLiteral("检测外网…"); }));
    if (c.badge.isEmpty())
      EXPECT_EQ(shown("ppRemoteBadge"), nullptr);
    else
      EXPECT_TRUE(shownText("ppRemoteBadgeText").endsWith(c.badge)) << shownText("ppRemoteBadgeText").toStdString();
    EXPECT_TRUE(ppServerSwitchedOn(server.get())) << "the dialog's own check never switches off";
    ptClickOn(window.findChild<CommonDialog*>()->headerCloseButton());
    ASSERT_TRUE(pumpUntil([&] { return closed; }));
    gate.reset();
  }
}

TEST_F(PpRemotePickDialogTest, SwitchingOffClosesTheDialog) {
  makeServer(true, true, kAddress);
  // The stored setting alone doesn't start the server here, so it is started by hand; otherwise
  // the final check that it isn't running would prove nothing.
  test_support::runUntilDone(server->start());
  open();
  ASSERT_EQ(shown<QPushButton>("ppRemoteToggle")->text(), QStringLiteral("关闭远程选片"));
  toggle();
  ASSERT_TRUE(pumpUntil([&] { return closed; }));
  // Both must change: the stored switch, and the server that was running.
  EXPECT_FALSE(ppServerSwitchedOn(server.get()));
  EXPECT_FALSE(server->isRunning());
}

TEST_F(PpRemotePickDialogTest, TheCopyButtonCopiesTheAddressAndAClickOutsideCloses) {
  makeServer(true, false, kAddress);
  open();
  auto* copy = shown<QToolButton>("ppRemoteCopyAddress");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->toolTip(), QStringLiteral("复制 IP"));
  ptClickOn(copy);
  EXPECT_EQ(copied, kAddress);
  EXPECT_EQ(bars->texts(), QStringList{QStringLiteral("已复制")});
  // Sent to the native window at its top left corner, away from the dialog, so Qt itself decides
  // which widget receives the click.
  QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(pumpUntil([&] { return closed; }));
}

}  // namespace
