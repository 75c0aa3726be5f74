// The tool's engine service against the fake engine: progress values, held results and their markers, the
// JPEG export's failures, quality clamps, the model-pack wait, and the checks of a preview buffer before it
// is saved.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "bridge_client/engine_error_text.h"
#include "bridge_client/wire_bytes.h"
#include "optimal_group_photo/service/ogp_edit_state_error.h"
#include "optimal_group_photo/service/ogp_engine_progress.h"
#include "optimal_group_photo_edit/ogp_service_fixture.h"
#include "run_until_done.h"

namespace ogp_test {
namespace {

using test_support::Bytes;
using test_support::closeMessage;
using test_support::errorMessage;
using test_support::progressItem;
using test_support::runUntilDone;
using test_support::successMessage;
using test_support::WireBytes;

// Runs the edit services on a fake engine, with each test playing the engine's part by hand.
// Starting a call sends its request at once; the test then posts progress and a close message to
// the stream port, replies to the job and, where the engine holds the result, replies to a second
// request that fetches it. Posted events must be delivered between those two replies, or the
// second request is not there yet. The client, the gate and the list of sent calls belong to the
// fixture and are shared by all steps of a test.
const Bytes kPackedOneByOne{1, 0, 0, 0, 1, 0, 0, 0, 9, 8, 7, 255};

struct RecordedProgress {
  std::vector<double> fractions;
  std::vector<QString> texts;
  // The callback keeps a pointer to this recorder, so the recorder must stay where it is until the
  // call using it has ended.
  OgpProgressCallback callback() {
    return [this](double f, const QString& t) {
      fractions.push_back(f);
      texts.push_back(t);
    };
  }
};

TEST(OgpEngineProgress, PercentagesClampsAndNotANumber) {
  // Values above 1 are read as percentages, so 50 is 0.5, while exactly 1 means finished and not
  // one percent. 250 becomes 2.5 and is cut to 1, and not-a-number also counts as finished.
  const struct {
    double engine;
    double fraction;
  } cases[] = {{50, 0.5}, {0.25, 0.25}, {1, 1}, {-0.5, 0}, {250, 1}, {std::numeric_limits<double>::quiet_NaN(), 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.engine);
    EXPECT_DOUBLE_EQ(ogpEngineProgressFraction(c.engine), c.fraction);
  }
}

class OptimalGroupPhotoServiceTest : public OgpServiceFixture {
 protected:
  std::vector<OgpFusionTimelineEntry> oneFaceTimeline() {
    OgpReplacementPair pair;
    pair.targetFaceId = 4;
    return ogpMergeFusionTimeline({}, {pair});
  }

  // The builder ignores the pairs it is handed and gives one default operation. Its lambda
  // captures nothing, so the coroutine does not depend on the lambda object staying alive.
  static OgpBuildReplaceOps oneOpBuilder() {
    return [](std::vector<OgpReplacementPair>) -> QCoro::Task<std::vector<bridge::OgpReplaceOp>> {
      co_return std::vector<bridge::OgpReplaceOp>(1);
    };
  }

  void postProgressAndClose(const std::vector<double>& values) {
    // The port is read from the latest request, so this must run before the service sends another
    // one. A failed ASSERT here leaves this helper only, not the calling test.
    const std::int64_t port = streamPortOfLastCall();
    for (double v : values) ASSERT_TRUE(fake.post(port, progressItem("ogp", 0, 1, v, "合成中")));
    ASSERT_TRUE(fake.post(port, closeMessage()));
  }
};

TEST_F(OptimalGroupPhotoServiceTest, PreviewMapsEngineProgressAndTakesTheHeldResult) {
  RecordedProgress progress;
  auto preview = compose().composePreviewPacked("base.jpg", oneOpBuilder(), progress.callback(), "/p",
                                                oneFaceTimeline());
  ASSERT_EQ(fake.dispatched.size(), 1u);
  EXPECT_EQ(lastCall().functionId, 70);
  postProgressAndClose({50, -3, std::numeric_limits<double>::quiet_NaN()});
  reply(successMessage());
  // The job's reply resumes the coroutine through the event queue; without this the request for
  // the held result would not have been sent when it is counted below.
  QCoreApplication::sendPostedEvents();
  ASSERT_EQ(fake.dispatched.size(), 2u);
  EXPECT_EQ(lastCall().functionId, 122);
  reply(WireBytes().success().bytes(kPackedOneByOne));
  const std::optional<QByteArray> packed = runUntilDone(std::move(preview));
  ASSERT_TRUE(packed);
  // Eight bytes of width and height plus four for the single pixel.
  EXPECT_EQ(packed->size(), 12);
  // The service reports 0.02 itself before the engine says anything; the other three answer the
  // posted values.
  ASSERT_EQ(progress.fractions.size(), 4u);
  EXPECT_DOUBLE_EQ(progress.fractions[0], 0.02);
  // Engine progress is fitted into 0.05 to 0.92: 0.05 + 0.87 × 0.5 = 0.485. The -3 is held at the
  // lower end, and not-a-number lands on the upper end.
  EXPECT_DOUBLE_EQ(progress.fractions[1], 0.485);
  EXPECT_DOUBLE_EQ(progress.fractions[2], 0.05);
  EXPECT_DOUBLE_EQ(progress.fractions[3], 0.92);
  EXPECT_EQ(progress.texts[0], QStringLiteral("正在生成预览…"));
  EXPECT_EQ(progress.texts[1], QStringLiteral("合成中"));
}

TEST_F(OptimalGroupPhotoServiceTest, PreviewMarkerIsRaised) {
  auto preview = compose().composePreviewPacked("base.jpg", oneOpBuilder(), {}, "/p", oneFaceTimeline());
  postProgressAndClose({});
  reply(successMessage());
  QCoreApplication::sendPostedEvents();
  // The engine reports this failure inside a successful reply: the marker takes the first line and
  // the message follows the line break. Returned as it is, this text would pass for image bytes.
  const std::string marked = "__vx_ogp_preview_error__\n底图读取失败";
  reply(WireBytes().success().bytes(Bytes(marked.begin(), marked.end())));
  EXPECT_EQ(test_support::engineErrorOf(std::move(preview)), QStringLiteral("底图读取失败"));
}

class OgpJpegExportTest : public OptimalGroupPhotoServiceTest {
 protected:
  // The quality the engine was sent: the last four bytes before the stream port's text.
  std::uint32_t sentQuality() const {
    const Bytes& args = lastCall().arguments;
    const std::size_t portText = std::to_string(streamPortOfLastCall()).size();
    // Counts back from the end past the port's digits, the four bytes in front of them and the
    // four quality bytes. It holds only while the quality is the argument directly before the
    // port.
    const std::size_t at = args.size() - portText - 4 - 4;
    // The top byte is cast before the shift because a byte is promoted to signed int, where 128 or
    // more shifted by 24 would not fit.
    return args[at] | (args[at + 1] << 8) | (args[at + 2] << 16) | (static_cast<std::uint32_t>(args[at + 3]) << 24);
  }

  QTemporaryDir dir;
};

TEST_F(OgpJpegExportTest, QualityIsClampedAndProgressMapped) {
  // The accepted range is 1 to 100, so 0 goes out as 1 and 150 as 100, while 90 passes unchanged.
  const struct {
    int given;
    std::uint32_t sent;
  } cases[] = {{0, 1}, {150, 100}, {90, 90}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    const QString output = dir.filePath(QStringLiteral("导出/%1.jpg").arg(c.given));
    RecordedProgress progress;
    auto exporting = compose().composeExportToFile("base.jpg", oneOpBuilder(), 0, progress.callback(), output,
                                                   "/p", c.given, oneFaceTimeline());
    EXPECT_EQ(lastCall().functionId, 68);
    EXPECT_EQ(sentQuality(), c.sent);
    EXPECT_TRUE(QDir(dir.filePath("导出")).exists()) << "the output folder is made first";
    // The fake engine writes nothing, so the test creates the file itself. Without it the service
    // would raise an error in spite of the successful reply.
    QFile written(output);
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    written.close();
    postProgressAndClose({0.5});
    reply(successMessage());
    runUntilDone(std::move(exporting));
    // These doubles are compared exactly, so the expected value is written as the same sum instead
    // of its rounded result. An export runs up to 0.95, where a preview ends at 0.92.
    EXPECT_EQ(progress.fractions, (std::vector<double>{0.02, 0.5 * 0.9 + 0.05}));
  }
}

TEST_F(OgpJpegExportTest, AFailedJobOrAMissingFileIsRaised) {
  const QString output = dir.filePath("成片.jpg");
  auto failing = compose().composeExportToFile("base.jpg", oneOpBuilder(), 2000, [](double, const QString&) {},
                                               output, "/p", 95, oneFaceTimeline());
  postProgressAndClose({});
  reply(errorMessage("合成失败"));
  EXPECT_EQ(test_support::engineErrorOf(std::move(failing)), QStringLiteral("合成失败"));

  // Same output path, still not written. This time the engine reports success, and the service
  // must find out by itself that no file is there.
  auto unwritten = compose().composeExportToFile("base.jpg", oneOpBuilder(), 2000, [](double, const QString&) {},
                                                 output, "/p", 95, oneFaceTimeline());
  postProgressAndClose({});
  reply(successMessage());
  try {
    runUntilDone(std::move(unwritten));
    ADD_FAILURE() << "an export without its file succeeded";
  } catch (const OgpEditStateError& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("合成照片未写出: ") + output);
  }
}

TEST_F(OptimalGroupPhotoServiceTest, LayeredExportRaisesTheExportMarkerAndReturnsOtherText) {
  // The marker differs from the preview's, though the layout of marker, line break and message is
  // the same. Text without a marker is handed back unchanged.
  const struct {
    const char* name;
    std::string held;
    std::optional<QString> result;  // none: the message is raised
  } cases[] = {{"written", "ok", QStringLiteral("ok")},
               {"failed", "__vx_ogp_export_error__\n图层写入失败", std::nullopt}};
  // With the pack loaded, the wait plays no part in this test.
  gate.loaded = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto psd = service().replaceFacesExportBatchPsdWithProgress("base.jpg", {}, {"a"}, 0, {}, {}, "/o/a.psd",
                                                                {});
    EXPECT_EQ(lastCall().functionId, 76);
    postProgressAndClose({});
    reply(successMessage());
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(lastCall().functionId, 121);
    reply(successMessage(c.held));
    if (c.result) {
      EXPECT_EQ(runUntilDone(std::move(psd)), *c.result);
    } else {
      EXPECT_EQ(test_support::engineErrorOf(std::move(psd)), QStringLiteral("图层写入失败"));
    }
  }
}

// Drops the result type so that calls returning different things fit one table, while exceptions
// still pass through. The task is taken by value, so this coroutine owns it until it ends.
template <class T>
QCoro::Task<> ogpAwaitDiscarding(QCoro::Task<T> task) {
  co_await task;
}

// How a started call is brought to its end: a plain reply, a stream that ends with the job's reply, or a
// stream whose held result is taken afterwards.
enum class OgpCallEnd { reply, streamReply, streamThenTake };

TEST_F(OptimalGroupPhotoServiceTest, OnlyPsdMaterialPackAndLandmarkWarmUpWaitForThePack) {
  OgpFaceModel face;
  for (auto& v : face.landmarks.values) v = 1.0;
  const QByteArray packed(reinterpret_cast<const char*>(kPackedOneByOne.data()), 12);
  using Start = std::function<QCoro::Task<>(OptimalGroupPhotoService&)>;
  const struct {
    const char* name;
    Start start;
    int functionId;
    OgpCallEnd end;
    // Whether the call has to wait for the pack while the gate reports it as not loaded.
    bool waits;
  } cases[] = {
      {"psd",
       [](auto& s) {
         return ogpAwaitDiscarding(s.replaceFacesExportBatchPsdWithProgress("b", {}, {}, 0, {}, {}, "o", {}));
       },
       76, OgpCallEnd::streamThenTake, true},
      {"material pack",
       [](auto& s) {
         return ogpAwaitDiscarding(s.replaceFacesExportBatchMaterialPackWithProgress({}, "b", {}, 0, {}, 1, 1, {}, "o"));
       },
       74, OgpCallEnd::streamThenTake, true},
      {"landmark warm-up", [face](auto& s) { return ogpAwaitDiscarding(s.warmLpLandmarks(face, "b", true)); }, 90,
       OgpCallEnd::reply, true},
      {"preview",
       [](auto& s) { return ogpAwaitDiscarding(s.composeFusionTimelinePreviewWithProgress("b", {}, {})); }, 70,
       OgpCallEnd::streamThenTake, false},
      {"jpeg",
       [](auto& s) {
         return ogpAwaitDiscarding(s.composeFusionTimelineExportToJpegWithProgress("b", 0, {}, "o", 90, {}));
       },
       68, OgpCallEnd::streamReply, false},
      {"clone stamp", [](auto& s) { return ogpAwaitDiscarding(s.cloneStampApply("i", "w", "o", 90, {}, 1, 1)); }, 66,
       OgpCallEnd::reply, false},
      {"save", [packed](auto& s) { return ogpAwaitDiscarding(s.savePreviewRgbaAsJpeg("o.jpg", packed)); }, 47,
       OgpCallEnd::reply, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gate.waits.clear();
    gate.callsSentBeforeWait.clear();
    // Requests pile up in the same fake engine over all cases, so each case counts from where the
    // previous one stopped.
    const std::size_t before = fake.dispatched.size();
    QCoro::Task<> call = c.start(service());
    ASSERT_EQ(fake.dispatched.size(), before + 1);
    EXPECT_EQ(lastCall().functionId, c.functionId);
    EXPECT_EQ(gate.waits, c.waits ? std::vector<QString>{QStringLiteral("live_portrait")} : std::vector<QString>{});
    // A count equal to the one taken before the start proves the order: the wait began before this
    // call's request went out.
    if (c.waits) {
      EXPECT_EQ(gate.callsSentBeforeWait, std::vector<std::size_t>{before});
    }
    if (c.end != OgpCallEnd::reply) {
      ASSERT_TRUE(fake.post(streamPortOfLastCall(), closeMessage()));
    }
    // This first reply ends the job only. The error below then answers the request for the held
    // result, so the failure is met at the last step of the call.
    if (c.end == OgpCallEnd::streamThenTake) {
      reply(successMessage());
      QCoreApplication::sendPostedEvents();
    }
    // Each case ends in an error on purpose: it closes the call whatever result type it has, so no
    // valid result need be made up per case.
    reply(errorMessage("停止"));
    EXPECT_EQ(test_support::engineErrorOf(std::move(call)), QStringLiteral("停止"));
  }
  gate.loaded = true;
  gate.waits.clear();
  auto warm = service().warmLpLandmarks(face, "b", false);
  EXPECT_TRUE(gate.waits.empty()) << "a loaded pack is not waited for";
  reply(successMessage(std::string("warmed")));
  EXPECT_EQ(runUntilDone(std::move(warm)), QStringLiteral("warmed"));
}

TEST_F(OptimalGroupPhotoServiceTest, AFailedPackWaitIsRaisedAndSendsNothing) {
  // The gate throws inside its own coroutine. The error must come out of the export with its type
  // unchanged, and no request may have been sent by then.
  gate.failWait = true;
  try {
    runUntilDone(service().replaceFacesExportBatchPsdWithProgress("b", {}, {}, 0, {}, {}, "o", {}));
    ADD_FAILURE() << "the export went on without its models";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "模型包加载失败");
  }
  EXPECT_TRUE(fake.dispatched.empty());
}

TEST_F(OptimalGroupPhotoServiceTest, CloneStampQualityIsClamped) {
  auto stamping = service().cloneStampApply("i", "w", "o", 0, {}, 1, 2);
  // The wire order is not the parameter order: the empty stroke list goes before the output path,
  // and the last two numbers go out swapped, 1, 2 as 2, 1. They differ so that a mix-up shows.
  // Quality 0 is raised to 1.
  EXPECT_EQ(lastCall().arguments, Bytes(WireBytes().str("i").str("w").count(0).str("o").u32(1).f32(2).f32(1)));
  reply(successMessage(std::string("o")));
  EXPECT_EQ(runUntilDone(std::move(stamping)), QStringLiteral("o"));
}

TEST_F(OptimalGroupPhotoServiceTest, SavingAPreviewChecksTheBufferFirst) {
  // A preview buffer starts with width and height in four bytes each, lowest byte first, so
  // setting bytes 0 and 4 is enough for 10 × 10.
  QByteArray tenByTen(8, 0);
  tenByTen[0] = 10;
  tenByTen[4] = 10;
  // Byte 4 makes the height 1 and leaves the width 0. The 12 bytes would not match a zero-size
  // image either, so the expected text also shows that the size is checked before the length.
  QByteArray zeroWide(12, 0);
  zeroWide[4] = 1;
  // Seven bytes cannot hold the header. For 10 × 10 the buffer needs 8 + 10 × 10 × 4 = 408 bytes,
  // and 8 + 391 = 399 is given.
  const struct {
    const char* name;
    QByteArray packed;
    const char* error;
  } cases[] = {
      {"too short", QByteArray(7, 1), "invalid rgba data"},
      {"zero width", zeroWide, "invalid preview size"},
      {"399 bytes for 10 × 10", tenByTen + QByteArray(391, 0), "RGBA 数据长度不匹配（399 / 408）"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      runUntilDone(service().savePreviewRgbaAsJpeg("/o/p.jpg", c.packed));
      ADD_FAILURE() << "the buffer was accepted";
    } catch (const OgpEditStateError& e) {
      EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8(c.error));
    }
  }
  EXPECT_TRUE(fake.dispatched.empty());

  auto saving = service().savePreviewRgbaAsJpeg("/o/预览.jpg", QByteArray(reinterpret_cast<const char*>(kPackedOneByOne.data()), 12));
  EXPECT_EQ(lastCall().functionId, 47);
  // The header is taken off and its two numbers travel as separate arguments after the pixels. The
  // quality is 95, which the caller has no say in.
  EXPECT_EQ(lastCall().arguments, Bytes(WireBytes().bytes({9, 8, 7, 255}).u32(1).u32(1).str("/o/预览.jpg").u32(95)));
  reply(successMessage(std::string("Saved")));
  // The result is the path passed in, not the engine's reply text.
  EXPECT_EQ(runUntilDone(std::move(saving)), QStringLiteral("/o/预览.jpg"));
}

}  // namespace
}  // namespace ogp_test
