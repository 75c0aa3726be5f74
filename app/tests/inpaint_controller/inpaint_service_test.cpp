// The inpaint service's hold on the model pack "inpaint" (one per process, retaken when someone else released
// the pack), its release texts, and the model check.
#include <gtest/gtest.h>

#include "bridge_client/engine_exceptions.h"
#include "inpaint/service/inpaint_service.h"
#include "ip_scripted_engine.h"
#include "run_until_done.h"

namespace {

using test_support::runUntilDone;

// Each test gets a new state, engine and packs. The service is declared last because members are
// initialised in declaration order and it is built from the three above.
class InpaintServiceTest : public testing::Test {
 protected:
  ip_test::IpScriptedEngine engine;
  ip_test::IpCountingPacks packs;
  std::shared_ptr<InpaintServiceState> shared = std::make_shared<InpaintServiceState>();
  InpaintService service{shared, engine, packs};
};

TEST_F(InpaintServiceTest, ReleasingWithoutAHoldTouchesNoPack) {
  EXPECT_EQ(runUntilDone(service.releaseEngine()), QStringLiteral("涂抹消除模型未加载"));
  EXPECT_TRUE(packs.holders.isEmpty());
}

// Four loads are asked for in all, through two services on one state. The second finds the hold
// already taken, so only the first, the one after the release and the one after the loss reach the
// packs.
TEST_F(InpaintServiceTest, OneHoldPerProcessUntilReleasedOrLostElsewhere) {
  runUntilDone(service.ensureModelLoaded());
  InpaintService nextPage(shared, engine, packs);
  runUntilDone(nextPage.ensureModelLoaded());
  EXPECT_EQ(packs.holders.value("inpaint"), 1) << "a second call and a second service take no new hold";

  // The hold belongs to the shared state, so the second service can release what the first one
  // took, and the first then has nothing left to release.
  EXPECT_EQ(runUntilDone(nextPage.releaseEngine()), QStringLiteral("已释放涂抹消除模型"));
  EXPECT_EQ(packs.holders.value("inpaint"), 0);
  EXPECT_EQ(runUntilDone(service.releaseEngine()), QStringLiteral("涂抹消除模型未加载"));

  runUntilDone(service.ensureModelLoaded());
  EXPECT_EQ(packs.holders.value("inpaint"), 1) << "after a release the next load takes a new hold";
  // Changed behind the service's back: the shared state still says loaded, so the next load must
  // ask the packs themselves.
  packs.loaded.remove("inpaint");  // released by someone else
  runUntilDone(service.ensureModelLoaded());
  EXPECT_EQ(packs.ensureCalls, 3);
  EXPECT_TRUE(packs.isPackLoaded("inpaint"));
}

TEST_F(InpaintServiceTest, AFailedLoadLeavesTheModelUnloadedAndTheNextCallTriesAgain) {
  packs.loadFailure = QStringLiteral("模型文件损坏");
  EXPECT_THROW(runUntilDone(service.ensureModelLoaded()), EngineCallException);
  EXPECT_FALSE(shared->modelLoaded);
  EXPECT_EQ(runUntilDone(service.releaseEngine()), QStringLiteral("涂抹消除模型未加载"));
  // The scripted failure is not cleared here; it applies to one load only.
  runUntilDone(service.ensureModelLoaded());
  EXPECT_TRUE(shared->modelLoaded);
}

TEST_F(InpaintServiceTest, TheCheckIsCompleteExactlyWithoutMissingFiles) {
  EXPECT_TRUE(runUntilDone(service.checkInpaintModels()).allPresent());
  ASSERT_EQ(engine.checkedUrls.size(), 1);
  // Only the end of the address is compared, which leaves the host open.
  EXPECT_TRUE(engine.checkedUrls.front().endsWith(QStringLiteral("/lama/lama_fourier_fp32.onnx")))
      << engine.checkedUrls.front().toStdString();
  EXPECT_EQ(engine.checkedFolder, QStringLiteral("lama"));
  // Maps a file's address to the folder it is missing from; one entry gives one missing file in
  // the result.
  engine.missing.insert(QStringLiteral("https://host/lama/lama_fourier_fp32.onnx"), QStringLiteral("/d/lama"));
  const ModelCheckResult result = runUntilDone(service.checkInpaintModels());
  EXPECT_FALSE(result.allPresent());
  EXPECT_EQ(result.missingFiles.size(), 1);
}

}  // namespace
