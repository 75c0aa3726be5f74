// A best-group project's detail page in a shown window, over the detail controller fixture's database and
// engine double: the registry, the import runner and the engine hold record what the page asks of them.
#pragma once

#include <QPushButton>
#include <QTest>

#include <memory>
#include <optional>
#include <stdexcept>

#include "ogp_detail_controller_fixture.h"
#include "optimal_group_photo/controller/ogp_uncluster_controller.h"
#include "optimal_group_photo/page/detail/ogp_issue_mark_flow.h"
#include "optimal_group_photo/page/detail/ogp_project_detail_page.h"
#include "optimal_group_photo_tools/ogp_dialog_test_window.h"
#include "page/component/common/dialog_route.h"
#include "page/component/common/view_util_loading.h"
#include "routes/service_registry.h"
#include "support/pump_until.h"

namespace ogp_import_test {

class DetailPageTest : public DetailFaceEditTest {
 protected:
  void SetUp() override {
    DetailFaceEditTest::SetUp();
    pageWindow = ogp_test::shownWindow({1400, 900});
    pageWindow->activateWindow();
    static_cast<void>(QTest::qWaitForWindowActive(pageWindow.get()));
  }
  void TearDown() override {
    closePage();
    for (DialogRoute* route : pageWindow->findChildren<DialogRoute*>()) {
      if (!route->isFinished()) route->finish();
    }
    ogp_test::settle();
    // The test runs no outer event loop, so the deletion a controller asks for when its last run ends is
    // carried out here.
    EXPECT_TRUE(test_support::pumpUntil([this] {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return closedDetail.isNull() && closedUncluster.isNull();
    })) << "a closed page's controllers still run";
    ViewUtilLoading::releaseAll();
    pageWindow.reset();
    DetailFaceEditTest::TearDown();
  }

  OgpProject storedProject() {
    OgpProjectRepository projects(database(), clock());
    const std::optional<OgpProject> project = await(projects.getProject(projectId));
    EXPECT_TRUE(project.has_value());
    return project.value_or(OgpProject{});
  }

  std::unique_ptr<OgpProjectDetailController> makeDetail(const OgpProject& project, ViewUtil& shown) {
    OgpProjectDetailControllerDeps deps{database(), events, shown, detailEngine, engine, packs,
                                        [this] { return modelsReady; }, clock(), &aiConfig};
    return std::make_unique<OgpProjectDetailController>(project, std::move(deps));
  }
  std::unique_ptr<OgpUnclusterController> makeUncluster(const OgpProject& project) {
    OgpUnclusterControllerDeps deps{database(), events, engine, clock(),
                                    [this](QWidget*, QStringList paths, std::function<void()>,
                                           OgpImageImportService&) -> QCoro::Task<OgpImageImportOutcome> {
                                      importRuns.push_back(paths);
                                      co_return OgpImageImportOutcome{};
                                    },
                                    [this] { return pageWindow.get(); }};
    return std::make_unique<OgpUnclusterController>(project, std::move(deps));
  }

  OgpProjectDetailPageDeps pageDeps() {
    OgpProjectDetailPageDeps deps;
    deps.registry = &registry;
    deps.events = &events;
    deps.clock = clock();
    deps.makeDetailController = [this](const OgpProject& project, OgpDetailControllerServices) {
      return makeDetail(project, view);
    };
    deps.makeUnclusterController = [this](const OgpProject& project, QWidget*) { return makeUncluster(project); };
    deps.engineHold.clearLayerCache = [this]() -> QCoro::Task<> {
      ++layerCacheClears;
      co_return;
    };
    deps.engineHold.releasePack = [this](QString pack) -> QCoro::Task<> {
      released << pack;
      co_return;
    };
    deps.ensurePack = [this](QString pack) -> QCoro::Task<> {
      ensured << pack;
      if (packLoadFailure) throw std::runtime_error(packLoadFailure->toStdString());
      co_return;
    };
    if (packOnStandIns) {
      deps.packRunsOnStandIns = [this](QString pack) -> QCoro::Task<bool> {
        standInChecks << pack;
        co_return *packOnStandIns;
      };
    }
    if (!barsOnThePage) deps.view = std::shared_ptr<ViewUtil>(&view, [](ViewUtil*) {});
    deps.previewLoader = loader;
    deps.aiInpaintOffered = [] { return false; };
    deps.revealFile = [this](const QString& path) { revealed << path; };
    deps.settings = settings;
    return deps;
  }

  // Opens the page over the window and waits until its controller has loaded.
  void openPage(std::optional<QStringList> initialImportPaths = std::nullopt, QSize size = {1200, 800}) {
    page = new OgpProjectDetailPage(pageDeps(), storedProject(), std::move(initialImportPaths), pageWindow.get());
    page->setGeometry(QRect(QPoint(0, 0), size));
    page->show();
    ASSERT_TRUE(test_support::pumpUntil([this] { return page->controller() && !page->controller()->isLoading(); }));
    ogp_test::settle();
  }
  // Closes the page. A controller whose work still runs at the close outlives the page until that work
  // ends; the test's tear-down waits for it, so that it never outlives the test's database.
  void closePage() {
    if (page) {
      closedDetail = page->controller();
      closedUncluster = page->unclusterController();
    }
    delete page.data();
    ogp_test::settle();
  }
  OgpProjectDetailController& shown() { return *page->controller(); }
  // Runs the event loop until the page's faces are on the preview (or the preview has settled otherwise).
  void waitForPreview(OgpProjectDetailPage::PreviewState state = OgpProjectDetailPage::PreviewState::pane) {
    ASSERT_TRUE(test_support::pumpUntil([this, state] { return page && page->previewState() == state; }))
        << "the preview never showed the state";
  }

  DialogRoute* question() const {
    for (DialogRoute* route : pageWindow->findChildren<DialogRoute*>()) {
      if (!route->isFinished()) return route;
    }
    return nullptr;
  }
  bool questionShows(const QString& text) const {
    DialogRoute* open = question();
    if (open == nullptr) return false;
    for (QLabel* label : open->findChildren<QLabel*>()) {
      if (label->text() == text || label->accessibleName() == text) return true;
    }
    return false;
  }
  // Waits for the question with the text and presses its button.
  void answer(const QString& text, const QString& button) {
    ASSERT_TRUE(test_support::pumpUntil([this, &text] { return questionShows(text); })) << text.toStdString();
    if (!ogp_test::clickButton(*question(), button)) ADD_FAILURE() << "no button " << button.toStdString();
  }
  // Lets the readiness polls of the page run their course on the manual clock.
  void advancePolls(int polls) {
    for (int i = 0; i < polls; ++i) {
      clock()->advanceBy(OgpIssueMarkFlow::kReadyPollMs);
      ogp_test::settle();
    }
  }

  ServiceRegistry registry;
  std::unique_ptr<QWidget> pageWindow;
  QPointer<OgpProjectDetailPage> page;
  QPointer<OgpProjectDetailController> closedDetail;
  QPointer<OgpUnclusterController> closedUncluster;
  std::vector<QStringList> importRuns;
  int layerCacheClears = 0;
  // What the preview reads its files with; by default no file can be read.
  OgpPackedFileLoader loader = [](QString, int, int) -> QCoro::Task<std::optional<QByteArray>> { co_return std::nullopt; };
  QStringList released;
  QStringList ensured;
  std::optional<QString> packLoadFailure;  // the pack's load fails with this text
  std::optional<bool> packOnStandIns;      // what the page learns of the pack's models; none: it cannot ask
  QStringList standInChecks;
  bool barsOnThePage = false;  // the page shows its own bars on screen, not through the recording view
  QStringList revealed;
  AppKeyValueStore* settings = nullptr;
};

}  // namespace ogp_import_test
