// The detail page's dependencies as the running app builds them: the detail controller reads the AI image
// settings the process keeps (the settings store and the credential store), its providers run on the app's
// clock and a size failure opens its dialog, the repaint panel opens the settings dialog over the router's
// top page only when there is a storage, and the page keeps its switches in the app's store.
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

#include "account/fake_credential_store.h"
#include "bridge_client/engine_api_client.h"
#include "ogp_detail_controller_fixture.h"
#include "optimal_group_photo/page/detail/ogp_detail_ai_image_services.h"
#include "optimal_group_photo/page/detail/ogp_project_detail_route.h"
#include "optimal_group_photo_tools/ogp_dialog_test_window.h"
#include "page/component/common/ai_image_api_settings_dialog.h"
#include "page/component/common/content_dialog.h"
#include "page/component/common/decoded_image_cache.h"
#include "routes/app_router.h"
#include "routes/service_registry.h"
#include "service/ai_image/ai_image_api_settings_storage.h"
#include "service/ai_image/ai_image_provider.h"
#include "service/ai_image/ai_inpaint_remote_config.h"
#include "service/ai_model/qt_model_http_client.h"
#include "service/native/model_engine_client.h"
#include "service/native/model_init_manager.h"
#include "service/native/onnx_infer_telemetry.h"
#include "support/pump_until.h"
#include "support/recording_telemetry.h"
#include "utils/app_key_value_store.h"

namespace ogp_import_test {
namespace {

// Builds the detail page's dependencies from services the fixture owns and checks what reaches the
// controller, the repaint panel and the providers. The key-value store and the credential store
// are the shared state: one storage object saves into them and another reads back, as two runs of
// the app would. SetUp shows a root window and pushes a page through the router, so dialogs have
// something to open over. Tests that open a dialog pump the event loop until its route is up, and
// TearDown finishes leftover routes before the base fixture is taken down.
constexpr char kStoredKey[] = "sk-route";

// Only the image2 preset gets a connection, so the tests ask for that preset. Its key is
// kStoredKey, the value they later expect back.
AiImageApiSettings relaySettings() {
  AiImageApiSettings settings;
  settings.setConnection(AiImageModelPreset::image2, {QStringLiteral("https://relay.example/v1"), kStoredKey, {}});
  return settings;
}

// Matches a part of a label's text, at any depth below the dialog. Hidden labels count too,
// because findChildren does not look at visibility.
bool showsText(const QWidget& dialog, const QString& text) {
  for (const QLabel* label : dialog.findChildren<QLabel*>()) {
    if (label->text().contains(text)) return true;
  }
  return false;
}

class DetailRouteTest : public DetailControllerTest {
 protected:
  void SetUp() override {
    // The base goes first, so that what it prepares is there before this fixture adds to it.
    DetailControllerTest::SetUp();
    // A fatal failure here makes gtest skip the test body but still run TearDown, which therefore
    // touches only `root` and the base, not `store`.
    ASSERT_TRUE(settingsDir.isValid());
    store = await(AppKeyValueStore::open(settingsDir.path(), QStringLiteral("settings")));
    // Dereferences the store, so it has to follow the line that opens it.
    aiSettings = std::make_unique<AiImageApiSettingsStorage>(*store, credentials);
    root.resize(1200, 800);
    root.show();
    // The result is dropped on purpose: a platform that never reports the window as exposed does
    // not fail the test here.
    static_cast<void>(QTest::qWaitForWindowExposed(&root));
    // Gives router.currentPage() a widget; the size failure's dialog uses it as its context.
    router.pushPage(std::make_unique<QWidget>(), QStringLiteral("/under_test"));
    ogp_test::settle();
  }
  void TearDown() override {
    for (DialogRoute* route : root.findChildren<DialogRoute*>()) {
      // Finished routes stay in the tree until they are deleted, so they are skipped rather than
      // finished twice.
      if (!route->isFinished()) route->finish();
    }
    // Lets the closing dialogs do their posted work while the store, the credentials and the
    // base's objects still exist.
    ogp_test::settle();
    DetailControllerTest::TearDown();
  }

  // A run before this one saved the settings: the document in the settings store, the key as a credential.
  void storeSettingsOfAnEarlierRun() {
    // A second storage over the same two stores. `aiSettings` never sees the save itself, so it
    // can know these values only by reading them back.
    AiImageApiSettingsStorage earlierRun(*store, credentials);
    // ASSERT leaves only this helper; the calling test carries on after a failed save.
    ASSERT_TRUE(await(earlierRun.save(relaySettings())));
  }

  // A null `storage` is passed on as it is and stands for an app without AI image settings. The
  // lambdas spell out their reference return types because a lambda with a deduced type would
  // return a copy.
  OgpProjectDetailAppServices appServices(AiImageApiSettingsStorage* storage) {
    return OgpProjectDetailAppServices{
        .registry = [this]() -> ServiceRegistry& { return registry; },
        .router = [this]() -> AppRouter& { return router; },
        .chrome = {},
        .database = database(),
        .events = events,
        .engine = engineClient,
        .models = &models,
        .telemetry = &telemetry,
        .engineErrors = nullptr,
        .clock = clock(),
        .aiImageSettings = storage,
        .openHelpDocument = {},
        .settings = store.get(),
    };
  }

  // The detail controller the page would make, started as its registration starts it.
  void openThrough(const OgpProjectDetailPageDeps& deps) {
    // A short-lived repository over the fixture's own database, used just to fetch the project
    // that the factory wants by value or reference before the controller exists.
    OgpProjectRepository projects(database(), clock());
    const std::optional<OgpProject> project = await(projects.getProject(projectId));
    ASSERT_TRUE(project.has_value());
    // Stored in the inherited `controller`, which the tests read afterwards.
    controller = deps.makeDetailController(*project, OgpDetailControllerServices{view, images});
    ASSERT_TRUE(controller);
    controller->onInit();
    // Work begun by onInit may still be running when it returns. Waiting for idle makes the
    // settings readable as soon as this helper is done.
    await(controller->idle());
  }

  // Plain controller dependencies without the page route, for the test that applies the AI image
  // services to them by itself.
  OgpProjectDetailControllerDeps controllerDeps() {
    return OgpProjectDetailControllerDeps{database(), events, view, detailEngine, engine, packs,
                                          [] { return true; }, clock()};
  }

  // Members are destroyed in reverse order, so the directory, declared first, is removed only
  // after the store that lives in it is gone.
  QTemporaryDir settingsDir;
  std::unique_ptr<AppKeyValueStore> store;
  // Shared, so that the storages of the "earlier run" and of this run use the same credentials.
  std::shared_ptr<FakeCredentialStore> credentials = std::make_shared<FakeCredentialStore>();
  std::unique_ptr<AiImageApiSettingsStorage> aiSettings;
  ServiceRegistry registry;
  QStackedWidget root;
  // Initialized with `root`, which must stay declared above it.
  AppRouter router{root};
  EngineApiClient engineClient{std::make_shared<EngineWire>(EngineWireEntries{}, QStringLiteral("no engine"))};
  BridgeModelEngineClient modelEngine;
  QtModelHttpClient http;
  RecordingTelemetry telemetry;
  // The order of these members matters: this one takes modelEngine and telemetry, and `models`
  // below takes this one. The clock() call runs during construction, before SetUp.
  OnnxInferTelemetry inferTelemetry{modelEngine, telemetry, clock()};
  ModelInitManager models{modelEngine, http, telemetry, inferTelemetry, clock()};
  DecodedImageCache images;
};

TEST_F(DetailRouteTest, TheControllerSeesTheStoredSettingsOnlyThroughTheProcessStorage) {
  struct Case {
    const char* name;
    bool stored;
    bool withStorage;
    bool configured;
  };
  // The third row is the telling one: the data is in both stores, yet without a storage the
  // controller must come up unconfigured, so it has no other way to the settings.
  const Case cases[] = {
      {"settings and key stored", true, true, true},
      {"nothing stored", false, true, false},
      {"stored, but no storage handed in", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows share one key-value store, so each starts by emptying both places. Without this the
    // document and key of the first row would still be there for "nothing stored".
    credentials = std::make_shared<FakeCredentialStore>();
    store->remove(QString::fromLatin1(kAiImageApiSettingsKey));
    // Rebuilt because the previous storage was made with the previous row's credential store.
    aiSettings = std::make_unique<AiImageApiSettingsStorage>(*store, credentials);
    if (c.stored) storeSettingsOfAnEarlierRun();
    const OgpProjectDetailPageDeps deps = ogpProjectDetailPageDeps(appServices(c.withStorage ? aiSettings.get() : nullptr));
    openThrough(deps);
    EXPECT_EQ(controller->aiImageApiSettings().isConfiguredFor(AiImageModelPreset::image2), c.configured);
    // Checks the key itself as well as the configured flag, since the key comes from the
    // credential store and the rest from the document.
    EXPECT_EQ(controller->aiImageApiSettings().connectionFor(AiImageModelPreset::image2).apiKey,
              c.configured ? QString::fromLatin1(kStoredKey) : QString());
    // An empty function is how the panel learns that there is no settings dialog to offer. Picking
    // files does not depend on the storage, so that function is expected in each row.
    EXPECT_EQ(static_cast<bool>(deps.aiInpaint.showApiSettings), c.withStorage);
    EXPECT_TRUE(deps.aiInpaint.pickFiles);
    EXPECT_EQ(deps.settings, store.get());
    // Pending work ends and the controller goes before the next row replaces the storage it was
    // built with.
    await(controller->idle());
    controller.reset();
  }
}

TEST_F(DetailRouteTest, ThePanelsSettingsDialogOpensOverTheTopPageWithTheStoredKey) {
  storeSettingsOfAnEarlierRun();
  const OgpProjectDetailPageDeps deps = ogpProjectDetailPageDeps(appServices(aiSettings.get()));
  ASSERT_TRUE(deps.aiInpaint.showApiSettings);
  // Stays empty while the dialog is open, so "not answered yet" can be told from the answer false.
  std::optional<bool> saved;
  // The closure needs a name that lives as long as the coroutine: a coroutine lambda's captures
  // sit in the closure object, not in the coroutine frame, so a temporary closure would leave
  // `saved` dangling after the first suspension.
  auto watch = [&saved](QCoro::Task<bool> showing) -> QCoro::Task<> { saved = co_await showing; };
  QCoro::Task<> watching = watch(deps.aiInpaint.showApiSettings(AiImageModelPreset::image2));
  AiImageApiSettingsDialog* dialog = nullptr;
  // The inner assignment is intended: the loop is pumped until openDialog returns a dialog, which
  // is then kept for the checks below.
  ASSERT_TRUE(test_support::pumpUntil([&] { return (dialog = ogp_test::openDialog<AiImageApiSettingsDialog>(root)); }));
  EXPECT_EQ(dialog->activePreset(), AiImageModelPreset::image2);
  EXPECT_EQ(dialog->keyBox(AiImageModelPreset::image2)->text(), kStoredKey);
  QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
  // Cancelling has to complete the awaited task, with false because nothing was saved.
  ASSERT_TRUE(test_support::pumpUntil([&] { return saved.has_value(); }));
  EXPECT_FALSE(*saved);
}

TEST_F(DetailRouteTest, ProvidersRunOnTheAppsClockAndASizeFailureOpensItsDialogOverTheContext) {
  OgpProjectDetailControllerDeps deps = controllerDeps();
  applyOgpDetailAiImageServices(deps, OgpDetailAiImageServices{
                                          .storage = nullptr,
                                          .clock = clock(),
                                          .dialogContext = [this]() -> QWidget* { return router.currentPage(); },
                                          .openHelpDocument = {},
                                      });
  // With a null storage no loader is installed, so the controller has nothing to call.
  EXPECT_FALSE(deps.loadAiImageApiSettings);
  ASSERT_TRUE(deps.aiImageProviderContext);
  const AiImageProviderContext context = deps.aiImageProviderContext();
  // Compares addresses: an equal but separate clock would not do, because the providers must run
  // on the very clock the app was given.
  EXPECT_EQ(context.clock.get(), clock().get());
  EXPECT_EQ(context.remoteConfig, &AiInpaintRemoteConfig::instance());
  EXPECT_TRUE(context.createHttpClient);

  ASSERT_TRUE(deps.showAiImageSizeConstraint);
  const QString text = QStringLiteral("选区过小，请重新框选");
  deps.showAiImageSizeConstraint(text);
  ContentDialog* dialog = nullptr;
  // The call above may return before the dialog is up, so the loop is pumped until its route is
  // found.
  ASSERT_TRUE(test_support::pumpUntil([&] { return (dialog = ogp_test::openDialog<ContentDialog>(root)); }));
  EXPECT_TRUE(showsText(*dialog, text));
  EXPECT_TRUE(ogp_test::clickButton(*dialog, QStringLiteral("知道了")));
  // clickButton has already settled, and openDialog ignores finished routes, so null means closed
  // even if the widget is not yet deleted.
  EXPECT_EQ(ogp_test::openDialog<ContentDialog>(root), nullptr);
}

}  // namespace
}  // namespace ogp_import_test
