// The route the running app opens a project's page through, over an engine client without an engine: it is
// pushed on the router at its location, imports the photos the project was created with once its first
// load has ended, and closing it pops back.
#include <QDir>
#include <QImage>
#include <QPointer>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "bridge_client/engine_api_client.h"
#include "portrait_retouch/page/list/pr_photo_list_view.h"
#include "portrait_retouch/page/pr_project_detail_page.h"
#include "portrait_retouch/page/pr_project_detail_route.h"
#include "portrait_retouch/page/state/pr_page_state.h"
#include "pr_page_fixture.h"
#include "routes/app_router.h"
#include "service/ai_model/qt_model_http_client.h"
#include "service/native/model_engine_client.h"
#include "service/native/model_init_manager.h"
#include "service/native/onnx_infer_telemetry.h"
#include "support/pump_until.h"
#include "support/recording_telemetry.h"
#include "utils/detached_tasks.h"

namespace {

// Opens a project page through the same function the app uses, with a real router, a real database
// and an engine client that has no entries to call. services() bundles the fixture's members into
// the app services, so those members have to outlive the page and the tasks it leaves behind. The
// test pushes a home page, opens the project with two photos, waits for the import to reach the
// state and then the strip, and pops back. It ends by draining the detached tasks while the
// members they may use still exist.
class PrProjectDetailRouteTest : public pr_test::PrPageFixture {
 protected:
  PrProjectDetailAppServices services() {
    return PrProjectDetailAppServices{
        .router = [this]() -> AppRouter& { return router; },
        .chrome = {},
        .database = database(),
        .events = events,
        .engine = engineClient,
        .models = &models,
        .clock = clock(),
        .detachedTasks = &detached,
        .pickers = pickers,
    };
  }
  // Writes a real 30 by 20 JPEG into a folder beside the project's own. EXPECT is used for the
  // save because a fatal assertion cannot stand in a function that returns a value.
  QString photoFile(const QString& name) {
    const QString path = QDir(projectFolder).filePath(QStringLiteral("../shots/") + name);
    QDir().mkpath(QFileInfo(path).path());
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::gray);
    EXPECT_TRUE(image.save(path, "JPG"));
    return path;
  }

  QStackedWidget root;
  AppRouter router{root};
  EngineApiClient engineClient{std::make_shared<EngineWire>(EngineWireEntries{}, QStringLiteral("no engine"))};
  BridgeModelEngineClient modelEngine;
  QtModelHttpClient http;
  RecordingTelemetry telemetry;
  OnnxInferTelemetry inferTelemetry{modelEngine, telemetry, clock()};
  // Holds references to the four members above it, so the declaration order matters: they are
  // built before it and destroyed after it.
  ModelInitManager models{modelEngine, http, telemetry, inferTelemetry, clock()};
  DetachedTasks detached;
  FilePickers pickers;
};

TEST_F(PrProjectDetailRouteTest, TheOpenedPageImportsTheCreationsPhotosAndClosingPopsBack) {
  root.resize(1280, 760);
  // Something has to lie beneath the project page, or the later pop would have no page to return
  // to.
  router.pushPage(std::make_unique<QWidget>(), QStringLiteral("/home"));
  const QStringList shots{photoFile(QStringLiteral("a.jpg")), photoFile(QStringLiteral("b.jpg"))};
  openPrProjectDetailPage(services(), projectRecord(), shots);
  EXPECT_EQ(router.location(), QString::fromLatin1(kPrProjectDetailLocation));
  auto* route = qobject_cast<PrProjectDetailRoute*>(router.currentPage());
  ASSERT_NE(route, nullptr);
  ASSERT_TRUE(test_support::pumpUntil([&] {
    clock()->advanceBy(0);
    return route->state().photos().size() == 2;
  }));
  // The stored path equals the string that was passed in, with its ".." part still in it.
  EXPECT_EQ(route->state().photos()[0].path, shots[0]);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM pr_images")), 2);
  // The strip is filled separately from the state, so it gets its own wait.
  ASSERT_TRUE(test_support::pumpUntil([&] {
    clock()->advanceBy(0);
    return route->page()->photoList()->strip()->content().photos.size() == 2;
  }));
  EXPECT_TRUE(router.pop());
  EXPECT_EQ(router.location(), QStringLiteral("/home"));
  // The pointer is taken after the pop, as the page is to live on until the deferred delete on the
  // next line.
  const QPointer<PrProjectDetailRoute> closed(route);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(closed.isNull()) << "the popped page is gone";
  EXPECT_TRUE(detached.drain(std::chrono::milliseconds(5000))) << "the closed page's last work ends";
}

}  // namespace
