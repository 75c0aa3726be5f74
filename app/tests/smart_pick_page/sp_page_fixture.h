// An open smart pick project page for tests: the page over the detail fixture's database, scripted engine
// and manual clock, its controller made through a registry, its info bars recorded, and clicks and reads of
// what its title bar shows.
#pragma once

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>

#include <memory>

#include "page/component/common/decoded_image_cache.h"
#include "routes/service_registry.h"
#include "smart_pick/page/detail/sp_project_detail_page.h"
#include "smart_pick/page/detail/sp_project_detail_title_bar.h"
#include "smart_pick_controller/sp_detail_fixture.h"
#include "support/project_pane_probe.h"
#include "widgets_shared/recording_view_util.h"

namespace sp_test {

// A press and release through the window of `target` at `point` of it.
inline void clickAt(QWidget* target, QPoint point) {
  QWidget* top = target->window();
  QTest::mouseMove(top->windowHandle(), target->mapTo(top, point));
  QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, target->mapTo(top, point));
  test_support::settlePosted();
}

class SpPageFixture : public SpDetailFixture {
 protected:
  void TearDown() override {
    if (pageView && pageView->controller()) await(pageView->controller()->pickLoopEnded());
    pageView.reset();
    settle();
    SpDetailFixture::TearDown();
  }

  // Opens the page; the fixture's own controller steps aside first, as the page makes the project's.
  void openPage(bool load = true) {
    if (controller) {
      await(controller->dimensionsFilled());
      controller->onClose();
      controller.reset();
    }
    const std::optional<SpProject> project = await(projects->getProject(projectId));
    ASSERT_TRUE(project);
    pageView = std::make_unique<SpProjectDetailPage>(
        SpProjectDetailPageDeps{
            .registry = &registry,
            .makeController =
                [this](const SpProject& shown) {
                  return std::make_unique<SpProjectDetailController>(detailDeps(shown));
                },
            .images = &cache,
            .chrome = {.window = {}, .mainController = {}, .popRoute = [this] { ++pops; }},
            .clock = clock(),
            .isTopmost = [](const QWidget*) { return true; },
            .extractRawPreview = {},
            .view = bars,
            .chooseFolder = [this] { return pickedFolder; },
        },
        *project);
    pageView->resize(1400, 800);
    pageView->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pageView.get()));
    if (load) loadPage();
  }
  void loadPage() {
    ClockTicker ticker(clock(), 100);
    ASSERT_TRUE(turnUntil([&] { return !pageView->controller()->loading(); }));
    settle();
  }
  SpProjectDetailController& shown() { return *pageView->controller(); }
  SpProjectDetailTitleBar& bar() { return *pageView->titleBar(); }
  QString statusText() const {
    QLabel* status = pageView->titleBar()->statusLabel();
    if (!status) return {};
    QTextDocument document;
    document.setHtml(status->text());
    return document.toPlainText();
  }
  // Clicks the action's button through the window.
  void press(SpTitleAction action) {
    QPushButton* button = bar().actionButton(action);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible());
    test_support::clickThroughWindow(button);
  }
  bool offered(SpTitleAction action) {
    QPushButton* button = bar().actionButton(action);
    return button && button->isVisible();
  }
  // Runs a pick over the photos to its end with the engine answering at once.
  void pickToTheEnd() {
    press(SpTitleAction::startPick);
    ClockTicker ticker(clock(), 100);
    ASSERT_TRUE(turnUntil([&] { return shown().project().pickSessionState == SpPickSessionState::completed; }));
    await(shown().pickLoopEnded());
    settle();
  }
  std::int64_t firstPhotoId() { return shown().images().front().id; }

  ServiceRegistry registry;
  DecodedImageCache cache;
  std::shared_ptr<RecordingViewUtil> bars = std::make_shared<RecordingViewUtil>();
  std::unique_ptr<SpProjectDetailPage> pageView;
  int pops = 0;
};

}  // namespace sp_test
