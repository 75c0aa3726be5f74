// The project settings dialog while the project's pick page is open: its changes reach the page's
// controller (pick mode, order, elimination mode and the statuses it resets, the watermark image, the
// packages), a page of another project is left alone, and the registry finds only the open page of the
// asked project. And the browser side: a watermark switched on in the dialog reaches a browser that has
// picked and confirmed over the pick service (Debian's python3-websockets as the browser), and the
// thumbnails it then asks for carry the watermark.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <memory>

#include <nlohmann/json.hpp>

#include "page/component/common/dialog_route.h"
#include "page/component/common/toggle_switch.h"
#include "pick_photo/controller/pick_photo_controller.h"
#include "pick_photo/data/pp_project_upsell_package_repository.h"
#include "pick_photo/page/package/pp_package_settings_section.h"
#include "pick_photo/page/settings/pp_pick_options_column.h"
#include "pick_photo/page/settings/pp_setting_dialog.h"
#include "pick_photo/page/settings/pp_settings_tab_bar.h"
#include "page/component/common/settings_text_box.h"
#include "pick_photo/data/pp_settings_repository.h"
#include "pick_photo/page/watermark/pp_watermark_settings_section.h"
#include "pick_photo/service/pick_server_bridge.h"
#include "pick_photo/service/pick_server_service.h"
#include "pick_photo/service/pp_pick_thumb_route.h"
#include "pick_photo/service/pp_wm_revision.h"
#include "pick_photo/service/pp_work_gate.h"
#include "pick_photo_controller/pp_pick_fixture.h"
#include "routes/service_registry.h"
#include "server/manual_server_clock.h"
#include "server/server.h"
#include "server/ws/ws_listener.h"
#include "server/ws_session_client.h"
#include "utils/app_key_value_store.h"
#include "support/active_test_window.h"
#include "support/project_pane_probe.h"
#include "widgets_shared/recording_view_util.h"

namespace pp_test {
namespace {

using test_support::clickThroughWindow;
using test_support::settleUntil;
using test_support::typeThroughWindow;

// Puts the settings dialog in a shown window beside a pick page's controller from the base
// fixture. They meet through the dialog's dependencies: both use the fixture's `events` or
// database, and a callback answers which page is open. Tests open the page first, then the dialog,
// act on the dialog and look at the controller.
class PpSettingDialogOpenPageTest : public PpPickFixture {
 protected:
  void SetUp() override {
    PpPickFixture::SetUp();
    window = test_support::showActiveTestWindow();
    // A fatal failure in SetUp keeps the test body from running, so the tests may use `window`
    // without a check.
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override {
    // The window goes first, along with a dialog still open in it, because that dialog works with
    // the database and events the base fixture takes down.
    test_support::closeTestWindow(window);
    PpPickFixture::TearDown();
  }

  // Opens the settings of `projectId` with `page` as the one open pick page, and waits until they load.
  void openSettings(std::int64_t projectId, std::function<void(std::int64_t)> afterStructureChange = {}) {
    PpSettingDialog::open(window.get(),
                          PpSettingDialogDeps{
                              .database = database(),
                              .events = &events,
                              .afterProjectStructureChange = std::move(afterStructureChange),
                              .view = shownBars,
                              .ask = {},
                              .pickPng = [this](FilePickerTypeGroup) -> QCoro::Task<std::optional<QString>> {
                                // Stands in for the file chooser: the dialog gets `chosenPng` at
                                // once, or nothing while a test has not set it. It is read when
                                // asked, so a test may set it before or after opening the dialog.
                                co_return chosenPng;
                              },
                              .openPickPage =
                                  [this](std::int64_t id) -> PickPhotoController* {
                                    // Hands out the page only for its own project; for another id
                                    // the dialog gets null, as it does when no page is open.
                                    return controller && controller->project().id == id ? controller.get() : nullptr;
                                  },
                          },
                          projectId, [] {});
    // The dialog reads its settings asynchronously, and its switches are usable for a test once it
    // reports them loaded.
    ASSERT_TRUE(settleUntil([this] { return dialog() && dialog()->isLoaded(); }));
  }
  PpSettingDialog* dialog() const {
    for (auto* found : window->findChildren<PpSettingDialog*>())
      if (found->isVisible()) return found;
    return nullptr;
  }
  PpPickOptionsColumn* column() const { return dialog()->basicColumn(); }
  // This is whatever dialog lies on top, which is the settings dialog itself as long as no
  // question has opened.
  DialogRoute* question() const { return test_support::topDialogOf(window.get()); }
  void answer(const QString& text) {
    // Clicks the first button with exactly this text and returns; without one the test fails with
    // the text it looked for.
    for (QAbstractButton* button : question()->findChildren<QAbstractButton*>())
      if (button->text() == text) return clickThroughWindow(button);
    FAIL() << "no button " << text.toStdString();
  }
  // Picks the drop-down entry as a user does: opens the list and clicks the row.
  void choosePickMode(int index) {
    QComboBox* box = column()->pickModeBox();
    clickThroughWindow(box);
    QAbstractItemView* list = box->view();
    ASSERT_TRUE(settleUntil([list] { return list->isVisible(); }));
    // The list ignores a release that comes as quickly as the second half of a double click.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    // visualRect is in the viewport's coordinates, so the click goes to the viewport and not to
    // the list around it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(index, 0)).center());
  }

  std::unique_ptr<QWidget> window;
  std::optional<QString> chosenPng;  // what the watermark image's chooser answers
  std::shared_ptr<RecordingViewUtil> shownBars = std::make_shared<RecordingViewUtil>();
};

TEST_F(PpSettingDialogOpenPageTest, PinFirstReordersTheOpenPageAtOnceAndSavedModesReachIt) {
  writePhoto(QStringLiteral("a.jpg"));
  writePhoto(QStringLiteral("b.jpg"));
  writePhoto(QStringLiteral("c.jpg"));
  const std::int64_t projectId = makeProject({.pickMode = 1, .passMode = 0, .pinFirst = 0, .randomOrder = 0});
  PickPhotoController& page = open(projectId);
  ASSERT_EQ(listedNames(), (QStringList{"a.jpg", "b.jpg", "c.jpg"}));
  // Recommending the last photo while pinning is off leaves the order as it was, so the change
  // below comes from the switch alone.
  await(page.toggleRecommended(photoNamed(QStringLiteral("c.jpg"))));
  openSettings(projectId);

  clickThroughWindow(column()->toggle(PpPickOptionField::PinFirst));
  // No wait stands between the click and this check: with one, a page that re-orders only after
  // the save would pass too.
  EXPECT_EQ(listedNames(), (QStringList{"c.jpg", "a.jpg", "b.jpg"})) << "the page re-orders before the save ends";

  choosePickMode(0);
  EXPECT_TRUE(settleUntil([&page] { return page.pickMode() == 0; })) << "a stored pick mode reaches the page";
  // Saving the pick mode must not undo the switch set just before.
  EXPECT_EQ(page.settings()->recommendPinFirst, 1);
}

TEST_F(PpSettingDialogOpenPageTest, EliminationModeOnTheOpenPageFiltersAndSetsEveryStatus) {
  struct Case {
    const char* name;
    std::int64_t passModeBefore;
    std::int64_t status;  // of every photo afterwards, and the page's list condition
  };
  // Switching on expects the mode on and status 1 throughout; switching off expects the mode off
  // and status 0. One number therefore serves as status, list condition and, compared with 1, as
  // the mode.
  const Case cases[] = {{"switched on", 0, 1}, {"switched off", 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writePhoto(QStringLiteral("a.jpg"));
    writePhoto(QStringLiteral("b.jpg"));
    // Both rounds use the same file names but a project of their own, so the count by project_id
    // below is 2 in the second round as well.
    const std::int64_t projectId = makeProject({.pickMode = 0, .passMode = c.passModeBefore, .pinFirst = 0, .randomOrder = 0});
    PickPhotoController& page = open(projectId);
    ASSERT_EQ(page.isPassMode(), c.passModeBefore == 1);
    openSettings(projectId);

    clickThroughWindow(column()->toggle(PpPickOptionField::PassMode));
    // The settings dialog can itself be the top one, so the question counts as open once the top
    // dialog does not contain a PpSettingDialog.
    ASSERT_TRUE(settleUntil([this] { return question() && question()->findChild<PpSettingDialog*>() == nullptr; }));
    answer(QStringLiteral("确定"));
    // Confirming also closes the settings dialog, after which the page may still be reading;
    // settle lets that end before its photos are checked.
    ASSERT_TRUE(settleUntil([this] { return dialog() == nullptr; }));
    settle();

    EXPECT_EQ(page.isPassMode(), c.status == 1);
    EXPECT_EQ(page.condition(), c.status);
    for (const auto& photo : page.photos()) EXPECT_EQ(photo->status, c.status) << photo->fileName.toStdString();
    // The page's photos live in memory, so the stored rows are counted too: both of the project's
    // photos must have the new status.
    EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM pp_images WHERE project_id = %1 AND status = %2")
                           .arg(projectId)
                           .arg(c.status)),
              2);
    // The next round opens another project, so this page is closed first.
    close();
  }
}

TEST_F(PpSettingDialogOpenPageTest, ANewWatermarkImageReloadsTheOpenPagesWatermark) {
  writePhoto(QStringLiteral("a.jpg"));
  const std::int64_t projectId = makeProject();
  // Written before the page and the dialog are opened, so that both read these values; the later
  // wait for the image button depends on them.
  exec(QStringLiteral("UPDATE pp_project_settings SET wm_enabled = 1, wm_type = 1 WHERE project_id = %1").arg(projectId));
  PickPhotoController& page = open(projectId);
  // Taken before the dialog opens, so the page's own first load is not mistaken for the reload:
  // from 3, say, the wait ends at 4.
  const std::uint64_t epoch = page.watermarkImageEpoch();
  QImage mark(32, 32, QImage::Format_ARGB32);
  mark.fill(Qt::red);
  // The parent of the photo folder is used, so the mark does not lie among the project's photos.
  chosenPng = QFileInfo(shots()).path() + QStringLiteral("/mark.png");
  ASSERT_TRUE(mark.save(*chosenPng));
  openSettings(projectId);

  clickThroughWindow(dialog()->tabBar()->tab(1));
  PpWatermarkSettingsSection* section = dialog()->watermarkSection();
  ASSERT_NE(section, nullptr);
  // The button becomes visible some time after the tab is chosen, and a click through the window
  // needs it on screen.
  ASSERT_TRUE(settleUntil([section] { return section->pickImageButton()->isVisible(); }));
  clickThroughWindow(section->pickImageButton());
  EXPECT_TRUE(settleUntil([&] { return page.watermarkImageEpoch() == epoch + 1; }));
}

TEST_F(PpSettingDialogOpenPageTest, APackageChangeMakesTheOpenPageReadItsPackagesAgain) {
  writePhoto(QStringLiteral("a.jpg"));
  const std::int64_t projectId = makeProject();
  exec(QStringLiteral("UPDATE pp_project_settings SET upsell_enabled = 1, upsell_packages_allow_multi = 0 WHERE project_id = %1")
           .arg(projectId));
  PickPhotoController& page = open(projectId);
  // The page has read its packages by now and found none.
  ASSERT_TRUE(page.packages().empty());
  PpProjectUpsellPackage added;
  added.projectId = projectId;
  added.name = QStringLiteral("加十张");
  added.photoCount = 10;
  // Inserted straight through the repository, behind the page's back. The page can learn of it
  // only by reading again, which the checkbox below has to bring about.
  await(PpProjectUpsellPackageRepository(database()).insert(added));
  openSettings(projectId);

  clickThroughWindow(dialog()->tabBar()->tab(2));
  PpPackageSettingsSection* section = dialog()->packageSection();
  // The section loads its packages after the tab opens, so the checkbox is clicked once loading
  // has ended and it is visible.
  ASSERT_TRUE(settleUntil([section] { return !section->isLoading() && section->multiChoiceBox()->isVisible(); }));
  clickThroughWindow(section->multiChoiceBox());
  ASSERT_TRUE(settleUntil([&page] { return page.packages().size() == 1; })) << "the page read its packages again";
  EXPECT_EQ(page.packages().front().name, QStringLiteral("加十张"));
  // The switched setting itself, 0 before, must have arrived along with the packages.
  EXPECT_EQ(page.settings()->upsellPackagesAllowMulti, 1);
}

TEST_F(PpSettingDialogOpenPageTest, APageOfAnotherProjectKeepsItsSettings) {
  writePhoto(QStringLiteral("a.jpg"));
  const std::int64_t shown = makeProject({.pickMode = 1, .passMode = 0, .pinFirst = 0, .randomOrder = 0});
  const std::int64_t other = makeProject({.pickMode = 1, .passMode = 0, .pinFirst = 0, .randomOrder = 0});
  PickPhotoController& page = open(shown);
  openSettings(other);
  choosePickMode(0);
  // Waits for the other project's new mode to be stored, then a little longer, so that a change
  // wrongly passed on would have reached the page. Checking at once would prove nothing.
  ASSERT_TRUE(settleUntil([&] { return queryInt(QStringLiteral("SELECT pick_mode FROM pp_project_settings WHERE project_id = %1").arg(other)) == 0; }));
  QTest::qWait(50);
  EXPECT_EQ(page.pickMode(), 1);
}

TEST_F(PpSettingDialogOpenPageTest, TheRegistryFindsOnlyTheOpenPageOfTheProject) {
  const std::int64_t shown = makeProject();
  const std::int64_t other = makeProject();
  ServiceRegistry registry;
  EXPECT_EQ(openPickPhotoControllerOf(registry, shown), nullptr);
  PickPhotoController* page = registry.put(newController(project(shown).value(), std::nullopt));
  // Lets the controller finish its start before it is looked up and removed.
  await(page->idle());
  EXPECT_EQ(openPickPhotoControllerOf(registry, shown), page);
  EXPECT_EQ(openPickPhotoControllerOf(registry, other), nullptr);
  registry.remove<PickPhotoController>();
  EXPECT_EQ(openPickPhotoControllerOf(registry, shown), nullptr) << "a closed page takes no settings";
  // Background tasks begun by the controller get up to 30 seconds to end before the test does.
  detachedTasks.drain(std::chrono::seconds(30));
}

// The pick service on [::1] beside the dialog, told of every stored change through the app's bridge.
class PpSettingsReachTheBrowserTest : public PpSettingDialogOpenPageTest {
 protected:
  void SetUp() override {
    PpSettingDialogOpenPageTest::SetUp();
    store = await(AppKeyValueStore::open(appDataDir(), QStringLiteral("kv")));
    // The service listens to the same `events` as the dialog and reaches the store through a
    // getter, so the store has to outlive it.
    service = std::make_unique<PickServerService>(database(), [this]() -> AppKeyValueStore& { return *store; }, clock(),
                                                  &events);
    auto bound = WsListener::bind(QHostAddress(QStringLiteral("::1")), 0, service->buildWsHandler(), serverClock);
    ASSERT_TRUE(bound) << "no IPv6 loopback to bind: " << bound.error().toStdString();
    listener = std::move(*bound);
  }
  void TearDown() override {
    // The browser and the listener go first, so that no new message arrives; then the service must
    // come to rest before it is destroyed. The store goes last of these because the getters of
    // both the service and the server dereference it.
    browser.reset();
    listener.reset();
    EXPECT_TRUE(settleUntil([this] { return !service->busy(); }));
    service.reset();
    server.reset();
    store.reset();
    PpSettingDialogOpenPageTest::TearDown();
  }
  // Through the bridge the app hands the dialog.
  std::function<void(std::int64_t)> spreadToBrowsers() {
    return [this](std::int64_t projectId) {
      // `service` is looked at when the callback runs, not when it is made: TearDown drops the
      // service before the base class closes the window, and a dialog still open then finds null.
      if (service) PickServerBridge(*service, server.get()).afterProjectStructureChange(projectId);
    };
  }
  void connect(std::int64_t projectId) {
    // The token is kept in the member because thumbnailWatermark sends the same one; connect must
    // come before it.
    token = await(service->ensureProjectToken(projectId));
    browser = std::make_unique<server_test::WsSessionClient>(
        listener->port(), QStringLiteral("/pick/ws?projectId=%1&t=%2").arg(projectId).arg(token));
    ASSERT_EQ(browser->greeting(), QStringLiteral("open"));
  }
  // The browser's next snapshot that `holds`, passing over patches and other snapshots; null when none came.
  nlohmann::json snapshotWhere(const std::function<bool(const nlohmann::json&)>& holds) {
    // Reads at most 20 messages and stops early when none arrives in time. Messages passed over
    // are gone, so a test has to ask for its snapshots in the order they are sent.
    for (int read = 0; read < 20; ++read) {
      const QByteArray text = browser->message(5);
      if (text.isEmpty()) break;
      nlohmann::json message = nlohmann::json::parse(text.toStdString(), nullptr, false);
      if (message.value("type", "") == "snapshot" && holds(message)) return message;
    }
    // This gives a JSON null, which is why callers check is_object before they read fields.
    return nullptr;
  }
  // What the thumbnail route hands the engine for the photo, as the browser asks for it.
  std::optional<QString> thumbnailWatermark(std::int64_t projectId, std::int64_t imageId, std::int64_t revision) {
    std::optional<QString> handed;
    // Tells two kinds of empty result apart: an engine called without a watermark and an engine
    // not called at all.
    bool asked = false;
    PpPickThumbSeams seams{
        .validateToken = [this](std::int64_t id, QString given) { return service->validateProjectToken(id, std::move(given)); },
        .makeThumbnail = [&](QString, std::uint32_t, std::optional<QString> record) -> QCoro::Task<QByteArray> {
          // Writes to locals of the enclosing function by reference, which holds because the
          // route's answer is awaited before that function returns.
          asked = true;
          handed = std::move(record);
          co_return QByteArray("jpeg");
        },
    };
    // Declared before the route, which takes it by reference and is destroyed first.
    PpWorkGate gate(1, 1);
    PpPickThumbRoute route(database(), std::move(seams), gate);
    HttpRequestView request;
    // The request goes straight to the route object, without a listener; the token check is still
    // the service's own.
    request.method = "GET";
    request.path = QStringLiteral("/pick/api/thumb");
    request.query = {{QStringLiteral("projectId"), QString::number(projectId)},
                     {QStringLiteral("id"), QString::number(imageId)},
                     {QStringLiteral("t"), token},
                     {QStringLiteral("wm"), QString::number(revision)}};
    const HttpAnswer answer = await(route.answer(std::move(request)));
    EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
    EXPECT_TRUE(asked) << "the engine was asked for the thumbnail";
    return handed;
  }

  std::shared_ptr<server_test::ManualServerClock> serverClock = std::make_shared<server_test::ManualServerClock>();
  std::unique_ptr<AppKeyValueStore> store;
  std::unique_ptr<PickServerService> service;
  // This initializer runs before SetUp has opened the store, so the getter must not be called
  // until then.
  std::unique_ptr<Server> server = std::make_unique<Server>([this]() -> AppKeyValueStore& { return *store; }, nullptr);
  std::unique_ptr<WsListener> listener;
  std::unique_ptr<server_test::WsSessionClient> browser;
  QString token;
};

TEST_F(PpSettingsReachTheBrowserTest, AWatermarkSwitchedOnAfterTheClientConfirmedReachesItsSnapshotAndThumbnails) {
  writePhoto(QStringLiteral("a.jpg"));
  writePhoto(QStringLiteral("b.jpg"));
  const std::int64_t projectId = makeProject({.pickMode = 0, .passMode = 0, .pinFirst = 0, .randomOrder = 0});
  const std::int64_t photoId = addImage(projectId, QStringLiteral("a.jpg"));
  addImage(projectId, QStringLiteral("b.jpg"));
  // Points the rows at the files on disk: the row named a.jpg gets the photo folder, a slash and
  // a.jpg as its path.
  exec(QStringLiteral("UPDATE pp_images SET path = '%1/' || name WHERE project_id = %2").arg(shots()).arg(projectId));
  connect(projectId);
  // Accepts the first snapshot whatever it holds, as the state before the dialog changes anything.
  const nlohmann::json first = snapshotWhere([](const nlohmann::json&) { return true; });
  ASSERT_TRUE(first.is_object()) << "no snapshot on connecting";
  ASSERT_EQ(first["settings"]["wmEnabled"], 0);
  const std::int64_t before = first["settings"]["wmRevision"];
  EXPECT_EQ(thumbnailWatermark(projectId, photoId, before), std::nullopt) << "no watermark while it is off";

  // The client ticks a photo and confirms its pick, as the journey's browser does.
  browser->send(R"({"type":"setStatus","imageId":)" + QByteArray::number(photoId) + R"(,"status":1})");
  browser->send(R"({"type":"confirmPick","selectedPackageIds":[]})");
  // Waiting here fixes the order: the pick is confirmed before the watermark changes, and the
  // snapshots up to the confirmation are used up.
  ASSERT_TRUE(snapshotWhere([](const nlohmann::json& s) { return s["pickPhase"] == pp_pick_phase::kPicked; }).is_object())
      << "the confirmation's snapshot";

  // The callback is what carries the dialog's change to the service; the tests with no browser
  // leave it empty.
  openSettings(projectId, spreadToBrowsers());
  clickThroughWindow(dialog()->tabBar()->tab(1));
  PpWatermarkSettingsSection* section = dialog()->watermarkSection();
  ASSERT_NE(section, nullptr);
  clickThroughWindow(section->enabledSwitch());
  // The text row shows up as a result of the switch, and typing needs its field on screen.
  ASSERT_TRUE(settleUntil([section] { return section->textRow()->isVisible(); }));
  clickThroughWindow(section->textBox()->field());
  typeThroughWindow(window.get(), QStringLiteral("样片"));

  // Every keystroke is stored: the snapshot that counts is the one with the whole text.
  const nlohmann::json marked = snapshotWhere([](const nlohmann::json& s) {
    const nlohmann::json& text = s["settings"]["wmText"];
    // The text can be something other than a string, and get would throw on that, so the type is
    // checked first. Comparing the end allows for text the field held before the typing.
    return s["settings"]["wmEnabled"] == 1 && text.is_string() && text.get<std::string>().ends_with("样片");
  });
  ASSERT_TRUE(marked.is_object()) << "no snapshot with the watermark reached the browser";
  const std::int64_t after = marked["settings"]["wmRevision"];
  EXPECT_NE(after, before);
  const std::optional<PpProjectSettings> stored = await(PpSettingsRepository(database()).getProjectSettings(projectId));
  ASSERT_TRUE(stored.has_value());
  // The revision sent to the browser has to match the one computed from the stored row; otherwise
  // the snapshot and the stored settings would disagree on which thumbnails are current.
  EXPECT_EQ(after, ppWmRevision(*stored));
  EXPECT_EQ(marked["pickPhase"], pp_pick_phase::kPicked) << "the confirmed pick stays confirmed";

  // Asks as the browser would after this snapshot, with the revision it was just given. The same
  // call before the switch returned no record.
  const std::optional<QString> record = thumbnailWatermark(projectId, photoId, after);
  ASSERT_TRUE(record.has_value()) << "the thumbnail asked with the new revision is made without the watermark";
  const nlohmann::json watermark = nlohmann::json::parse(record->toStdString(), nullptr, false);
  EXPECT_EQ(watermark["enabled"], true);
  // The record has to carry the full stored text, whatever stood in the field before the typed
  // part, and not one of the shorter texts saved between keystrokes.
  EXPECT_EQ(watermark["wmText"], stored->wmText.value_or(QString()).toStdString());

  // Closes the dialog while the service and store still exist, so its closing does not fall into
  // TearDown.
  QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
  EXPECT_TRUE(settleUntil([this] { return dialog() == nullptr; }));
}

}  // namespace
}  // namespace pp_test
