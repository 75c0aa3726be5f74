// The two link dialogs over the real database and tokens on the manual clock, driven through the window:
// nothing reacts before the load, the stored limit and validity shown, validity choices stored with their
// expiry, "失效链接" revoking the token, the long-edge limit typed and dragged, the copies and their info
// bars, the delivery folder, and the warnings when no dialog can open.
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <qcoro/qcorosignal.h>

#include <memory>
#include <set>

#include "page/component/common/custom_slider.h"
#include "page/component/common/custom_slider_track_area.h"
#include "page/component/common/dialog_route.h"
#include "photo_tools/pt_dialog_input.h"
#include "pick_photo/page/share/pp_share_link_dialog.h"
#include "pick_photo/service/pick_server_service.h"
#include "pick_photo/service/pp_guest_links.h"
#include "pick_photo_controller/pp_pick_doubles.h"
#include "pick_photo_data/pp_data_fixture.h"
#include "support/pump_until.h"
#include "utils/app_key_value_store.h"

namespace {

using test_support::ptClickOn;
using test_support::pumpUntil;

// 24 × 60 × 60 × 1000 milliseconds.
constexpr std::int64_t kDayMs = 86'400'000;

class PpShareLinkDialogTest : public pp_test::PpDataFixture {
 protected:
  void SetUp() override {
    PpDataFixture::SetUp();
    store = await(AppKeyValueStore::open(appDataDir(), QStringLiteral("kv")));
    // The service gets the store through a callback, so the store has to live for as long as the
    // service may call it.
    service = std::make_unique<PickServerService>(database(), [this]() -> AppKeyValueStore& { return *store; }, clock());
    projectId = addProject(QStringLiteral("客片"));
    host.resize(900, 700);
    // The clicks and drags are sent to the host's window, so it has to be on screen before a test
    // begins.
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    // A known text, so that a test can tell an untouched clipboard from one that was written.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  }
  void TearDown() override {
    if (DialogRoute* route = openDialog()) route->finish();
    // A build of a link goes on after its dialog has closed, as the app's services outlive the dialog.
    release.start(0);
    // The builds are coroutines that use this fixture and its service, so teardown waits until as
    // many have finished as were begun. The release timer started above lets the held ones go on.
    EXPECT_TRUE(pumpUntil([&] { return linksFinished == linkCalls; }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The service goes before the store it reaches through its callback.
    service.reset();
    store.reset();
    PpDataFixture::TearDown();
  }

  // Builds a guest link as the dialog asks for it. The call number is taken before any waiting, so
  // heldCalls = {2} stops the second build and lets the first one through.
  QCoro::Task<QString> link(std::int64_t id, PpLinkKind kind) {
    if (heldCalls.contains(++linkCalls)) co_await qCoro(&release, &QTimer::timeout);
    // The destructor counts the build as finished on each way out, the early return without an
    // address included. Teardown compares this count with linkCalls.
    struct Finished {
      int& count;
      ~Finished() { ++count; }
    } finished{linksFinished};
    if (!address) co_return QString();
    auto ensuring = service->tokens().ensureToken(id, kind);
    const QString token = co_await ensuring;
    co_return ppGuestUrl(*address, kind, id, token);
  }
  // Both link kinds go through link(), so their builds share one numbering for heldCalls.
  PpShareDialogDeps deps() {
    PpShareDialogDeps made;
    made.database = &database();
    made.view = &bars;
    made.clock = clock();
    made.serverRunning = [this] { return running; };
    made.pickLink = [this](std::int64_t id) { return link(id, PpLinkKind::Pick); };
    made.deliveryLink = [this](std::int64_t id) { return link(id, PpLinkKind::Delivery); };
    // Short links are numbered by how many were made, so a link that was shortened again shows a
    // different number. With shortLinks off the long link comes back unchanged.
    made.shortLink = [this](QString longUrl) -> QCoro::Task<QString> {
      ++shortened;
      co_return shortLinks ? QStringLiteral("https://s.test/") + QString::number(shortened) : longUrl;
    };
    made.shortLinkIfChanged = [this](QString longUrl, QString previousLong,
                                     std::optional<QString> previousShort) -> QCoro::Task<QString> {
      // An unchanged long link keeps its earlier short one and the counter does not move.
      if (longUrl == previousLong && previousShort) co_return *previousShort;
      ++shortened;
      co_return shortLinks ? QStringLiteral("https://s.test/") + QString::number(shortened) : longUrl;
    };
    made.afterTokenChange = [this](std::int64_t id) { tokenChanges << id; };
    made.chooseFolder = [this]() -> QCoro::Task<std::optional<QString>> { co_return chosenFolder; };
    return made;
  }

  // Without a server or an address no dialog comes, so there is nothing to wait for. Otherwise it
  // returns only when the stored values are loaded. A test that needs the state before the load
  // has to call the show function itself.
  void open(PpShareLinkKind kind) {
    if (kind == PpShareLinkKind::Pick)
      showPickRemoteQrDialog(&host, projectId, deps());
    else
      showPickDeliveryDialog(&host, projectId, deps());
    if (!running || !address) return;
    ASSERT_TRUE(pumpUntil([&] { return body() != nullptr; }));
    ASSERT_TRUE(pumpUntil([&] { return body()->loaded(); }));
  }
  // Skips finished routes, which can remain children of the host for a while after closing.
  // nullptr therefore means that no dialog is open for the user.
  DialogRoute* openDialog() const {
    for (auto* route : host.findChildren<DialogRoute*>())
      if (!route->isFinished()) return route;
    return nullptr;
  }
  PpShareLinkDialogBody* body() const {
    DialogRoute* route = openDialog();
    return route ? route->findChild<PpShareLinkDialogBody*>() : nullptr;
  }
  // Finds a control of the open dialog by object name; nullptr if no dialog is open or nothing has
  // that name and type.
  template <class T>
  T* part(const QString& name) const {
    return body() ? body()->findChild<T*>(name) : nullptr;
  }
  // Finds a validity choice by its label. Needs an open dialog.
  QRadioButton* radio(const QString& label) const {
    for (auto* button : body()->findChildren<QRadioButton*>())
      if (button->text() == label) return button;
    return nullptr;
  }
  QString checkedValidity() const {
    for (auto* button : body()->findChildren<QRadioButton*>())
      if (button->isChecked()) return button->text();
    return {};
  }
  // For the cases where nothing is expected to happen and there is no condition to wait for.
  // Several rounds are run because handling one event can post the next.
  void settle() {
    for (int round = 0; round < 20; ++round) QCoreApplication::processEvents();
  }
  // Reads the project's row itself, so it shows what was stored and not what the dialog displays.
  // A NULL becomes "<null>", which keeps it apart from an empty text.
  QString column(const char* name) {
    return queryText(QStringLiteral("SELECT %1 FROM pp_projects WHERE id = %2").arg(QString::fromLatin1(name)).arg(projectId))
        .value_or(QStringLiteral("<null>"));
  }
  // clock() is not const in the base fixture, hence the cast.
  std::int64_t nowMs() const { return const_cast<PpShareLinkDialogTest*>(this)->clock()->now().toMSecsSinceEpoch(); }

  std::unique_ptr<AppKeyValueStore> store;
  std::unique_ptr<PickServerService> service;
  pp_test::RecordingInfoBars bars;
  QWidget host;
  std::int64_t projectId = 0;
  bool running = true;
  // std::nullopt stands for a machine without a global address.
  std::optional<QString> address = QStringLiteral("2001:db8::5");
  bool shortLinks = true;
  std::set<int> heldCalls;  // the link builds (counted from 1) that wait for `release`
  int linkCalls = 0;
  int linksFinished = 0;
  // Held builds wait for its timeout. It is not running until a test or the teardown starts it.
  QTimer release;
  int shortened = 0;
  // The project ids reported after a token change, in order.
  QList<std::int64_t> tokenChanges;
  // What the folder chooser answers; std::nullopt is a cancelled choice.
  std::optional<QString> chosenFolder;
};

TEST_F(PpShareLinkDialogTest, NoDialogOpensWithoutARunningServerOrAnAddress) {
  struct Case {
    const char* name;
    bool running;
    bool address;
    const char* warning;
  };
  for (const Case& c : {Case{"server off", false, true, "请先开启远程服务"},
                        Case{"no global address", true, false, "未检测到全局 IPv6，无法生成远程链接"}}) {
    for (PpShareLinkKind kind : {PpShareLinkKind::Pick, PpShareLinkKind::Delivery}) {
      SCOPED_TRACE(c.name);
      // The bars collect over the loops, and each round expects exactly its own warning.
      bars.bars.clear();
      running = c.running;
      address = c.address ? std::optional<QString>(QStringLiteral("2001:db8::5")) : std::nullopt;
      open(kind);
      // open() returns at once here, so this gives a dialog that should not come the time to
      // appear.
      settle();
      EXPECT_EQ(openDialog(), nullptr);
      EXPECT_EQ(bars.texts(), QStringList{QString::fromUtf8(c.warning)});
    }
  }
}

// The first build makes the link the dialog opens with and the second belongs to the load. Holding
// the second freezes the dialog in between, with a link to show but no stored values yet.
TEST_F(PpShareLinkDialogTest, BeforeTheLoadOnlyTheCopyOfThePickLinkReactsAndItCopiesTheLinkGivenAtOpening) {
  exec(QStringLiteral("UPDATE pp_projects SET remote_pick_thumb_max_edge = 2400, remote_pick_token_validity = 2 WHERE id = %1")
           .arg(projectId));
  heldCalls = {2};  // the load's build of the link
  // Not open(), which would wait for a load that is being held.
  showPickRemoteQrDialog(&host, projectId, deps());
  ASSERT_TRUE(pumpUntil([&] { return body() != nullptr; }));
  settle();
  const QString opened = body()->url();
  EXPECT_EQ(opened, QStringLiteral("https://s.test/1"));
  EXPECT_FALSE(body()->loaded());
  auto* slider = part<CustomSlider>(QStringLiteral("ppShareThumbMaxSlider"));
  ASSERT_NE(slider, nullptr);
  EXPECT_FALSE(slider->config().enabled());
  // The default is shown, not the 2400 in the row, because the row has not been loaded.
  EXPECT_EQ(slider->displayText(), QStringLiteral("1280"));
  EXPECT_FALSE(radio(QStringLiteral("7天"))->isEnabled());
  EXPECT_FALSE(part<QPushButton>(QStringLiteral("ppShareInvalidate"))->isEnabled());
  // The click lands on a disabled button, so the stored choice has to stay at 2.
  ptClickOn(radio(QStringLiteral("永久")));
  settle();
  EXPECT_EQ(column("remote_pick_token_validity"), QStringLiteral("2")) << "no choice before the load";

  // Copying needs only the link from the opening, so it works now and closes the dialog as usual.
  ptClickOn(part<QPushButton>(QStringLiteral("ppShareCopyLink")));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), opened);
  EXPECT_TRUE(pumpUntil([&] { return openDialog() == nullptr; }));
  EXPECT_EQ(bars.texts(), QStringList{"已复制链接"});
}

// A stored limit is brought into 500 to 4000: 300 shows as 500 and 5000 as 4000. A text that is no
// number shows the default 1280. Validity 0 is one day and 4 is permanent, while 5 and the unknown
// 9 are both shown as three days.
TEST_F(PpShareLinkDialogTest, TheStoredLimitIsShownWithinItsRangeWithTheStoredValidity) {
  struct Case {
    const char* stored;
    const char* shown;
    const char* validity;
    const char* checked;
  };
  // The quotes around wide make it a text value in the SQL, stored where a number is expected.
  for (const Case& c : {Case{"300", "500", "0", "1天"}, Case{"5000", "4000", "4", "永久"},
                        Case{"'wide'", "1280", "9", "3天"}, Case{"1920", "1920", "5", "3天"}}) {
    SCOPED_TRACE(c.stored);
    exec(QStringLiteral("UPDATE pp_projects SET remote_pick_thumb_max_edge = %1, remote_pick_token_validity = %2 WHERE id = %3")
             .arg(QString::fromLatin1(c.stored), QString::fromLatin1(c.validity))
             .arg(projectId));
    open(PpShareLinkKind::Pick);
    auto* slider = part<CustomSlider>(QStringLiteral("ppShareThumbMaxSlider"));
    EXPECT_TRUE(slider->config().enabled());
    EXPECT_EQ(slider->displayText(), QString::fromLatin1(c.shown));
    EXPECT_EQ(checkedValidity(), QString::fromUtf8(c.checked));
    // Each case needs a new dialog, since the row is read when a dialog loads.
    openDialog()->finish();
    settle();
  }
}

TEST_F(PpShareLinkDialogTest, AValidityChoiceStoresItsExpiryFromTheMomentOfChoosingAndKeepsTheLink) {
  open(PpShareLinkKind::Pick);
  const QString shown = body()->url();
  // Kept to show at the end that a choice for the pick link leaves the delivery link's expiry
  // alone.
  const QString deliveryExpiry = column("remote_delivery_token_expires_at");

  ptClickOn(radio(QStringLiteral("永久")));
  ASSERT_TRUE(pumpUntil([&] { return column("remote_pick_token_validity") == QStringLiteral("4"); }));
  settle();
  // A permanent link has no expiry: the column is NULL rather than a distant date.
  EXPECT_EQ(column("remote_pick_token_expires_at"), QStringLiteral("<null>"));
  EXPECT_EQ(checkedValidity(), QStringLiteral("永久"));

  // Moves the clock away from the moment of opening. The expiry has to be this later time plus a
  // day, so one counted from the opening would be an hour short.
  clock()->advanceBy(3'600'000);
  ptClickOn(radio(QStringLiteral("1天")));
  ASSERT_TRUE(pumpUntil([&] { return column("remote_pick_token_validity") == QStringLiteral("0"); }));
  settle();
  EXPECT_EQ(column("remote_pick_token_expires_at").toLongLong(), nowMs() + kDayMs);
  clock()->advanceBy(60'000);
  ptClickOn(radio(QStringLiteral("1天")));
  // The same choice is clicked again, so the validity column already holds 0 and cannot show that
  // the click was stored. The expiry, one minute later than before, can.
  ASSERT_TRUE(pumpUntil([&] { return column("remote_pick_token_expires_at").toLongLong() == nowMs() + kDayMs; }))
      << "renewed from the second choice";
  settle();
  EXPECT_EQ(body()->url(), shown) << "the same token, the same short link";
  EXPECT_EQ(column("remote_delivery_token_expires_at"), deliveryExpiry) << "the delivery token is not touched";
  // One report for each of the three choices at least.
  EXPECT_GE(tokenChanges.size(), 3);
}

TEST_F(PpShareLinkDialogTest, RevokingClosesTheDialogAndTheNextOpeningShowsANewLinkAtThreeDays) {
  // Starts from permanent, so that the three days shown after revoking are clearly a reset.
  exec(QStringLiteral("UPDATE pp_projects SET remote_pick_token_validity = 4 WHERE id = %1").arg(projectId));
  shortLinks = false;  // the long link shows the token
  open(PpShareLinkKind::Pick);
  const QString oldLink = body()->url();
  ASSERT_TRUE(oldLink.contains(QStringLiteral("?t=")));
  // Everything after the first "?t=" is the token.
  const QString oldToken = oldLink.section(QStringLiteral("?t="), 1);
  // The token is accepted first, so the refusal further down is the work of the revoking.
  EXPECT_TRUE(await(service->tokens().validate(projectId, PpLinkKind::Pick, oldToken)));

  ptClickOn(part<QPushButton>(QStringLiteral("ppShareInvalidate")));
  ASSERT_TRUE(pumpUntil([&] { return openDialog() == nullptr; }));
  EXPECT_EQ(bars.texts(), QStringList{"链接已失效"});
  // Revoking stores 5, which the dialog shows as three days.
  EXPECT_EQ(column("remote_pick_token_validity"), QStringLiteral("5"));
  EXPECT_FALSE(await(service->tokens().validate(projectId, PpLinkKind::Pick, oldToken)));
  EXPECT_TRUE(tokenChanges.contains(projectId));

  // The next opening builds a link again, and since the old token is no longer valid it gets a new
  // one.
  open(PpShareLinkKind::Pick);
  EXPECT_NE(body()->url(), oldLink);
  EXPECT_EQ(checkedValidity(), QStringLiteral("3天"));
}

TEST_F(PpShareLinkDialogTest, ATypedLimitIsClampedAndADragStoresOnlyOnRelease) {
  open(PpShareLinkKind::Pick);
  auto* slider = part<CustomSlider>(QStringLiteral("ppShareThumbMaxSlider"));
  // A click on the number turns it into an edit field.
  ptClickOn(slider->readout());
  ASSERT_TRUE(slider->isEditing());
  // The typed digits have to replace the old number, not join it. 123 lies under the lower bound
  // and is stored as 500.
  slider->valueField()->selectAll();
  QTest::keyClicks(slider->valueField(), QStringLiteral("123"));
  QTest::keyClick(slider->valueField(), Qt::Key_Return);
  ASSERT_TRUE(pumpUntil([&] { return column("remote_pick_thumb_max_edge") == QStringLiteral("500"); }));
  EXPECT_EQ(slider->displayText(), QStringLiteral("500"));

  // A drag changes the shown value only; the release stores the nearest whole number.
  CustomSliderTrackArea* track = slider->trackArea();
  QWindow* window = host.windowHandle();
  // A point on the track in the host's coordinates, because the mouse events go to the host's
  // window and not to the track.
  const auto at = [&](double fraction) {
    return track->mapTo(&host, QPoint(static_cast<int>(track->width() * fraction), track->height() / 2));
  };
  QTest::mouseMove(window, at(0.2));
  QTest::mousePress(window, Qt::LeftButton, {}, at(0.2));
  for (double fraction : {0.3, 0.4, 0.5}) QTest::mouseMove(window, at(fraction));
  settle();
  // The value in the dialog has moved although the row still holds 500, which shows that the drag
  // was really under way.
  EXPECT_NE(body()->thumbMax(), 500);
  EXPECT_EQ(column("remote_pick_thumb_max_edge"), QStringLiteral("500")) << "nothing stored while dragging";
  QTest::mouseRelease(window, Qt::LeftButton, {}, at(0.5));
  // Taken from the dialog, because the value reached at half the track depends on the track's
  // width in pixels.
  const auto expected = QString::number(std::lround(body()->thumbMax()));
  EXPECT_TRUE(pumpUntil([&] { return column("remote_pick_thumb_max_edge") == expected; })) << expected.toStdString();
}

TEST_F(PpShareLinkDialogTest, WithoutAShortLinkTheLongLinkIsShownAndCopied) {
  shortLinks = false;
  open(PpShareLinkKind::Pick);
  // An IPv6 host stands in brackets in a URL, since its own colons could not be told from the one
  // before the port.
  EXPECT_TRUE(body()->url().startsWith(QStringLiteral("http://[2001:db8::5]:9876/pick/")));
  ptClickOn(part<QToolButton>(QStringLiteral("ppShareCopyIcon")));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), body()->url());
  EXPECT_EQ(bars.texts(), QStringList{"已复制"});
  EXPECT_NE(openDialog(), nullptr) << "the copy icon keeps the dialog open";
}

TEST_F(PpShareLinkDialogTest, TheDeliveryLinkIsCopiedOnlyOnceAFolderIsChosen) {
  exec(QStringLiteral("UPDATE pp_projects SET remote_delivery_root_path = '   ' WHERE id = %1").arg(projectId));
  // Holds the load's build of the link, as in the pick dialog's test. Here the copy button is
  // disabled as well, because whether a folder is set is known only after the load.
  heldCalls = {2};
  showPickDeliveryDialog(&host, projectId, deps());
  ASSERT_TRUE(pumpUntil([&] { return body() != nullptr; }));
  settle();
  for (const char* name : {"ppShareCopyIcon", "ppShareCopyLink", "ppShareChooseFolder", "ppShareInvalidate"})
    EXPECT_FALSE(part<QWidget>(QString::fromLatin1(name))->isEnabled()) << name << " before the load";
  // Lets the held build go on, which completes the load.
  release.start(0);
  ASSERT_TRUE(pumpUntil([&] { return body()->loaded(); }));

  ptClickOn(part<QPushButton>(QStringLiteral("ppShareCopyLink")));
  EXPECT_EQ(bars.texts(), QStringList{"请先指定文件夹"}) << "spaces only count as none";
  // Still the text from SetUp, so the refused copy has not touched the clipboard.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
  EXPECT_EQ(part<QLabel>(QStringLiteral("ppShareFolder"))->text(), QStringLiteral("未选择"));

  chosenFolder = std::nullopt;  // cancelled: nothing changes
  ptClickOn(part<QPushButton>(QStringLiteral("ppShareChooseFolder")));
  // A cancelled choice has no result to wait for, so some rounds of events pass before the row is
  // checked.
  settle();
  EXPECT_EQ(column("remote_delivery_root_path"), QStringLiteral("   "));
  chosenFolder = QStringLiteral("/photos/交付");
  ptClickOn(part<QPushButton>(QStringLiteral("ppShareChooseFolder")));
  ASSERT_TRUE(pumpUntil([&] { return column("remote_delivery_root_path") == QStringLiteral("/photos/交付"); }));
  settle();
  EXPECT_EQ(part<QLabel>(QStringLiteral("ppShareFolder"))->text(), QStringLiteral("/photos/交付"));

  // Drops the earlier warning, so the final list holds just the two copies: the icon, which leaves
  // the dialog open, and then the button, which closes it.
  bars.bars.clear();
  ptClickOn(part<QToolButton>(QStringLiteral("ppShareCopyIcon")));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), body()->url());
  EXPECT_NE(openDialog(), nullptr);
  ptClickOn(part<QPushButton>(QStringLiteral("ppShareCopyLink")));
  EXPECT_TRUE(pumpUntil([&] { return openDialog() == nullptr; }));
  EXPECT_EQ(bars.texts(), (QStringList{"已复制", "已复制链接"}));
}

TEST_F(PpShareLinkDialogTest, AClickBesideTheDialogClosesIt) {
  open(PpShareLinkKind::Delivery);
  // A point near the host's top left corner, outside the dialog. It is sent to the window so that
  // Qt picks the widget under it, as for a real click.
  QTest::mouseClick(host.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(pumpUntil([&] { return openDialog() == nullptr; }));
}

}  // namespace
