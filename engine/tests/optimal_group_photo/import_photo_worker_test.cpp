// One photo of an import: its items in order, its one final item, the RAW road, every failure and every
// cancellation check, against a fake pipeline, opener and developer.
#include "optimal_group_photo/import_photo_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include <fmt/format.h>

#include "image/open_image.h"
#include "models/onnx_ep_policy.h"
#include "optimal_group_photo/import_batch_sizing.h"
#include "optimal_group_photo/import_test_support.h"
#include "support/log_capture.h"
#include "support/raw_fixtures.h"

namespace engine::testing {
namespace {

using Item = std::tuple<std::string, std::string, double>;  // stage, label, fraction

// Where the open step ends when the eye check is on. The RAW step, when there is one, takes the
// first half of this share, up to 0.04.
constexpr double kEyesOnStart = 0.08;

// What the fake pipeline gives back: two kept faces out of three detected.
ImportFacePipelineOutput two_faces_output(const std::string& path) {
  ImportFacePipelineOutput out;
  for (int i = 0; i < 2; ++i) {
    DetectedFace face;
    face.box = {10.0f * i, 0, 5, 5};
    face.score = 0.9f;
    out.faces.push_back(face);
    // Gives the faces the distinct features {0, 1} and {1, 1}, so a swapped or lost embedding
    // shows in the result.
    out.features.push_back({float(i), 1.0f});
  }
  out.eye_output.image_path = path;
  out.eye_output.closed_per_face = {false, true};
  out.detect_diag = {.raw_face_count = 3, .kept_face_count = 2, .tiled = false, .scale = 0.5f};
  // Three detected against two kept tells the divisor of the performance line: 30 / 3 gives
  // refine=10.0 and 9 / 3 gives embed=3.0, where dividing by the kept faces would give 15.0 and
  // 4.5.
  out.det_faces = 3;
  out.refine = 30;
  out.embed = 9;
  return out;
}

// Runs import_one_photo with steps that record their arguments and can be told to fail or to call
// a hook midway. The optional errors and the hooks are read when a step runs, so a test may set
// them after it has called fake_steps. Tests that loop over cases share one fixture and must clear
// the recordings they check.
class ImportPhotoWorkerTest : public ::testing::Test {
 protected:
  // The photo's work with fakes: a 4 × 3 photo opens from any path, the pipeline posts one detection item
  // and finds two faces, development writes nothing; no ticks.
  ImportPhotoSteps fake_steps() {
    ImportPhotoSteps steps;
    steps.open = [this](const std::string& path) -> std::expected<DecodedImage, EngineError> {
      opened.push_back(path);
      // The hook runs after the path is recorded and before the photo is returned, so a cancel set
      // here falls inside the open step and is seen at the next check.
      if (on_open) on_open();
      return small_rgb_photo(4, 3);
    };
    steps.develop = [this](const std::string& raw, const std::string& out,
                           uint8_t quality) -> std::expected<bridge::ImageDimensions, EngineError> {
      // Recorded before the hook and before the error, so a failed development still counts as one
      // attempt.
      developed.emplace_back(raw, out, quality);
      if (on_develop) on_develop();
      if (develop_error) return std::unexpected(EngineError{*develop_error, {}});
      return bridge::ImageDimensions{4, 3};
    };
    steps.pipeline = [this](const ImportFacePipelineInput& input)
        -> std::expected<ImportFacePipelineOutput, std::string> {
      // Keeps a copy of the input. Tests read its photo after import_one_photo has returned, so
      // the input has to keep the pixels alive beyond the call.
      pipeline_inputs.push_back(input);
      // Posts at the end of the detection share, which comes to 0.2 with the eye check and 0.25
      // without it. The item tables expect these numbers.
      input.post("faces", "正在检测人脸", input.range.det_start + input.range.det_span);
      if (on_pipeline) on_pipeline();
      if (pipeline_error) return std::unexpected(*pipeline_error);
      return two_faces_output(input.path);
    };
    // A sleeper that returns true lets the ticker post once more, and false ends it. Returning
    // false at once keeps the item lists free of timed items and the same on each run.
    steps.sleeper = [](std::stop_token, std::chrono::milliseconds) { return false; };
    // Two different pool sizes, which come back in the performance line as crop_w=5 and prep_w=3;
    // a swap of the two would show.
    steps.crop_pool_threads = 5;
    steps.prep_pool_threads = 3;
    return steps;
  }

  // The batch's detector sessions, handed on to the pipeline untouched.
  const std::shared_ptr<SlotModel> detector = std::make_shared<SlotModel>();
  // The opener yields an empty pool, which is enough here because the fake pipeline takes no
  // session from it. The tests compare the pointer itself.
  const std::shared_ptr<LazyDetectorSessionPool> window_sessions =
      std::make_shared<LazyDetectorSessionPool>([] { return DetectorSessionPool{}; });

  // Items are posted under the input's own path, in a batch of seven photos. The progress range
  // depends on the eye setting, so the two must be passed on together.
  ImportPhotoResult run(const bridge::OgpImportPipelineImageInput& input, bool check_eyes,
                        const ImportPhotoSteps& steps) {
    const ImportPhotoPoster poster(log.sink(), input.path, 7, finished);
    return import_one_photo(ImportPhotoRequest{.input = input,
                                               .check_eyes = check_eyes,
                                               .task_id = task.task_id(),
                                               .eye_threshold = 0.85f,
                                               .quality_threshold = 0.28f,
                                               .range = import_progress_range(check_eyes),
                                               .detector = detector,
                                               .window_sessions = window_sessions,
                                               .session_turn = 0,
                                               .face_lanes = nullptr},
                            poster, steps);
  }
  ImportPhotoResult run(const bridge::OgpImportPipelineImageInput& input, bool check_eyes = true) {
    return run(input, check_eyes, fake_steps());
  }

  std::vector<Item> items() const {
    std::vector<Item> out;
    for (const auto& item : log.items()) out.emplace_back(item.state, item.label, item.progress);
    return out;
  }
  // The photo's final items; exactly one is expected.
  std::vector<bridge::OgpImportImageProgress> finals() const {
    // Picks items by state, as a failed photo also ends at fraction 1.0 and its label differs from
    // case to case.
    std::vector<bridge::OgpImportImageProgress> out;
    for (const auto& item : log.items()) {
      if (item.state == "completed" || item.state == "failed") out.push_back(item);
    }
    return out;
  }

  // A registered task gives the worker a live id to read the cancel mark from. It lasts as long as
  // the fixture, thus for the whole of a test.
  const RunningTaskGuard task = register_running_task(kOgpImportTaskType);
  ScratchDir dir;
  ImportItemLog log;
  std::atomic<uint32_t> finished{2};  // two photos of the batch ended before this one
  std::vector<std::string> opened;
  std::vector<std::tuple<std::string, std::string, uint8_t>> developed;
  std::vector<ImportFacePipelineInput> pipeline_inputs;
  std::optional<std::string> develop_error;
  std::optional<std::string> pipeline_error;
  std::function<void()> on_open;
  std::function<void()> on_develop;
  std::function<void()> on_pipeline;
};

// The labels and their order are the same with and without the eye check; the fractions at which
// the open and detection steps end are what differs.
TEST_F(ImportPhotoWorkerTest, ItemsOfACompletedPhotoFollowTheTableWithEitherEyeSetting) {
  for (const bool check_eyes : {true, false}) {
    SCOPED_TRACE(check_eyes);
    log.clear();
    // The first round raises the shared counter to 3, so it goes back to 2 before the second
    // round; otherwise the final item would carry 4.
    finished = 2;
    const double o = check_eyes ? 0.08 : 0.1;
    const double faces_at = check_eyes ? 0.2 : 0.25;
    // Ten bytes of text stand behind the path. The result's file size of 10 is read from this
    // file, while its 4 x 3 size comes from the fake opener.
    const std::string path = dir.file("a.jpg", "0123456789");
    const auto result = run(import_input(path), check_eyes);
    EXPECT_EQ(items(), (std::vector<Item>{{"started", "正在打开照片", 0.0},
                                          {"started", "正在读取照片", o},
                                          {"faces", "正在检测人脸", faces_at},
                                          {"completed", "已完成", 1.0}}));
    for (const auto& item : log.items()) {
      EXPECT_EQ(item.image_path, path);
      EXPECT_EQ(item.total, 7u);
    }
    ASSERT_EQ(finals().size(), 1u);
    EXPECT_EQ(finals()[0].finished, 3u);
    // The opening item still shows the two photos that ended earlier; the count rises to 3 with
    // the final item, and just once per photo.
    EXPECT_EQ(log.items()[0].finished, 2u);
    EXPECT_EQ(finished.load(), 3u);

    EXPECT_EQ(result.first.image_path, path);
    EXPECT_EQ(result.first.faces.size(), 2u);
    EXPECT_EQ(result.first.embeddings, (std::vector<std::vector<float>>{{0, 1}, {1, 1}}));
    EXPECT_FALSE(result.first.error);
    EXPECT_EQ(result.first.width, 4u);
    EXPECT_EQ(result.first.height, 3u);
    EXPECT_EQ(result.first.file_size, 10u);
    EXPECT_EQ(result.first.detect_diag, (bridge::OgpImportDetectDiag{3, 2, false, 0.5f}));
    EXPECT_FALSE(result.first.phash);
    EXPECT_EQ(result.second.closed_per_face, (std::vector<bool>{false, true}));
  }
}

TEST_F(ImportPhotoWorkerTest, ThePipelineGetsTheOpenedPhotoAndTheBatchSettings) {
  const std::string path = dir.file("b.jpg", "x");
  run(import_input(path), true);
  ASSERT_EQ(pipeline_inputs.size(), 1u);
  const ImportFacePipelineInput& input = pipeline_inputs[0];
  EXPECT_EQ(input.photo->width, 4u);
  EXPECT_EQ(input.path, path);
  EXPECT_FLOAT_EQ(input.eye_threshold, 0.85f);
  EXPECT_FLOAT_EQ(input.quality_threshold, 0.28f);
  EXPECT_TRUE(input.check_eyes);
  EXPECT_EQ(input.task_id, task.task_id());
  // With the eye check on, the faces start at 0.2, so a span of 0.8 takes them exactly to 1.0.
  EXPECT_DOUBLE_EQ(input.range.face_span, 0.8);
  // Pointer comparison: the pipeline must get the batch's own detector and lazy pool, not new ones
  // made for this photo.
  EXPECT_EQ(input.detector, detector);
  EXPECT_EQ(input.window_sessions, window_sessions);
}

// The detection and the stages read the photo in 8-bit RGB: an RGB decode arrives as it was opened, other
// layouts converted (alpha dropped, grey replicated, 16-bit samples rounded to 8 bits).
TEST_F(ImportPhotoWorkerTest, ThePipelineReadsTheOpenedPhotoAsRgbBytesWhateverItsLayout) {
  struct Case {
    const char* name;
    DecodedImage opened;
    std::vector<uint8_t> rgb;
  };
  // An 8-bit value v corresponds to 257 * v in 16 bits, since 65535 = 255 * 257. So 257 * 200
  // gives 200, and 128 is just under half a step and rounds to 0. The first RGBA pixel has alpha 0
  // and still keeps 1, 2, 3: colours are not multiplied by alpha.
  const Case cases[] = {
      {"rgb", {2, 1, PixelLayout::RGB8, std::vector<uint8_t>{1, 2, 3, 250, 251, 252}}, {1, 2, 3, 250, 251, 252}},
      {"rgba", {2, 1, PixelLayout::RGBA8, std::vector<uint8_t>{1, 2, 3, 0, 9, 8, 7, 255}}, {1, 2, 3, 9, 8, 7}},
      {"grey", {2, 1, PixelLayout::L8, std::vector<uint8_t>{5, 200}}, {5, 5, 5, 200, 200, 200}},
      {"rgb16",
       {2, 1, PixelLayout::RGB16, std::vector<uint16_t>{0, 257 * 200, 65535, 257, 128, 257 * 17}},
       {0, 200, 255, 1, 0, 17}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pipeline_inputs.clear();
    ImportPhotoSteps steps = fake_steps();
    steps.open = [&c](const std::string&) -> std::expected<DecodedImage, EngineError> { return c.opened; };
    const ImportPhotoResult result = run(import_input(dir.file(std::string(c.name) + ".png", "x")), true, steps);
    EXPECT_FALSE(result.first.error);
    EXPECT_EQ(result.first.width, 2u);
    ASSERT_EQ(pipeline_inputs.size(), 1u);
    const Rgb8Image& photo = *pipeline_inputs[0].photo;
    EXPECT_EQ(photo.width, 2u);
    EXPECT_EQ(photo.height, 1u);
    EXPECT_EQ(photo.pixels, c.rgb);
  }
}

TEST_F(ImportPhotoWorkerTest, RawRoadTable) {
  // With a working path, the RAW step fills 0 to 0.04 and the open step 0.04 to 0.08. Without one,
  // the open step starts at 0.0 and has the whole share.
  const double half = kEyesOnStart / 2;
  const std::vector<Item> raw_items{{"raw", "正在解析RAW文件", 0.0}, {"raw", "正在解析RAW文件", half}};
  const std::vector<Item> opened_after_raw{{"started", "正在打开照片", half},
                                           {"started", "正在读取照片", kEyesOnStart},
                                           {"faces", "正在检测人脸", 0.2},
                                           {"completed", "已完成", 1.0}};
  const std::vector<Item> opened_directly{{"started", "正在打开照片", 0.0},
                                          {"started", "正在读取照片", kEyesOnStart},
                                          {"faces", "正在检测人脸", 0.2},
                                          {"completed", "已完成", 1.0}};
  // Takes the first list by value, so raw_items stays as it is and can be joined again in the next
  // rows.
  auto with = [](std::vector<Item> a, const std::vector<Item>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const struct {
    const char* name;
    bool working_path;
    bool working_exists;
    std::optional<std::string> develop_error;
    size_t developments;
    std::vector<Item> items;
    std::optional<std::string> error;
  } cases[] = {
      {"working JPEG exists", true, true, std::nullopt, 0, with(raw_items, opened_after_raw), std::nullopt},
      {"working JPEG missing", true, false, std::nullopt, 1, with(raw_items, opened_after_raw), std::nullopt},
      {"no working path", false, false, std::nullopt, 0, opened_directly, std::nullopt},
      {"development fails", true, false, "坏文件", 1,
       with(raw_items, {{"failed", "RAW 解析失败，已跳过", 1.0}}), "RAW 解析失败: 坏文件"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    developed.clear();
    opened.clear();
    develop_error = c.develop_error;
    // No file is created for the RAW path, since the fakes never read it. Whether the working JPEG
    // exists on disk is what selects between reuse and development.
    const std::string raw = dir.path(fmt::format("{}.NEF", c.name));
    const std::string working = dir.path(fmt::format("{}.jpg", c.name));
    if (c.working_exists) dir.file(fmt::format("{}.jpg", c.name), "jpeg");
    bridge::OgpImportPipelineImageInput input = import_input(raw);
    if (c.working_path) input.working_path = working;
    const auto result = run(input);

    EXPECT_EQ(items(), c.items);
    // Items stay under the RAW path, even when the working JPEG is the one opened; the result and
    // the eye output carry the opened path instead. Mixing the two up would break the matching of
    // progress to photos.
    for (const auto& item : log.items()) EXPECT_EQ(item.image_path, raw);
    EXPECT_EQ(developed.size(), c.developments);
    if (!developed.empty()) {
      // The developer gets the RAW path, then the working path to write to, then the JPEG quality
      // of 92.
      EXPECT_EQ(developed[0], std::make_tuple(raw, working, uint8_t{92}));
    }
    const std::string display = c.working_path ? working : raw;
    EXPECT_EQ(result.first.image_path, display);
    EXPECT_EQ(result.second.image_path, display);
    EXPECT_EQ(result.first.error, c.error);
    if (!c.error) {
      // The photo is opened exactly once, from the working JPEG when there is a working path and
      // from the input path otherwise.
      EXPECT_EQ(opened, std::vector<std::string>{display});
    } else {
      EXPECT_TRUE(opened.empty());
      // Size and file size stay unset, not zero, when the photo was never opened.
      EXPECT_FALSE(result.first.width);
      EXPECT_FALSE(result.first.file_size);
    }
  }
}

// Ticks come between a step's opening item and its closing one, within the step's share.
TEST_F(ImportPhotoWorkerTest, TicksOfTheRawAndOpenStepsStayInsideTheirShares) {
  // Atomic because the ticker's sleeper counts it down while the item callback sets it again.
  std::atomic<int> ticks_left{2};
  ImportPhotoSteps steps = fake_steps();
  // Two ticks per step, then the ticker waits for its stop.
  steps.sleeper = [&ticks_left](std::stop_token stop, std::chrono::milliseconds) {
    // fetch_sub returns the value before the subtraction: from 2, the first two calls see 2 and 1
    // and let a tick through, and the third sees 0 and goes on to wait.
    if (ticks_left.fetch_sub(1) > 0 && !stop.stop_requested()) return true;
    std::mutex mutex;
    std::condition_variable_any woken;
    std::unique_lock lock(mutex);
    // The predicate is never true, so the wait ends on the stop request alone. The ticker can
    // therefore post no third tick, however long the step takes.
    woken.wait(lock, stop, [] { return false; });
    return false;
  };
  auto ticks_of = [](std::string_view label) {
    return [label](const bridge::OgpImportImageProgress& item) { return item.label == label; };
  };
  // Each step holds until its two ticks (and its opening item) are in.
  on_develop = [&] { log.wait_for(3, ticks_of("正在解析RAW文件")); };
  // Two items suffice here against three for the RAW step: the open step's opening item has
  // another label, while the RAW step's opening item shares its label with the ticks.
  on_open = [&] { log.wait_for(2, ticks_of("正在读取照片")); };
  // The open step's ticker starts after this item.
  log.on_item = [&ticks_left](const bridge::OgpImportImageProgress& item, size_t) {
    // The RAW step has used up the counter by now. Without this reset the open step would get no
    // ticks, and on_open would wait for items that do not come.
    if (item.label == "正在打开照片") ticks_left = 2;
  };
  // The working JPEG does not exist, so the RAW file is really developed and on_develop gets its
  // turn.
  run(import_input(dir.path("c.CR2"), dir.path("c.jpg")), true, steps);

  const auto all = items();
  // Ten items: opening, two ticks and closing for the RAW step, the same four for the open step,
  // then detection and completion.
  ASSERT_EQ(all.size(), 10u);
  const double half = kEyesOnStart / 2;
  EXPECT_EQ(all[0], Item("raw", "正在解析RAW文件", 0.0));
  for (int i : {1, 2}) {
    EXPECT_EQ(std::get<1>(all[i]), "正在解析RAW文件");
    // Ticks rise strictly and stay below the end of the share, so the closing item at 0.04 is
    // still a step forward and progress never runs backwards.
    EXPECT_GT(std::get<2>(all[i]), std::get<2>(all[i - 1]));
    EXPECT_LT(std::get<2>(all[i]), half);
  }
  EXPECT_EQ(all[3], Item("raw", "正在解析RAW文件", half));
  EXPECT_EQ(all[4], Item("started", "正在打开照片", half));
  for (int i : {5, 6}) {
    EXPECT_EQ(std::get<1>(all[i]), "正在读取照片");
    // The first tick of this step is compared with the opening item at 0.04, so the open step must
    // carry on from where the RAW step ended.
    EXPECT_GT(std::get<2>(all[i]), std::get<2>(all[i - 1]));
    EXPECT_LT(std::get<2>(all[i]), kEyesOnStart);
  }
  EXPECT_EQ(all[7], Item("started", "正在读取照片", kEyesOnStart));
}

TEST_F(ImportPhotoWorkerTest, FailureTable) {
  enum class Opened { photo, error, cut_short };
  const struct {
    const char* name;
    Opened opened;
    std::optional<std::string> pipeline_error;
    const char* final_label;
    std::string error;
    bool opened_size;  // the result keeps the opened photo's size
  } cases[] = {
      {"open fails", Opened::error, std::nullopt, "照片打不开，已跳过", "打开照片失败: 不是图片", false},
      {"the photo's data ends early", Opened::cut_short, std::nullopt, "照片打不开，已跳过",
       "打开照片失败: 照片数据不完整：文件在图像中途结束", false},
      {"pipeline fails", Opened::photo, "模型未加载", "处理失败", "找人脸失败: 模型未加载", true},
      {"pipeline text contains the cancel text", Opened::photo, "检测失败: 任务已取消", "处理失败",
       "找人脸失败: 检测失败: 任务已取消", true},
      {"pipeline cancelled", Opened::photo, "任务已取消", "已取消", "任务已取消", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    pipeline_inputs.clear();
    pipeline_error = c.pipeline_error;
    ImportPhotoSteps steps = fake_steps();
    if (c.opened == Opened::error) {
      steps.open = [](const std::string&) -> std::expected<DecodedImage, EngineError> {
        return std::unexpected(EngineError{"不是图片", {}});
      };
    } else if (c.opened == Opened::cut_short) {
      steps.open = [](const std::string&) -> std::expected<DecodedImage, EngineError> {
        DecodedImage photo = small_rgb_photo(4, 3);
        // The opener reports success here and just marks the photo as truncated. The worker has to
        // turn that into an open failure before the pipeline sees half a picture.
        photo.truncated = true;
        return photo;
      };
    }
    const std::string path = dir.file("d.jpg", "abc");
    const auto result = run(import_input(path), true, steps);
    ASSERT_EQ(finals().size(), 1u);
    EXPECT_EQ(finals()[0].state, "failed");
    EXPECT_EQ(finals()[0].label, c.final_label);
    EXPECT_EQ(result.first.error, c.error);
    EXPECT_TRUE(result.first.faces.empty());
    EXPECT_TRUE(result.first.embeddings.empty());
    EXPECT_FALSE(result.first.detect_diag);
    EXPECT_EQ(result.first.width.has_value(), c.opened_size);
    EXPECT_EQ(result.first.file_size.has_value(), c.opened_size);
    if (c.opened_size) {
      // The three bytes of "abc" written above.
      EXPECT_EQ(result.first.file_size, 3u);
    }
    // After a failure the eye output is the plain one for this path, so the caller still gets a
    // pair that names the photo.
    EXPECT_EQ(result.second, eye_output_for_path(path));
    EXPECT_EQ(pipeline_inputs.empty(), c.opened != Opened::photo) << "only a whole photo is analysed";
  }
}

// The real opener on a Debian photo cut at 60 % of its bytes: the photo is skipped as one that cannot be opened.
TEST_F(ImportPhotoWorkerTest, ARealJpegCutShortIsSkippedAsUnopenable) {
  std::ifstream in("/usr/lib/python3/dist-packages/skimage/data/rocket.jpg", std::ios::binary);
  ASSERT_TRUE(in) << "python3-skimage's rocket.jpg";
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Multiplies before dividing: in integers, 6 / 10 taken first would be 0 and the file would be
  // empty. The header survives the cut, so the decoder starts and then runs out of data.
  const std::string path = dir.file("cut.jpg", whole.substr(0, whole.size() * 6 / 10));
  ImportPhotoSteps steps = fake_steps();
  steps.open = open_image;
  const auto result = run(import_input(path), true, steps);
  ASSERT_EQ(finals().size(), 1u);
  EXPECT_EQ(finals()[0].state, "failed");
  EXPECT_EQ(finals()[0].label, "照片打不开，已跳过");
  // The same text as in the table's cut_short row, which ties the fake's truncated flag to what
  // open_image gives for a real cut file.
  EXPECT_EQ(result.first.error, "打开照片失败: 照片数据不完整：文件在图像中途结束");
  EXPECT_FALSE(result.first.width);
  EXPECT_TRUE(pipeline_inputs.empty());
}

// The cancel mark is read before the RAW step, before opening, before the pipeline and after it.
TEST_F(ImportPhotoWorkerTest, CancellationAtEachCheck) {
  enum class CancelAt { before_start, during_raw, during_open, during_pipeline };
  // The flags say how far the photo got. A mark set during a step does not interrupt that step; it
  // takes effect at the check that follows.
  const struct {
    const char* name;
    CancelAt at;
    bool opened;
    bool pipeline_ran;
  } cases[] = {
      {"before the RAW step", CancelAt::before_start, false, false},
      {"before opening", CancelAt::during_raw, false, false},
      {"before the pipeline", CancelAt::during_open, true, false},
      {"after the pipeline", CancelAt::during_pipeline, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A task of its own per case: a cancel mark stays.
    const RunningTaskGuard own_task = register_running_task(kOgpImportTaskType);
    log.clear();
    opened.clear();
    pipeline_inputs.clear();
    // The hooks live in the fixture, so each case sets all three, to the cancel call or to null. A
    // hook left from the case before would cancel at the wrong place.
    on_develop = c.at == CancelAt::during_raw ? std::function<void()>(cancel_imports_without_waiting) : nullptr;
    on_open = c.at == CancelAt::during_open ? std::function<void()>(cancel_imports_without_waiting) : nullptr;
    on_pipeline = c.at == CancelAt::during_pipeline ? std::function<void()>(cancel_imports_without_waiting) : nullptr;
    if (c.at == CancelAt::before_start) cancel_imports_without_waiting();
    // The working JPEG does not exist, so the photo is developed; with an existing one on_develop
    // would not run and the during_raw case would never be cancelled.
    const bridge::OgpImportPipelineImageInput input = import_input(dir.path("e.ARW"), dir.path("e.jpg"));
    const ImportPhotoPoster poster(log.sink(), input.path, 7, finished);
    const auto result = import_one_photo(
        ImportPhotoRequest{.input = input,
                           .task_id = own_task.task_id(),
                           .range = import_progress_range(true),
                           .detector = nullptr,
                           .window_sessions = nullptr,
                           .session_turn = 0,
                           .face_lanes = nullptr},
        poster, fake_steps());

    ASSERT_EQ(finals().size(), 1u);
    EXPECT_EQ(finals()[0].state, "failed");
    EXPECT_EQ(finals()[0].label, "已取消");
    EXPECT_EQ(result.first.error, "任务已取消");
    // The result names the working path even when the photo is cancelled before the RAW step, so
    // the path does not depend on how far the work got.
    EXPECT_EQ(result.first.image_path, *input.working_path);
    EXPECT_EQ(!opened.empty(), c.opened);
    EXPECT_EQ(!pipeline_inputs.empty(), c.pipeline_ran);
    // A cancel seen after the pipeline keeps the faces and the size beside the error, so a filled
    // face list does not mean that the photo succeeded. Callers have to look at the error first.
    EXPECT_EQ(result.first.faces.size(), c.pipeline_ran ? 2u : 0u);
    EXPECT_EQ(result.first.width.has_value(), c.pipeline_ran);
    // The eye result is dropped in this case too, although the pipeline had returned one with its
    // faces.
    EXPECT_EQ(result.second, eye_output_for_path(*input.working_path));
  }
}

TEST_F(ImportPhotoWorkerTest, AnUnreadableFileSizeIsZero) {
  // The fake opener opens a path with no file behind it.
  const auto result = run(import_input(dir.path("missing.jpg")));
  // A file size that cannot be read is no failure: the photo completes, and the size is set to 0
  // rather than left unset.
  EXPECT_FALSE(result.first.error);
  EXPECT_EQ(result.first.file_size, 0u);
  EXPECT_EQ(finals().at(0).state, "completed");
}

TEST_F(ImportPhotoWorkerTest, ACompletedPhotoWritesItsPerformanceLine) {
  LogCapture capture;
  run(import_input(dir.file("perf.jpg", "x")));
  const auto lines = capture.lines_containing("[ogp 导入][perf] perf.jpg");
  ASSERT_EQ(lines.size(), 1u);
  // The decode time varies from run to run, so the line is checked in two pieces around the
  // timings. The photo appears by its file name, not its full path.
  EXPECT_NE(lines[0].find(fmt::format("perf.jpg 4x3 det_faces=3 kept=2 gpu={} crop_w=5 prep_w=3 | decode=",
                                      gpu_acceleration_enabled())),
            std::string::npos)
      << lines[0];
  // The fake output leaves the landmark and eye times unset, so they come out as 0.0.
  EXPECT_NE(lines[0].find("| per_face refine=10.0 embed=3.0 lm106=0.0 eye=0.0 | face_pipeline="), std::string::npos)
      << lines[0];
}

TEST_F(ImportPhotoWorkerTest, AFailedPhotoWritesOneWarningAndNoPerformanceLine) {
  LogCapture capture;
  pipeline_error = "坏了";
  const std::string path = dir.file("f.jpg", "x");
  run(import_input(path));
  // The warning carries the full path and the pipeline's bare text, without the prefix that the
  // result's error puts before it.
  EXPECT_EQ(capture.lines_containing(fmt::format("[ogp 导入] 人脸处理失败 {}: 坏了", path)).size(), 1u);
  EXPECT_TRUE(capture.lines_containing("[ogp 导入][perf]").empty());
}

}  // namespace
}  // namespace engine::testing
