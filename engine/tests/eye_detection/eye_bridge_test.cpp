// The eye-state bridge functions through engine_dispatch, with the contract models and photos of coloured
// patches: yellow faces are open, red faces closed, faces on black cannot be judged.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "bridge/codec.h"
#include "bridge/engine_exports.h"
#include "bridge/function_ids.h"
#include "bridge/records/cluster.h"
#include "bridge/records/eye.h"
#include "eye_detection/eye_result_slots.h"
#include "eye_detection/eye_test_support.h"
#include "support/call_buffer.h"
#include "support/recording_port.h"

namespace engine::testing {
namespace {

using bridge::FunctionId;

// The first byte of a message is its status. Besides these two values, 1 marks an error whose text
// follows, as error_of expects.
constexpr uint8_t kSuccess = 0;
constexpr uint8_t kStreamClosed = 2;

// Returns as soon as the call is handed over; the result arrives later as a message on the
// returned port. Tests that also watch a stream use this directly, since they have two ports to
// wait on.
int64_t dispatch(FunctionId id, const std::vector<uint8_t>& arguments) {
  RecordingPort::instance().install();
  const int64_t port = RecordingPort::instance().new_port();
  const CallBuffer buffer = call_buffer(arguments);
  engine_dispatch(bridge::to_int(id), port, buffer.data, buffer.alloc_len, buffer.data_len);
  return port;
}

// For functions that answer with a single message: blocks until that reply has arrived on the
// call's own port.
template <class... Args>
Bytes call(FunctionId id, const Args&... args) {
  return RecordingPort::instance().wait_for(dispatch(id, encode_arguments(args...)), 1).at(0).bytes;
}

template <class T>
T value_of(const Bytes& reply) {
  // Throwing here makes an unexpected error reply fail the test with the engine's own text,
  // instead of decoding that text as a T.
  if (reply.at(0) != kSuccess) throw std::runtime_error("error reply: " + text_of(reply));
  const std::span<const uint8_t> payload = std::span<const uint8_t>(reply).subspan(1);
  bridge::BridgeReader reader(payload, bridge::Direction::engine_to_app);
  return bridge::read<T>(reader);
}

std::string error_of(const Bytes& reply) {
  EXPECT_EQ(reply.at(0), 1);
  return text_of(reply);
}

// The items of a stream that has closed after `count` items.
std::vector<bridge::ClusterProgress> stream_items(int64_t stream, size_t count) {
  // The closing message counts as a message too, hence the extra one. With a count of 0 this
  // checks that the stream closes without having sent anything.
  const auto messages = RecordingPort::instance().wait_for(stream, count + 1);
  std::vector<bridge::ClusterProgress> items;
  for (size_t i = 0; i < count; ++i) items.push_back(value_of<bridge::ClusterProgress>(messages[i].bytes));
  EXPECT_EQ(messages.back().bytes, Bytes{kStreamClosed});
  return items;
}

class EyeBridge : public EyeModelTest {
 protected:
  // The result slots are shared by the whole process. Tests that expect a "no result" error rely
  // on both being emptied here, and a failed take is ignored because an empty slot is the normal
  // case.
  void SetUp() override {
    EyeModelTest::SetUp();
    // Earlier tests may have left results behind.
    (void)last_eye_state_result().take();
    (void)last_ogp_eye_batch().take();
  }
  // GoogleTest builds a new fixture object for each test, so photos of the same name in different
  // tests, such as three.png, go to separate TempFolder objects.
  TempFolder folder_;
};

// Three 200-pixel columns: yellow, black, red; one 100 × 100 box in the middle of each.
const std::vector<bridge::FaceBox> kThreeBoxes{{50, 100, 100, 100}, {250, 100, 100, 100}, {450, 100, 100, 100}};
// The photo starts out black and only the outer columns are painted, so the middle box has no face
// to find. The red box spans x from 450 to 550 with its centre at 500, which the eye positions are
// checked against.
Rgb8Image three_columns() {
  return patched_photo(600, 300, kBlack, {{0, 0, 200, 300, kYellow}, {400, 0, 200, 300, kRed}});
}

// No model is loaded at this point, so looking for one before noticing the empty box list would
// turn this success into an error reply.
TEST_F(EyeBridge, Id19WithoutBoxesReadsOnlyTheSizeAndNeedsNoModel) {
  const std::string path = write_png(folder_, "plain.png", patched_photo(64, 48, kBlack, {}));
  const auto result = value_of<bridge::EyeStateWithFaceMinOpenResult>(
      call(FunctionId::detect_eye_state_and_min_open_for_face_bboxes, path, std::vector<bridge::FaceBox>{}, 0.9f));
  EXPECT_EQ(result, (bridge::EyeStateWithFaceMinOpenResult{{false, 0, {}, 64, 48}, {}, {}}));
}

// The per-face lists run parallel to the boxes. The black box keeps its place with an empty
// optional; dropping it would shift the red face's values to index 1.
TEST_F(EyeBridge, Id19JudgesEachBoxAndLeavesAnUnjudgeableOneAbsent) {
  load_eye_models();
  const std::string path = write_png(folder_, "three.png", three_columns());
  const auto result = value_of<bridge::EyeStateWithFaceMinOpenResult>(
      call(FunctionId::detect_eye_state_and_min_open_for_face_bboxes, path, kThreeBoxes, 0.9f));
  EXPECT_EQ(result.eye_state.face_count, 3);
  EXPECT_EQ(result.eye_state.image_width, 600u);
  EXPECT_EQ(result.eye_state.image_height, 300u);
  ASSERT_EQ(result.min_open_per_face.size(), 3u);
  // The optional must hold a value before it is dereferenced below, so this check ends the test
  // instead of merely recording a failure.
  ASSERT_TRUE(result.min_open_per_face[0]);
  EXPECT_GT(*result.min_open_per_face[0], 0.99f);
  EXPECT_FALSE(result.min_open_per_face[1]);
  ASSERT_TRUE(result.min_open_per_face[2]);
  EXPECT_LT(*result.min_open_per_face[2], 0.01f);
  // A face that could not be judged counts as not closed, though it is still included in
  // face_count.
  EXPECT_EQ(result.closed_per_face, (std::vector<bool>{false, false, true}));
  EXPECT_TRUE(result.eye_state.has_closed_eyes);
  // The closed face's eyes, the one on the right of the image first, inside the upper half of its box.
  ASSERT_EQ(result.eye_state.closed_regions.size(), 2u);
  // The order is by position in the image. The centre of each region, x + width / 2, is compared
  // with the box's middle at 500, so exchanging the two eyes would fail.
  const auto& right = result.eye_state.closed_regions[0];
  const auto& left = result.eye_state.closed_regions[1];
  EXPECT_GT(right.x + right.width / 2, 500.0f);
  EXPECT_LT(right.x + right.width / 2, 550.0f);
  EXPECT_LT(left.x + left.width / 2, 500.0f);
  EXPECT_GT(left.x + left.width / 2, 450.0f);
  for (const auto& eye : {right, left}) {
    EXPECT_GT(eye.y + eye.height / 2, 100.0f);
    EXPECT_LT(eye.y + eye.height / 2, 160.0f);
    EXPECT_GT(eye.width, 0.0f);
  }
}

TEST_F(EyeBridge, Id19AppliesTheThresholdRule) {
  load_eye_models();
  // Green 106 makes the test classifier answer closed ≈ 0.81 for both eyes.
  const std::string path = write_png(folder_, "orange.png", patched_photo(200, 200, {255, 106, 0}, {}));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The closed probability is about 0.808, just above 0.8 and below 0.85. A bare "closed >=
  // threshold" would also report closed eyes for 0.0 and -0.2; these rows require that a zero,
  // negative or NaN threshold does not.
  const std::pair<float, bool> cases[] = {{0.7f, true}, {0.8f, true},  {0.85f, false}, {0.0f, false},
                                          {1.0f, false}, {1.5f, false}, {-0.2f, false}, {nan, false}};
  for (const auto& [threshold, closed] : cases) {
    const auto result = value_of<bridge::EyeStateWithFaceMinOpenResult>(
        call(FunctionId::detect_eye_state_and_min_open_for_face_bboxes, path,
             std::vector<bridge::FaceBox>{{50, 50, 100, 100}}, threshold));
    EXPECT_EQ(result.closed_per_face, std::vector<bool>{closed}) << threshold;
    // A closed face adds one region for each eye and an open face adds none, so the count is 2 or
    // 0.
    EXPECT_EQ(result.eye_state.closed_regions.size(), closed ? 2u : 0u) << threshold;
  }
}

// The reply only says that the run succeeded. The progress goes to the stream, and the result
// waits in a slot until function 117 collects it.
TEST_F(EyeBridge, Id20StreamsTwoItemsPerBoxAndId117TakesTheResultOnce) {
  load_eye_models();
  std::vector<bridge::FaceBox> boxes;
  // Twelve boxes, at x = 25, 125 and so on to 1125. Twelve is the smallest kind of total that
  // shows the padding of one-digit numbers in the messages.
  for (float x = 0; x < 1200; x += 100) boxes.push_back({x + 25, 75, 50, 50});
  const std::string path = write_png(folder_, "row.png", patched_photo(1200, 200, kYellow, {}));
  const int64_t stream = RecordingPort::instance().new_port();
  const int64_t port = dispatch(FunctionId::detect_eye_state_and_min_open_for_face_bboxes_with_progress,
                                encode_arguments(path, boxes, bridge::StreamPort{stream}, 0.9f));
  EXPECT_EQ(RecordingPort::instance().wait_for(port, 1).at(0).bytes, Bytes{kSuccess});

  // Each box sends one item before and one after its check. The fraction counts finished boxes:
  // box 1 goes from 0 to 1/12 and box 12 from 11/12 to 1. The current number is padded to the
  // width of the total, which gives two spaces before "1/12".
  const auto items = stream_items(stream, 24);
  EXPECT_EQ(items.front(), (bridge::ClusterProgress{"eye_detection", 1, 12, 0.0, "正在检查第  1/12 个人脸是否闭眼"}));
  EXPECT_EQ(items[1], (bridge::ClusterProgress{"eye_detection", 1, 12, 1.0 / 12, "第  1/12 个人脸：闭眼检查已完成"}));
  EXPECT_EQ(items[22], (bridge::ClusterProgress{"eye_detection", 12, 12, 11.0 / 12, "正在检查第 12/12 个人脸是否闭眼"}));
  EXPECT_EQ(items.back(), (bridge::ClusterProgress{"eye_detection", 12, 12, 1.0, "第 12/12 个人脸：闭眼检查已完成"}));

  const auto taken = value_of<bridge::EyeStateWithFaceMinOpenResult>(
      call(FunctionId::take_eye_state_detection_result_for_face_boxes));
  EXPECT_EQ(taken.eye_state.face_count, 12);
  EXPECT_EQ(taken.closed_per_face, std::vector<bool>(12, false));
  EXPECT_EQ(std::ranges::count_if(taken.min_open_per_face, [](auto p) { return p && *p > 0.99f; }), 12);
  // The first take emptied the slot, so a second one reports that there is no result.
  EXPECT_EQ(error_of(call(FunctionId::take_eye_state_detection_result_for_face_boxes)), "无闭眼检测结果");
}

TEST_F(EyeBridge, Id20WithoutEyeModelsFailsAndKeepsTheSlot) {
  const std::string path = write_png(folder_, "one.png", patched_photo(200, 200, kYellow, {}));
  const std::vector<bridge::FaceBox> box{{50, 50, 100, 100}};
  auto run = [&] {
    const int64_t stream = RecordingPort::instance().new_port();
    const int64_t port = dispatch(FunctionId::detect_eye_state_and_min_open_for_face_bboxes_with_progress,
                                  encode_arguments(path, box, bridge::StreamPort{stream}, 0.9f));
    // The missing model is noticed before any progress is sent, yet the stream still has to close,
    // or a listener would wait on it without end.
    stream_items(stream, 0);
    return RecordingPort::instance().wait_for(port, 1).at(0).bytes;
  };
  EXPECT_EQ(error_of(run()), "闭眼检测模型未加载");
  // With only the classifier present the error moves on to the face mesh, which fixes the order of
  // the two checks.
  load_eye_model("eye_classifier", "eye_classifier.onnx");
  EXPECT_EQ(error_of(run()), "FaceMesh模型未加载");
  // Neither failed run stored anything, so the slot is still as empty as SetUp left it.
  EXPECT_EQ(error_of(call(FunctionId::take_eye_state_detection_result_for_face_boxes)), "无闭眼检测结果");
}

// This function measures one box and returns a bare number. A threshold of 2.0 does not stop it
// from answering for the red face. Having no way to express an absent value, it fails on the black
// box, where function 19 leaves the entry empty.
TEST_F(EyeBridge, Id54AnswersTheLowerOpenProbabilityOrFails) {
  load_eye_models();
  const std::string path = write_png(folder_, "three.png", three_columns());
  EXPECT_GT(value_of<float>(call(FunctionId::measure_eye_open_for_face_bbox, path, kThreeBoxes[0], 0.9f)), 0.99f);
  EXPECT_LT(value_of<float>(call(FunctionId::measure_eye_open_for_face_bbox, path, kThreeBoxes[2], 2.0f)), 0.01f);
  EXPECT_EQ(error_of(call(FunctionId::measure_eye_open_for_face_bbox, path, kThreeBoxes[1], 0.9f)),
            "左右眼分类失败或 tile 内未匹配到人脸");
}

TEST_F(EyeBridge, Id18DetectsFacesAndJudgesThem) {
  // The path does not exist either, so this error shows that the detection model is checked before
  // the photo is opened.
  EXPECT_EQ(error_of(call(FunctionId::detect_eye_state, std::string("/nonexistent.png"), 0.9f)), "人脸检测模型未加载");
  load_eye_model("face_detection", "face_detection.onnx");
  const std::string dark = write_png(folder_, "dark.png", patched_photo(320, 240, kBlack, {}));
  // The eye models are checked after detection, even when it found nothing.
  EXPECT_EQ(error_of(call(FunctionId::detect_eye_state, dark, 0.9f)), "闭眼检测模型未加载");
  load_eye_models();
  EXPECT_EQ(value_of<bridge::EyeStateResult>(call(FunctionId::detect_eye_state, dark, 0.9f)),
            (bridge::EyeStateResult{false, 0, {}, 320, 240}));
  const std::string red = write_png(folder_, "red.png", patched_photo(320, 240, kBlack, {{140, 100, 48, 48, kRed}}));
  const auto state = value_of<bridge::EyeStateResult>(call(FunctionId::detect_eye_state, red, 0.9f));
  // The number of faces the detector reports for the red patch is left open. What must hold is
  // that the closed regions come in pairs, one for each eye.
  EXPECT_GT(state.face_count, 0);
  EXPECT_TRUE(state.has_closed_eyes);
  EXPECT_EQ(state.closed_regions.size() % 2, 0u);
  EXPECT_FALSE(state.closed_regions.empty());
}

// The three inputs cover a normal photo, one that cannot be opened and one without boxes. A
// failing photo must not fail the batch: its error travels in its own output, and the call still
// replies with success.
TEST_F(EyeBridge, Id21ChecksShotsInParallelAndKeepsInputOrder) {
  load_eye_models();
  const std::string open_path = write_png(folder_, "open.png", patched_photo(200, 200, kYellow, {}));
  const std::string missing = (folder_.path() / "gone.png").string();
  const std::string no_faces = write_png(folder_, "empty.png", patched_photo(30, 20, kBlack, {}));
  const std::vector<bridge::OgpEyeBatchInput> inputs{
      {open_path, {{50, 50, 100, 100}}}, {missing, {{1, 1, 5, 5}}}, {no_faces, {}}};
  const int64_t stream = RecordingPort::instance().new_port();
  const int64_t port = dispatch(FunctionId::detect_ogp_eye_state_batch_with_progress,
                                encode_arguments(inputs, bridge::StreamPort{stream}, 1.2f));
  EXPECT_EQ(RecordingPort::instance().wait_for(port, 1).at(0).bytes, Bytes{kSuccess});

  // Seven items for three photos: the opening one, three completion items, and three more whose
  // text is not checked here.
  const auto items = stream_items(stream, 7);
  EXPECT_EQ(items.front(), (bridge::ClusterProgress{"ogp_eye_batch", 0, 3, 0.0, "共 3 张照片要检测闭眼"}));
  // The number in a completion item counts finished photos and is not the photo's index. It must
  // therefore rise 1, 2, 3 whichever photo finishes first, with the unreadable one counted as
  // well.
  std::vector<uint64_t> done;
  for (const auto& item : items) {
    if (item.message.starts_with("已完成")) {
      done.push_back(item.current);
      EXPECT_EQ(item.message, "已完成 " + std::to_string(item.current) + "/3 张闭眼检测");
    }
  }
  EXPECT_EQ(done, (std::vector<uint64_t>{1, 2, 3}));

  const auto outputs = value_of<std::vector<bridge::OgpEyeBatchOutput>>(call(FunctionId::take_ogp_eye_state_batch_result));
  ASSERT_EQ(outputs.size(), 3u);
  // Outputs are matched to inputs by position, so parallel completion must not reorder them.
  EXPECT_EQ(outputs[0].image_path, open_path);
  EXPECT_EQ(outputs[0].closed_per_face, std::vector<bool>{false});
  EXPECT_FALSE(outputs[0].error);
  EXPECT_EQ(outputs[1].image_path, missing);
  ASSERT_TRUE(outputs[1].error);
  EXPECT_TRUE(outputs[1].error->starts_with("无法打开文件 " + missing)) << *outputs[1].error;
  // A failed photo carries a default eye state and empty lists next to its path and error text.
  EXPECT_EQ(outputs[1].eye_state, bridge::EyeStateResult{});
  EXPECT_TRUE(outputs[1].min_open_per_face.empty());
  EXPECT_EQ(outputs[2].eye_state, (bridge::EyeStateResult{false, 0, {}, 30, 20}));
  EXPECT_EQ(error_of(call(FunctionId::take_ogp_eye_state_batch_result)), "无 OGP 闭眼批量检测结果");
}

// An empty list is a stored result, so taking it succeeds, unlike taking from an empty slot. The
// single item reports 0 of 0 with the fraction fixed at 1.0, where a division would give NaN.
TEST_F(EyeBridge, Id21WithNoShotsStoresAnEmptyList) {
  const int64_t stream = RecordingPort::instance().new_port();
  const int64_t port = dispatch(FunctionId::detect_ogp_eye_state_batch_with_progress,
                                encode_arguments(std::vector<bridge::OgpEyeBatchInput>{}, bridge::StreamPort{stream}, 0.9f));
  EXPECT_EQ(RecordingPort::instance().wait_for(port, 1).at(0).bytes, Bytes{kSuccess});
  EXPECT_EQ(stream_items(stream, 1),
            (std::vector<bridge::ClusterProgress>{{"ogp_eye_batch", 0, 0, 1.0, "无照片可检查"}}));
  EXPECT_TRUE(value_of<std::vector<bridge::OgpEyeBatchOutput>>(call(FunctionId::take_ogp_eye_state_batch_result)).empty());
}

// Breaks a slot's lock the way a failing holder would.
template <class Slot>
void poison(Slot& slot) {
  try {
    // The guard must live inside the try block: its destructor then runs while the exception
    // unwinds, and that is what marks the lock as poisoned.
    auto guard = slot.cell().lock();
    throw std::runtime_error("holder failed");
  } catch (const std::runtime_error&) {
    // the guard has marked the slot
  }
  ASSERT_TRUE(slot.cell().poisoned());
}

// Empty inputs need no model, so both runs get as far as storing their result, and that is the
// step that fails. The take functions hit the same lock and give the same text; the prefix tells
// which slot is meant.
TEST_F(EyeBridge, BrokenSlotLocksFailStoreAndTake) {
  poison(last_eye_state_result());
  poison(last_ogp_eye_batch());
  const std::string path = write_png(folder_, "plain.png", patched_photo(64, 48, kBlack, {}));
  const int64_t stream = RecordingPort::instance().new_port();
  const int64_t port = dispatch(FunctionId::detect_eye_state_and_min_open_for_face_bboxes_with_progress,
                                encode_arguments(path, std::vector<bridge::FaceBox>{}, bridge::StreamPort{stream}, 0.9f));
  EXPECT_EQ(error_of(RecordingPort::instance().wait_for(port, 1).at(0).bytes),
            "eye result lock: poisoned lock: another task failed inside");
  EXPECT_EQ(error_of(call(FunctionId::take_eye_state_detection_result_for_face_boxes)),
            "eye result lock: poisoned lock: another task failed inside");

  const int64_t batch_stream = RecordingPort::instance().new_port();
  const int64_t batch_port =
      dispatch(FunctionId::detect_ogp_eye_state_batch_with_progress,
               encode_arguments(std::vector<bridge::OgpEyeBatchInput>{}, bridge::StreamPort{batch_stream}, 0.9f));
  EXPECT_EQ(error_of(RecordingPort::instance().wait_for(batch_port, 1).at(0).bytes),
            "eye batch lock: poisoned lock: another task failed inside");
  // The result is stored before the final item is sent, so a failed store means that the stream
  // closes without announcing completion.
  EXPECT_TRUE(stream_items(batch_stream, 0).empty());  // no "无照片可检查" item
  EXPECT_EQ(error_of(call(FunctionId::take_ogp_eye_state_batch_result)),
            "eye batch lock: poisoned lock: another task failed inside");
  // Both slots outlive this test. Left poisoned, they would make storing and taking fail in the
  // tests that run after it.
  last_eye_state_result().cell().clear_poison();
  last_ogp_eye_batch().cell().clear_poison();
}

}  // namespace
}  // namespace engine::testing
