// Feature packs: holders, loads shared by concurrent callers, releases during a load, and the switch to the
// CPU when a member fails on the GPU; whether a pack runs on the generated stand-ins of its models.
#include <QFile>
#include <gtest/gtest.h>

#include <memory>

#include "bridge_client/engine_exceptions.h"
#include "model_init_fixture.h"
#include "pending_call.h"
#include "run_until_done.h"
#include "service/ai_model/onnx_producer_name.h"
#include "service/native/model_state_error.h"
#include "service/native/performance_settings.h"

namespace model_init_test {
namespace {

using test_support::runUntilDone;

// In load order. The tests compare complete call lists, so a change in the pack's order must be
// repeated here.
const QStringList kRetouchMembers{"portrait_generator", "skin_seg", "flaw_detection", "flaw_inpainting", "rtmpose", "fbbr"};

// Turns ids into the engine's recorded call texts: "load ", "skin_seg" and " gpu" give "load
// skin_seg gpu".
QStringList prefixed(const QString& prefix, const QStringList& ids, const QString& suffix = {}) {
  QStringList calls;
  for (const QString& id : ids) calls.append(prefix + id + suffix);
  return calls;
}

class ModelPacksTest : public ModelInitTest {
 protected:
  void SetUp() override { installAllStartupFiles(); }

  // Returns the message of the expected exception type, or a placeholder when the task succeeds.
  // The task must already be finished once it is wrapped, so this does not suit calls held up by
  // the engine. An exception of another type passes through and fails the test.
  template <class Exception>
  QString failureOf(QCoro::Task<> task) {
    Pending pending(std::move(task));
    EXPECT_TRUE(pending.done());
    try {
      if (pending.outcome->error) std::rethrow_exception(pending.outcome->error);
    } catch (const Exception& error) {
      return QString::fromUtf8(error.what());
    }
    return QStringLiteral("(no failure of that kind)");
  }
};

// Taking or waiting for an unknown pack throws, while releasing one quietly does nothing. The
// holder count must stay at 0 after that release, not drop below it, and the engine must not be
// called.
TEST_F(ModelPacksTest, UnknownPackNamesAreRefusedWithoutCounting) {
  EXPECT_EQ(failureOf<ModelStateError>(manager.ensurePack("x")), "未知功能包: x");
  EXPECT_EQ(failureOf<ModelStateError>(manager.waitPackReady("x")), "未知功能包: x");
  runUntilDone(manager.releasePack("x"));
  EXPECT_EQ(manager.packHolders("x"), 0);
  EXPECT_FALSE(manager.isPackLoaded("x"));
  EXPECT_TRUE(engine.calls.isEmpty());
}

// The count goes 1, 2, 1, 0. The second take finds the models loaded and adds only a holder, and
// the models are released at the step from 1 to 0.
TEST_F(ModelPacksTest, ModelsStayWhileAnyHolderRemains) {
  runUntilDone(manager.ensurePack("portrait_retouch"));
  runUntilDone(manager.ensurePack("portrait_retouch"));
  EXPECT_EQ(engine.callsStartingWith("load "), prefixed("load ", kRetouchMembers, " gpu")) << "loaded once, in order";
  EXPECT_EQ(manager.packHolders("portrait_retouch"), 2);
  // The second half of the recorded pair is the path relative to the models folder; the first is
  // the full path on disk.
  EXPECT_EQ(engine.loadPaths.value("skin_seg").second, "apbn/skin_segmentation.onnx");

  runUntilDone(manager.releasePack("portrait_retouch"));
  EXPECT_TRUE(manager.isPackLoaded("portrait_retouch"));
  EXPECT_TRUE(engine.callsStartingWith("release ").isEmpty());

  runUntilDone(manager.releasePack("portrait_retouch"));
  EXPECT_FALSE(manager.isPackLoaded("portrait_retouch"));
  EXPECT_EQ(engine.callsStartingWith("release "), prefixed("release ", kRetouchMembers));
  EXPECT_TRUE(engine.loaded.isEmpty());
}

// Three callers arrive while one load is held open. They all wait for it, but the count ends at 2,
// because waitPackReady() does not take a hold.
TEST_F(ModelPacksTest, ConcurrentTakersShareOneLoad) {
  engine.holdLoadsOf("lama_inpaint");
  Pending first(manager.ensurePack("inpaint"));
  Pending second(manager.ensurePack("inpaint"));
  Pending waiter(manager.waitPackReady("inpaint"));
  EXPECT_FALSE(first.done() || second.done() || waiter.done());

  engine.releaseHeldLoads("lama_inpaint");
  EXPECT_TRUE(first.succeeded() && second.succeeded() && waiter.succeeded());
  EXPECT_EQ(engine.callsStartingWith("load "), QStringList{"load lama_inpaint gpu"});
  EXPECT_EQ(manager.packHolders("inpaint"), 2);
  EXPECT_TRUE(manager.isPackLoaded("inpaint"));
}

// The count returns to 0 while the load is still running. The models cannot be freed halfway, so
// the release waits and frees them when the load ends. The taker still succeeds, because its load
// worked, but the waiter fails, because the pack it was promised is no longer there.
TEST_F(ModelPacksTest, ReleaseDuringTheLoadFreesTheModelsWhenItEnds) {
  engine.holdLoadsOf("lama_inpaint");
  Pending taker(manager.ensurePack("inpaint"));
  Pending release(manager.releasePack("inpaint"));
  Pending waiter(manager.waitPackReady("inpaint"));
  EXPECT_FALSE(taker.done() || release.done() || waiter.done()) << "the release waits for the load";

  engine.releaseHeldLoads("lama_inpaint");
  EXPECT_TRUE(taker.succeeded());
  EXPECT_TRUE(release.succeeded());
  EXPECT_EQ(waiter.failure(), "功能包加载失败: inpaint");
  EXPECT_EQ(engine.callsStartingWith("release "), QStringList{"release lama_inpaint"}) << "freed once";
  EXPECT_FALSE(engine.loaded.contains("lama_inpaint"));
  EXPECT_FALSE(manager.isPackLoaded("inpaint"));
  EXPECT_EQ(manager.packHolders("inpaint"), 0);
}

// The count goes 1, 0, 1 during one load. What matters is the count when the load ends, so the
// release in the middle must not free anything and the second taker needs no new load.
TEST_F(ModelPacksTest, TakeReleaseTakeDuringTheLoadEndsLoadedWithOneHolder) {
  engine.holdLoadsOf("live_portrait");
  Pending first(manager.ensurePack("live_portrait"));
  Pending release(manager.releasePack("live_portrait"));
  Pending second(manager.ensurePack("live_portrait"));

  engine.releaseHeldLoads("live_portrait");
  EXPECT_TRUE(first.succeeded() && release.succeeded() && second.succeeded());
  EXPECT_TRUE(manager.isPackLoaded("live_portrait"));
  EXPECT_EQ(manager.packHolders("live_portrait"), 1);
  EXPECT_TRUE(engine.callsStartingWith("release ").isEmpty());
  EXPECT_EQ(engine.loadPaths.value("live_portrait").second, "live_portrait/appearance_feature_extractor.onnx");
}

// The reverse overlap: a take arrives while a release is running. The new load has to come after
// the release, since otherwise the release could free the models the taker has just been given.
TEST_F(ModelPacksTest, TakerArrivingWhileTheLastHolderFreesThePackLoadsItAgain) {
  runUntilDone(manager.ensurePack("inpaint"));
  // Drops the calls of the first load so that the exact order of release and reload can be
  // compared below.
  engine.calls.clear();
  engine.holdReleasesOf("lama_inpaint");
  Pending release(manager.releasePack("inpaint"));
  Pending taker(manager.ensurePack("inpaint"));
  EXPECT_FALSE(release.done() || taker.done()) << "the taker waits for the release in flight";

  engine.releaseHeldReleases("lama_inpaint");
  EXPECT_TRUE(release.succeeded() && taker.succeeded());
  EXPECT_EQ(engine.calls, (QStringList{"release lama_inpaint", "load lama_inpaint gpu"}));
  EXPECT_TRUE(engine.loaded.contains("lama_inpaint"));
  EXPECT_TRUE(manager.isPackLoaded("inpaint"));
  EXPECT_EQ(manager.packHolders("inpaint"), 1);
}

// Waiting loads the pack but leaves the count at 0. A release from that state still has to free
// the models and must not make the count negative.
TEST_F(ModelPacksTest, WaitingLoadsWithoutHoldingAndAnyReleaseFreesIt) {
  runUntilDone(manager.waitPackReady("inpaint"));
  EXPECT_TRUE(manager.isPackLoaded("inpaint"));
  EXPECT_EQ(manager.packHolders("inpaint"), 0);
  runUntilDone(manager.waitPackReady("inpaint"));
  EXPECT_EQ(engine.callsStartingWith("load ").size(), 1) << "a loaded pack is not loaded again";

  runUntilDone(manager.releasePack("inpaint"));
  EXPECT_FALSE(manager.isPackLoaded("inpaint"));
  EXPECT_EQ(engine.callsStartingWith("release "), QStringList{"release lama_inpaint"});
}

// This pack has two members: a plain model, and the text recogniser, which takes its five files in
// one engine call. The paths are checked by field, so swapping the server and mobile variants
// would be caught.
TEST_F(ModelPacksTest, TextRecognitionPackLoadsItsFiveFilesByName) {
  runUntilDone(manager.ensurePack("ocr"));
  EXPECT_EQ(engine.callsStartingWith("load "), QStringList{"load chinese_ner gpu"});
  EXPECT_EQ(engine.callsStartingWith("ocr "), QStringList{"ocr gpu"});
  ASSERT_EQ(engine.ocrLoads.size(), 1u);
  const OcrModelFiles& files = engine.ocrLoads.front();
  const QString folder = installedModelsDir() + "/paddle_ocr/";
  EXPECT_EQ(files.serverDetModelPath, folder + "ch_PP-OCRv5_det_server_infer.onnx");
  EXPECT_EQ(files.mobileDetModelPath, folder + "ch_PP-OCRv5_det_mobile_infer.onnx");
  EXPECT_EQ(files.clsModelPath, folder + "ch_ppocr_mobile_v2.0_cls_infer.onnx");
  EXPECT_EQ(files.serverRecModelPath, folder + "ch_PP-OCRv5_rec_server_infer.onnx");
  EXPECT_EQ(files.mobileRecModelPath, folder + "ch_PP-OCRv5_rec_mobile_infer.onnx");
}

// The third of six members fails, after two have loaded. The call list then has 3 GPU loads, 6
// releases, 1 switch to the CPU and 6 CPU loads, 16 in all. The releases cover the whole pack,
// including members that had not loaded yet, and the CPU pass starts again from the first member.
TEST_F(ModelPacksTest, MemberFailingOnTheGpuMovesTheWholeEngineToTheCpu) {
  engine.gpuLoadFailures.insert("flaw_detection", "[AI_ENGINE_MODEL_LOAD_FAILED:cause=gpu_ep:model=flaw_detection] 失败");
  runUntilDone(manager.ensurePack("portrait_retouch"));

  const QStringList expected = QStringList{"load portrait_generator gpu", "load skin_seg gpu", "load flaw_detection gpu"} +
                               prefixed("release ", kRetouchMembers) + QStringList{"accel off"} +
                               prefixed("load ", kRetouchMembers, " cpu");
  EXPECT_EQ(engine.calls, expected);
  EXPECT_TRUE(manager.isPackLoaded("portrait_retouch"));
  // The switch is also stored, so it outlasts this manager.
  EXPECT_EQ(PerformanceSettings::readGpuEnabled(), false);

  runUntilDone(manager.ensurePack("inpaint"));
  EXPECT_EQ(engine.calls.back(), "load lama_inpaint cpu") << "later loads of any model run on the CPU";
}

TEST_F(ModelPacksTest, FailedLoadGivesTheHoldBackAndKeepsWhatLoaded) {
  storeGpuChoice(false);  // the user switched the GPU off: a GPU-flavoured failure is not retried
  // The scripted failure applies to GPU loads. The engine still records this load as "gpu",
  // because nothing has told it to turn acceleration off.
  engine.gpuLoadFailures.insert("chinese_ner", "[AI_ENGINE_MODEL_LOAD_FAILED:cause=gpu_ep:model=chinese_ner] 失败");
  // Holding the load gives the waiter time to join before the failure arrives.
  engine.holdLoadsOf("chinese_ner");
  Pending taker(manager.ensurePack("ocr"));
  Pending waiter(manager.waitPackReady("ocr"));

  engine.releaseHeldLoads("chinese_ner");
  EXPECT_NE(taker.failure().indexOf("chinese_ner"), -1);
  EXPECT_EQ(waiter.failure(), taker.failure()) << "the waiter shares the one load and its failure";
  EXPECT_EQ(engine.callsStartingWith("load "), QStringList{"load chinese_ner gpu"});
  // The taker's hold was counted when it asked, so a failed load has to take it back; otherwise
  // the pack would seem in use with no one left to release it.
  EXPECT_EQ(manager.packHolders("ocr"), 0);
  EXPECT_FALSE(manager.isPackLoaded("ocr"));
  EXPECT_FALSE(engine.calls.contains("accel off"));
  EXPECT_TRUE(engine.loaded.contains("ocr")) << "a member loaded before the failure stays in the engine";
}

// The head of a model file stamped with `producer`: the IR version, then the producer name.
QByteArray modelHead(const QByteArray& producer) {
  // The length 3 is given explicitly for the leading bytes. The producer's length is written as a
  // single byte, which is a valid protobuf length up to 127, so the names used here must stay
  // short.
  return QByteArray("\x08\x08\x12", 3) + QByteArray(1, static_cast<char>(producer.size())) + producer;
}

// The answer depends on the producer stamp in the file that would be used. One stamped member is
// enough for the whole pack, a stamped file of another pack does not count, and an entry in the
// bundle takes precedence over a stamped file on disk. An unknown pack gives false here, whereas
// ensurePack() throws for it.
TEST_F(ModelPacksTest, APackRunsOnStandInsWhenAMembersFileCarriesTheirStampAndTheBundleHasNoCopy) {
  const QString livePortrait = QStringLiteral("live_portrait/appearance_feature_extractor.onnx");
  const QString flowModel = QStringLiteral("fbbr/fbbr_flow_generator_gpu_fp16.onnx");
  const QByteArray standIn = modelHead(kContractStandInProducer);
  const struct {
    const char* what;
    QString pack;
    QString relativePath;  // the file written, installed unless `downloaded`
    QByteArray bytes;
    bool downloaded = false;
    bool inBundle = false;
    bool onStandIns;
  } cases[] = {
      {"a studio's file", "live_portrait", livePortrait, modelHead("pytorch"), false, false, false},
      {"our own fitted file", "live_portrait", livePortrait, modelHead("vexilo_ai"), false, false, false},
      {"an installed stand-in", "live_portrait", livePortrait, standIn, false, false, true},
      {"a downloaded stand-in", "live_portrait", livePortrait, standIn, true, false, true},
      {"a stand-in the bundle overrides", "live_portrait", livePortrait, standIn, false, true, false},
      {"one stand-in among a pack's members", "portrait_retouch", flowModel, standIn, false, false, true},
      {"a stand-in of another pack", "live_portrait", flowModel, standIn, false, false, false},
      {"no pack", "x", livePortrait, standIn, false, false, false},
  };
  for (const auto& c : cases) {
    // Writes the real set back, since the previous case may have overwritten or removed an
    // installed file.
    installAllStartupFiles();
    engine.bundleEntries.clear();
    const QString installed = installedModelsDir() + u'/' + c.relativePath;
    if (c.downloaded) {
      // Without this the installed copy would still be there and the case would not show that the
      // downloaded one is looked at.
      QFile::remove(installed);
      writeFile(downloadedModelsDir() + u'/' + c.relativePath, c.bytes);
    } else {
      writeFile(installed, c.bytes);
    }
    if (c.inBundle) engine.bundleEntries.insert(c.relativePath);
    EXPECT_EQ(runUntilDone(manager.packRunsOnStandIns(c.pack)), c.onStandIns) << c.what;
    // A download left behind could affect the next case. Removing a file that does not exist does
    // no harm.
    QFile::remove(downloadedModelsDir() + u'/' + c.relativePath);
  }
  EXPECT_TRUE(engine.callsStartingWith("load ").isEmpty()) << "the check loads nothing";
}

}  // namespace
}  // namespace model_init_test
