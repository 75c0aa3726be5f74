// The lanes of text recognition on contract models: loading, lane choice, the fall-back engine, release,
// and the photo and batch bridge functions.
#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <optional>
#include <string>
#include <vector>

#include "bridge/records/progress.h"
#include "models/registry/loaded_models.h"
#include "models/registry/model_lifecycle.h"
#include "models/registry/model_sources.h"
#include "support/bridge_call.h"
#include "support/image_fixtures.h"
#include "support/log_capture.h"
#include "support/many_threads_or_exit.h"
#include "text_recognition/ocr_batch.h"
#include "text_recognition/ocr_config.h"
#include "text_recognition/ocr_functions.h"
#include "text_recognition/ocr_lanes.h"
#include "text_recognition/ocr_photo.h"
#include "text_recognition/ocr_pipeline_build.h"
#include "vexilo_test_paths.h"

namespace engine {
namespace {

using bridge::FunctionId;
using testing::Bytes;

std::string model(const char* name) { return vexilo::test_path("VEXILO_OCR_TEST_MODELS_DIR") + "/" + name; }

// Server and mobile share the same model files, so both lanes must read the same texts and the
// tests can loop over `fast` with one expectation.
OcrLiteConfig tiny_config() {
  return OcrLiteConfig{.detector_server = {model("ocr_det.onnx"), ""},
                       .detector_mobile = {model("ocr_det.onnx"), ""},
                       .classifier = {model("ocr_cls.onnx"), ""},
                       .recognizer_server = {model("ocr_rec.onnx"), ""},
                       .recognizer_mobile = {model("ocr_rec.onnx"), ""}};
}

// All five paths come first, then the five keys in the same model order, although the
// configuration keeps each path beside its key.
Bytes load_ocr_call(const OcrLiteConfig& c) {
  return testing::call(FunctionId::load_ocr, c.detector_server.path, c.detector_mobile.path, c.classifier.path,
                       c.recognizer_server.path, c.recognizer_mobile.path, c.detector_server.key,
                       c.detector_mobile.key, c.classifier.key, c.recognizer_server.key, c.recognizer_mobile.key);
}

// A working lane engine, and one whose detector has no session, so a run on it fails recognisably.
std::shared_ptr<OcrSplitEngine> working_engine() {
  OcrBuildProgress progress;
  // One detector and two recognisers make three steps. The load test below sees the same count:
  // six steps for two lanes, ending with "rec 2/2".
  progress.total = 3;
  auto engine = build_ocr_lane({model("ocr_det.onnx"), ""}, {model("ocr_rec.onnx"), ""}, progress, "test lane");
  // An ASSERT macro cannot be used in a function that returns a value, so the error text is
  // reported through EXPECT.
  EXPECT_TRUE(engine) << (engine ? "" : engine.error());
  return *engine;
}

std::shared_ptr<OcrSplitEngine> broken_engine() {
  auto engine = std::make_shared<OcrSplitEngine>(TextDetector{});
  // The recognisers come from a working engine, which leaves the detector as the one part that can
  // fail.
  engine->recognizers = working_engine()->recognizers;
  return engine;
}

// Lanes, counters, fall-back engines and the stored configuration outlive a single test, so the
// fixture releases them both before and after each one. Without that, a test's expected counter
// values would depend on which tests ran earlier.
class OcrLanesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::RecordingPort::instance().install();
    release_text_recognition();
  }
  void TearDown() override { release_text_recognition(); }

  // White with a black bar per line: the contract recogniser reads each bar as "王".
  std::string photo(const std::string& name, uint32_t bars) const {
    // Each bar adds 50 rows: one bar gives a height of 110 with the bar in rows 40 to 59, and two
    // give 160 with the second in rows 90 to 109. The white gap of 30 rows keeps the bars apart as
    // separate text lines. With no bars the photo is 60 blank rows.
    Rgb8Image image = testing::solid_rgb8(240, 60 + 50 * bars, 255, 255, 255);
    for (uint32_t bar = 0; bar < bars; ++bar) {
      for (uint32_t y = 40 + 50 * bar; y < 60 + 50 * bar; ++y) {
        for (uint32_t x = 40; x < 200; ++x) {
          for (uint32_t c = 0; c < 3; ++c) image.pixels[(y * image.width + x) * 3 + c] = 0;
        }
      }
    }
    return folder_.write(name, testing::encode_jpeg(image, TJSAMP_444));
  }

  testing::TempFolder folder_;
};

TEST_F(OcrLanesTest, LoadOcrBuildsBothLanesOnceAndPhotosAreRead) {
  testing::LogCapture log;
  // A reply of the single byte 0 is success without a value; a failure starts with 1 and carries a
  // String.
  EXPECT_EQ(load_ocr_call(tiny_config()), Bytes{0});
  EXPECT_EQ(log.lines_containing("[OCR] 加载 ").size(), 6u);
  EXPECT_EQ(log.lines_containing("[OCR] 加载 6/6: mobile lane 1 rec 2/2").size(), 1u);
  EXPECT_EQ(ocr_model_bytes().value(), tiny_config());
  EXPECT_TRUE(find_model_source("ocr").has_value());

  // Loading the same configuration again must not build anything. The log counts run over both
  // calls, so the step lines still number six afterwards.
  EXPECT_EQ(load_ocr_call(tiny_config()), Bytes{0});
  EXPECT_EQ(log.lines_containing("OCR 已加载，跳过").size(), 1u);
  EXPECT_EQ(log.lines_containing("已释放缓存内存").size(), 2u);
  EXPECT_EQ(log.lines_containing("[OCR] 加载 ").size(), 6u);

  const std::string one = photo("one.jpg", 1);
  const std::string two = photo("two.jpg", 2);
  const std::string blank = photo("blank.jpg", 0);
  for (bool fast : {false, true}) {
    using Texts = std::vector<std::string>;
    EXPECT_EQ(testing::result_of<Texts>(testing::call(FunctionId::ocr_detect, one, fast)), Texts{"王"});
    EXPECT_EQ(testing::result_of<Texts>(testing::call(FunctionId::ocr_detect, two, fast)), (Texts{"王", "王"}));
    EXPECT_EQ(testing::result_of<Texts>(testing::call(FunctionId::ocr_detect, blank, fast)), Texts{});
    // The batch gives one JSON array as text per photo, in path order, and a photo without text
    // gives "[]" instead of being left out.
    EXPECT_EQ(testing::result_of<Texts>(testing::call(FunctionId::ocr_detect_batch, Texts{one, blank, two}, fast)),
              (Texts{"[\"王\"]", "[]", "[\"王\",\"王\"]"}));
  }
  // The blank photo is read once alone and once in the batch, for both values of `fast`: 2 x 2 = 4
  // lines.
  EXPECT_EQ(log.lines_containing("[OCR] 未检出任何文本框: " + blank).size(), 4u);
}

TEST_F(OcrLanesTest, ABuildThatFailsInstallsNothingAndKeepsTheConfiguration) {
  OcrLiteConfig missing_mobile = tiny_config();
  // Only the mobile detector is missing. The server lane's models are all present, yet that lane
  // must not be installed on its own, which the guard for `false` checks below.
  missing_mobile.detector_mobile.path = model("gone_det.onnx");
  const Bytes reply = load_ocr_call(missing_mobile);
  ASSERT_EQ(reply.at(0), 1);
  EXPECT_NE(testing::text_of(reply).find("cause=missing_file:model=ocr"), std::string::npos);
  EXPECT_NE(testing::text_of(reply).find("OCR 检测模型不存在: " + model("gone_det.onnx")), std::string::npos);
  EXPECT_FALSE(ocr_engine_guard(false).has_value());
  EXPECT_FALSE(ocr_model_bytes().has_value());

  OcrLiteConfig no_characters = tiny_config();
  // This model file exists but lacks its character table, so the failure comes while the
  // recogniser is being set up and not from the check for missing files.
  no_characters.recognizer_server.path = model("ocr_rec_no_characters.onnx");
  const Bytes refused = load_ocr_call(no_characters);
  ASSERT_EQ(refused.at(0), 1);
  EXPECT_NE(testing::text_of(refused).find("OCR rec init_models: OCR 识别模型缺少字符表"), std::string::npos);

  // Two failed loads must leave nothing behind that makes a correct one fail or be skipped as
  // already loaded.
  EXPECT_EQ(load_ocr_call(tiny_config()), Bytes{0});
  EXPECT_TRUE(ocr_engine_guard(false).has_value());
}

TEST_F(OcrLanesTest, CallsTakeTheLaneEnginesInRotation) {
  const std::string path = photo("one.jpg", 1);
  // Position decides the outcome: with two engines, even counter values reach the working one and
  // odd values the broken one. Passing nullopt for the mobile list means there is no such list,
  // which is different from an empty one.
  install_ocr_lanes(OcrEnginePool{working_engine(), broken_engine()}, std::nullopt);
  // Fast requests without a mobile list use the server engines on the mobile counter.
  for (bool fast : {false, true}) {
    for (int call = 0; call < 4; ++call) {
      const auto texts = ocr_detect_photo(path, fast);
      // The parity holds for the fast round as well only because that round has its own counter,
      // which still starts at 0 after the four server calls.
      if (call % 2 == 0) {
        ASSERT_TRUE(texts) << texts.error().text();
        EXPECT_EQ(*texts, std::vector<std::string>{"王"});
      } else {
        ASSERT_FALSE(texts);
        EXPECT_TRUE(texts.error().text().starts_with("OCR detect: [AI_ENGINE_INFERENCE_FAILED:")) << texts.error().text();
        EXPECT_NE(texts.error().text().find("OCR 检测网络未初始化"), std::string::npos);
      }
    }
  }
  // Four calls used the values 0 to 3 on each counter, so 4 comes next. A counter shared by both
  // kinds of request would have reached 8.
  EXPECT_EQ(next_lane_counter(false), 4u);
  EXPECT_EQ(next_lane_counter(true), 4u);
}

TEST_F(OcrLanesTest, WithoutLaneEnginesTheFallBackEngineIsLoadedOnceOrOcrIsNotLoaded) {
  const std::string path = photo("one.jpg", 1);
  // Neither lanes nor a stored configuration exist yet, so there is nothing to fall back to.
  const auto unloaded = ocr_detect_photo(path, true);
  ASSERT_FALSE(unloaded);
  EXPECT_EQ(unloaded.error().text(), "OCR 未加载");

  testing::LogCapture log;
  store_ocr_lite_config(tiny_config());
  // An empty mobile list does not borrow the server engines as nullopt does: the request goes to
  // the fall-back engine even though a working server engine is installed.
  install_ocr_lanes(OcrEnginePool{working_engine()}, OcrEnginePool{});  // mobile list present but empty
  for (int call = 0; call < 2; ++call) {
    const auto texts = ocr_detect_photo(path, true);
    ASSERT_TRUE(texts) << texts.error().text();
    EXPECT_EQ(*texts, std::vector<std::string>{"王"});
  }
  // Two calls but one loading line: the second call finds the engine that the first registered
  // under "ocr_fast".
  EXPECT_EQ(log.lines_containing("[OCR] 按需加载 OcrPipeline 回退 (ocr_fast)").size(), 1u);
  EXPECT_NE(get_loaded_model_as<ModelKind::ocr_fallback>("ocr_fast"), nullptr);
  EXPECT_EQ(get_loaded_model("ocr"), std::nullopt);
  // The server counter has not moved, which shows that the fast calls never took the server
  // engine.
  EXPECT_EQ(next_lane_counter(false), 0u);
}

TEST_F(OcrLanesTest, ReleaseLeavesOcrUnloadedAndCountersAtZero) {
  ASSERT_EQ(load_ocr_call(tiny_config()), Bytes{0});
  const std::string path = photo("one.jpg", 1);
  // One photo on each lane moves both counters off zero, so the zeros expected at the end mean
  // something.
  ASSERT_TRUE(ocr_detect_photo(path, false));
  ASSERT_TRUE(ocr_detect_photo(path, true));
  store_ocr_lite_config(tiny_config());
  // With both lists empty, the next photo has to go through the fall-back engine, which gives the
  // release below one more thing to remove.
  install_ocr_lanes(OcrEnginePool{}, OcrEnginePool{});
  ASSERT_TRUE(ocr_detect_photo(path, false));  // registers the "ocr" fall-back engine

  // Releasing the one id "ocr" has to clear everything for both lanes: engines, fall-back,
  // configuration and model source. If the configuration stayed, the next photo would quietly load
  // a fall-back engine again.
  release_deferred_model_by_id("ocr");
  for (bool fast : {false, true}) {
    const auto texts = ocr_detect_photo(path, fast);
    ASSERT_FALSE(texts);
    EXPECT_EQ(texts.error().text(), "OCR 未加载");
  }
  EXPECT_EQ(get_loaded_model("ocr"), std::nullopt);
  EXPECT_FALSE(find_model_source("ocr").has_value());
  ASSERT_EQ(load_ocr_call(tiny_config()), Bytes{0});
  EXPECT_EQ(next_lane_counter(false), 0u);
  EXPECT_EQ(next_lane_counter(true), 0u);
}

// Turns a stream's messages into progress records. An item is the kind byte 0 followed by the
// record, and the single byte 2 closes the stream. Reading stops at the close, so callers wait for
// one message more than the items they expect.
std::vector<bridge::OcrBatchProgress> progress_items(const std::vector<testing::Received>& messages) {
  std::vector<bridge::OcrBatchProgress> items;
  for (const auto& message : messages) {
    if (message.bytes == Bytes{2}) break;  // the stream's close
    EXPECT_EQ(message.bytes.at(0), 0);
    // The record starts after the kind byte, so the reader must skip that byte first.
    bridge::BridgeReader reader(std::span<const uint8_t>(message.bytes).subspan(1), bridge::Direction::engine_to_app);
    items.push_back(bridge::read<bridge::OcrBatchProgress>(reader));
  }
  return items;
}

using Progress = std::vector<bridge::OcrBatchProgress>;
using Texts = std::vector<std::string>;

TEST_F(OcrLanesTest, TheBatchWithProgressKeepsItsTextsForOneTake) {
  ASSERT_EQ(load_ocr_call(tiny_config()), Bytes{0});
  auto& recorder = testing::RecordingPort::instance();
  // The blank photo in the middle checks that a photo without text still counts as done and keeps
  // its place.
  const Texts paths{photo("a.jpg", 1), photo("b.jpg", 0), photo("c.jpg", 2)};

  const int64_t stream = recorder.new_port();
  const Bytes reply = testing::call(FunctionId::ocr_detect_batch_with_progress, paths, false, bridge::StreamPort{stream});
  const Texts expected{"[\"王\"]", "[]", "[\"王\",\"王\"]"};
  EXPECT_EQ(testing::result_of<Texts>(reply), expected);
  // Five messages: the opening {0, 3}, one item per photo, and the close. The exact order can be
  // expected because this lane has a single engine.
  EXPECT_EQ(progress_items(recorder.wait_for(stream, 5)), (Progress{{0, 3}, {1, 3}, {2, 3}, {3, 3}}));

  const int64_t failing = recorder.new_port();
  // The second photo does not exist. The items stop at {1, 3} and the close still follows, making
  // three messages; the third photo is never reported.
  const Texts broken{paths[0], folder_.path().string() + "/gone.jpg", paths[2]};
  EXPECT_EQ(testing::call(FunctionId::ocr_detect_batch_with_progress, broken, false, bridge::StreamPort{failing}).at(0), 1);
  EXPECT_EQ(progress_items(recorder.wait_for(failing, 3)), (Progress{{0, 3}, {1, 3}}));

  // The failed batch in between must not replace or clear the texts kept from the successful one.
  EXPECT_EQ(testing::result_of<Texts>(testing::call(FunctionId::get_last_ocr_detect_batch_result)), expected);
  // The first take removed the texts, so a second one is an error and not an empty list.
  EXPECT_EQ(testing::call(FunctionId::get_last_ocr_detect_batch_result),
            testing::text_message(1, "no OCR batch result"));

  const int64_t empty = recorder.new_port();
  EXPECT_EQ(testing::result_of<Texts>(
                testing::call(FunctionId::ocr_detect_batch_with_progress, Texts{}, true, bridge::StreamPort{empty})),
            Texts{});
  // An empty batch posts no {0, 0} item, just the close.
  EXPECT_EQ(recorder.wait_for(empty, 1).at(0).bytes, Bytes{2});
  // An empty list is still a result to take, unlike the "no OCR batch result" error above.
  EXPECT_EQ(testing::result_of<Texts>(testing::call(FunctionId::get_last_ocr_detect_batch_result)), Texts{});
}

// The app reads the texts as soon as the stream closes, so they must be waiting by then, on one lane
// engine and on two.
TEST_F(OcrLanesTest, TheBatchStreamClosesOnlyOnceItsTextsWaitToBeTaken) {
  auto& recorder = testing::RecordingPort::instance();
  const Texts paths{photo("a.jpg", 1), photo("b.jpg", 0), photo("c.jpg", 2)};
  for (const size_t engines : {1u, 2u}) {
    SCOPED_TRACE(engines);
    OcrEnginePool pool;
    for (size_t i = 0; i < engines; ++i) pool.push_back(working_engine());
    install_ocr_lanes(std::move(pool), std::nullopt);
    const int64_t stream = recorder.new_port();
    // Three outcomes stay apart: no value if the close was never seen, false if it came before the
    // texts were stored, true if they were waiting.
    std::optional<bool> waitingAtClose;
    recorder.watch(stream, [&](const testing::Received& message) {
      // The watcher runs on the posting thread, so this looks at the very moment of the close,
      // before the call has returned. It only looks and does not take, so the take below still
      // finds the texts.
      if (message.bytes == Bytes{2}) waitingAtClose = last_ocr_detect_batch().lock()->has_value();
    });
    ASSERT_EQ(testing::call(FunctionId::ocr_detect_batch_with_progress, paths, false, bridge::StreamPort{stream}).at(0),
              0);
    // The watcher holds a reference to waitingAtClose, which ends with this round of the loop, so
    // it is removed before then.
    recorder.watch(stream, nullptr);
    EXPECT_EQ(waitingAtClose, std::optional(true));
    EXPECT_EQ(testing::result_of<Texts>(testing::call(FunctionId::get_last_ocr_detect_batch_result)),
              (Texts{"[\"王\"]", "[]", "[\"王\",\"王\"]"}));
  }
}

TEST_F(OcrLanesTest, AParallelBatchOverTwoEnginesKeepsPathOrderAndCountsEveryPhoto) {
  install_ocr_lanes(OcrEnginePool{working_engine(), working_engine()}, std::nullopt);
  auto& recorder = testing::RecordingPort::instance();
  const Texts paths{photo("a.jpg", 2), photo("b.jpg", 0), photo("c.jpg", 1), photo("d.jpg", 1)};
  const int64_t stream = recorder.new_port();
  const Bytes reply = testing::call(FunctionId::ocr_detect_batch_with_progress, paths, false, bridge::StreamPort{stream});
  EXPECT_EQ(testing::result_of<Texts>(reply), (Texts{"[\"王\",\"王\"]", "[]", "[\"王\"]", "[\"王\"]"}));
  // Four photos give the opening item, four counts and the close, six messages in all.
  Progress items = progress_items(recorder.wait_for(stream, 6));
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items.front(), (bridge::OcrBatchProgress{0, 4}));
  std::vector<uint32_t> counts;
  for (size_t i = 1; i < items.size(); ++i) counts.push_back(items[i].done);
  // Two engines finish photos in no fixed order, so the counts may arrive out of order. Sorted,
  // they must be exactly 1 to 4: none lost and none reported twice.
  std::ranges::sort(counts);
  EXPECT_EQ(counts, (std::vector<uint32_t>{1, 2, 3, 4}));

  // All photos run; the first failure in path order is the job's error.
  const Texts broken{paths[0], folder_.path().string() + "/gone1.jpg", folder_.path().string() + "/gone2.jpg"};
  const Bytes failed = testing::call(FunctionId::ocr_detect_batch, broken, false);
  ASSERT_EQ(failed.at(0), 1);
  // Either missing photo may fail first in time, but gone1 stands earlier in the list, so its
  // error is the one reported.
  EXPECT_NE(testing::text_of(failed).find("gone1.jpg"), std::string::npos);
}

// A task waiting inside an engine's locked step must not take up another photo of the same engine: it would
// wait for its own lock. Many photos on more workers than engines make that likely.
TEST_F(OcrLanesTest, ManyPhotosOnMoreWorkersThanEnginesAllFinish) {
  install_ocr_lanes(OcrEnginePool{working_engine(), working_engine()}, std::nullopt);
  Texts paths;
  // Bar counts repeat as 1, 2, 3, so neighbouring photos have different texts and a result stored
  // at the wrong index shows up.
  for (uint32_t i = 0; i < 60; ++i) paths.push_back(photo("p" + std::to_string(i) + ".jpg", 1 + i % 3));
  // A deadlocked batch would never return to an assertion, so the helper is given the message that
  // explains a hang.
  const auto texts = testing::run_on_many_threads_or_exit(
      [&] { return run_ocr_batch(paths, false, std::nullopt); },
      "the OCR batch hung: a photo waited for its own engine's lock");
  ASSERT_TRUE(texts) << texts.error().message;
  ASSERT_EQ(texts->size(), paths.size());
  for (uint32_t i = 0; i < paths.size(); ++i) {
    const std::string one = "\"王\"";
    EXPECT_EQ((*texts)[i], i % 3 == 0 ? "[" + one + "]" : i % 3 == 1 ? "[" + one + "," + one + "]"
                                                           : "[" + one + "," + one + "," + one + "]")
        << "photo " << i;
  }
}

}  // namespace
}  // namespace engine
