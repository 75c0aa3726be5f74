// A project detail controller over a real database in a temporary folder and a bridge client on the fake
// engine, with a view that records info bars, its own event bus and a switch for model readiness. The
// harness reaches the flow state that the page's flows set, so the tests can put a flow under way.
#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <future>
#include <memory>
#include <set>
#include <vector>

#include "bridge_client/engine_lib.h"
#include "bridge_client/fake_engine.h"
#include "bridge_client/wire_bytes.h"
#include "face_cluster/flow/fc_progress_events.h"
#include "face_cluster/controller/fc_project_detail_controller.h"
#include "face_cluster/flow/fc_running_mark.h"
#include "face_cluster_data/fc_data_fixture.h"
#include "face_cluster/page/fc_detail_flow_page.h"
#include "support/held_basic_load.h"
#include "widgets_shared/recording_view_util.h"

namespace fc_detail_test {

using test_support::Bytes;
using test_support::WireBytes;

enum class Flow { Clustering, TargetPersonImport, Export, OcrAutoNaming };

// Reach the flows' running and cancel marks (through pointers to their members).
struct ClusteringFlowAccess : FcClusteringFlow {
  using FcClusteringFlow::_cancelled;
  using FcClusteringFlow::_isClustering;
};
struct ExportFlowAccess : FcExportFlow {
  using FcExportFlow::_cancelled;
  using FcExportFlow::_emitProgress;
  using FcExportFlow::_isExporting;
};
struct NamingFlowAccess : FcNamingFlow {
  using FcNamingFlow::_cancelled;
  using FcNamingFlow::_isRunning;
};
struct TargetImportFlowAccess : FcTargetImportFlow {
  using FcTargetImportFlow::_cancelled;
  using FcTargetImportFlow::_emitProgress;
  using FcTargetImportFlow::_isImporting;
  using FcTargetImportFlow::_message;
  using FcTargetImportFlow::_progress;
  using FcTargetImportFlow::_readPhotoDimensions;
};

class DetailHarness final : public FcProjectDetailController {
 public:
  using FcProjectDetailController::FcProjectDetailController;

  // What the flows reach of the controller.
  FcDetailFlowHost& host() { return *this; }

  // Marks the flow running for the life of the handle, as the flow itself does.
  std::unique_ptr<FcRunningMark> run(Flow flow) {
    switch (flow) {
      case Flow::Clustering:
        return std::make_unique<FcRunningMark>(clustering(), clustering().*(&ClusteringFlowAccess::_isClustering));
      case Flow::TargetPersonImport:
        return std::make_unique<FcRunningMark>(targetImport(), targetImport().*(&TargetImportFlowAccess::_isImporting));
      case Flow::Export:
        return std::make_unique<FcRunningMark>(exports(), exports().*(&ExportFlowAccess::_isExporting));
      case Flow::OcrAutoNaming:
        return std::make_unique<FcRunningMark>(ocrNaming(), ocrNaming().*(&NamingFlowAccess::_isRunning));
    }
    return nullptr;
  }

  bool cancelFlag(Flow flow) {
    switch (flow) {
      case Flow::Clustering: return clustering().*(&ClusteringFlowAccess::_cancelled);
      case Flow::TargetPersonImport: return targetImport().*(&TargetImportFlowAccess::_cancelled);
      case Flow::Export: return exports().*(&ExportFlowAccess::_cancelled);
      case Flow::OcrAutoNaming: return ocrNaming().*(&NamingFlowAccess::_cancelled);
    }
    return false;
  }

  void setImportState(double progress, const QString& message) {
    targetImport().*(&TargetImportFlowAccess::_progress) = progress;
    targetImport().*(&TargetImportFlowAccess::_message) = message;
  }
  void emitExportProgress(const QString& message, bool isRunning, double progress) {
    (exports().*(&ExportFlowAccess::_emitProgress))(message, isRunning, progress);
  }
  void emitImportProgress() { (targetImport().*(&TargetImportFlowAccess::_emitProgress))(); }
};

class DetailTest : public fc_test::FcDataFixture {
 protected:
  DetailTest() : lib([this](engine_shutdown_fn callback) { shutdownRegistrations.push_back(callback); }) {}

  void SetUp() override {
    fc_test::FcDataFixture::SetUp();
    lib.init(fake.wire());
  }

  void TearDown() override {
    answerPendingCalls(WireBytes().success().u64(0));
    EXPECT_EQ(fake.liveBuffers, 0);
    EXPECT_EQ(fake.messagesReleased.load(), fake.messagesPosted.load());
    fc_test::FcDataFixture::TearDown();
  }

  std::unique_ptr<DetailHarness> makeController(std::int64_t projectId, const QString& path = QStringLiteral("/nowhere")) {
    Project project;
    project.id = projectId;
    project.path = path;
    FcProjectDetailContext context{database(), FaceClusterService(lib.client()), [this] { return modelsReady; }, view,
                                   events, clock()};
    context.enginesLoaded = heldBasicLoad();
    return std::make_unique<DetailHarness>(project, std::move(context));
  }

  // The page side of the controller's flows over `widget` (none: a page that has gone).
  static std::shared_ptr<FcDetailFlowPage> flowPage(QWidget* widget, const FcProjectDetailController& controller) {
    return FcDetailFlowPage::over(widget, controller.context());
  }

  // The engine calls to stop every face task, in the order the client sent them.
  std::vector<std::size_t> stopCalls() const {
    std::vector<std::size_t> indices;
    for (std::size_t i = 0; i < fake.dispatched.size(); ++i) {
      if (fake.dispatched[i].functionId == bridge::to_int(bridge::FunctionId::cancel_all_face_tasks)) indices.push_back(i);
    }
    return indices;
  }

  void answer(std::size_t callIndex, const Bytes& message) {
    ASSERT_TRUE(answered.insert(callIndex).second);
    ASSERT_TRUE(fake.post(fake.dispatched.at(callIndex).replyPort, message));
    QCoreApplication::sendPostedEvents();
  }

  // Every call still waiting gets `message`, so that no wait outlives the test.
  void answerPendingCalls(const Bytes& message) {
    for (std::size_t i = 0; i < fake.dispatched.size(); ++i) {
      if (!answered.contains(i)) answer(i, message);
    }
  }

  // Runs the event loop until the controller notifies next; check first whether it has already.
  static void awaitChanged(FcProjectDetailController& controller) {
    QEventLoop loop;
    QTimer safety;
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&controller, &FcProjectDetailController::changed, &loop, &QEventLoop::quit);
    safety.start(test_support::kSafetyTimeout);
    loop.exec();
    ASSERT_TRUE(safety.isActive()) << "the controller did not notify within the safety timeout";
  }

  test_support::FakeEngine fake;
  std::vector<engine_shutdown_fn> shutdownRegistrations;
  EngineLib lib;
  std::set<std::size_t> answered;
  RecordingViewUtil view;
  EventBus events;
  bool modelsReady = true;
  // Closed: the basic models' load is in flight; opening it ends the load as modelsReady then says.
  AnswerGate basicLoad;

  std::function<QCoro::Task<bool>()> heldBasicLoad() {
    return [this] { return test_support::heldBasicLoadOutcome(&basicLoad, &modelsReady); };
  }
  // Ends the basic load held in flight, with the models there or not.
  void endBasicLoad(bool loaded) {
    modelsReady = loaded;
    basicLoad.open();
  }
};

}  // namespace fc_detail_test
