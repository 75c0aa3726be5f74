// Preview renders: which segment a changed value makes dirty, which stages a render reruns, the
// colour-only renders and the deferred model build (at the first full render, or behind the first frame), and
// that a failed render leaves nothing stale.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <future>
#include <numeric>
#include <string>
#include <vector>

#include "image/file_bytes.h"
#include "portrait_retouching/orchestration/executor.h"
#include "portrait_retouching/orchestration/preview_session_support.h"
#include "portrait_retouching/orchestration/session_manager.h"
#include "support/jpeg_test_images.h"
#include "support/log_capture.h"

namespace engine::testing {
namespace {

struct DirtyCase {
  const char* name;
  std::function<void(RetouchParams&)> change;
  std::optional<PipelineSegment> expected;
};

TEST(DirtySegment, TheEarliestSegmentWithAChangedValueWins) {
  const DirtyCase cases[] = {
      {"nothing", [](RetouchParams&) {}, std::nullopt},
      {"exposure", [](RetouchParams& p) { p.exposure = 0.5f; }, PipelineSegment::Color},
      {"teeth", [](RetouchParams& p) { p.teeth_whitening_degree = 0.3f; }, PipelineSegment::Skin},
      {"eyes", [](RetouchParams& p) { p.eye_brightening_degree = 0.3f; }, PipelineSegment::Skin},
      {"preset index", [](RetouchParams& p) { p.skin_preset_index = 2; }, PipelineSegment::Skin},
      {"slimming", [](RetouchParams& p) { p.face_slimming_degree = 0.3f; }, PipelineSegment::Warp},
      {"hairline", [](RetouchParams& p) { p.hairline_adjust = -0.2f; }, PipelineSegment::Warp},
      {"neutral gray", [](RetouchParams& p) { p.neutral_gray_skin_degree = 0.4f; }, PipelineSegment::A},
      {"exposure and retouch",
       [](RetouchParams& p) {
         p.exposure = 0.5f;
         p.retouch_degree = 0.5f;
       },
       PipelineSegment::A},
      {"curve points", [](RetouchParams& p) { p.curve_rgb_points = {{0, 0}, {0.5f, 0.6f}, {1, 1}}; }, PipelineSegment::Color},
      {"constrain crop", [](RetouchParams& p) { p.lens_constrain_crop = false; }, PipelineSegment::Color},
      {"last calibration value", [](RetouchParams& p) { p.calib_blue_sat = 10; }, PipelineSegment::Color},
  };
  for (const DirtyCase& c : cases) {
    RetouchParams changed;
    c.change(changed);
    EXPECT_EQ(dirty_segment(RetouchParams{}, changed), c.expected) << c.name;
  }
}

TEST(PointsFromFlat, PairsValuesAndDropsAnOddLastOne) {
  const std::vector<float> flat{0, 0, 0.5f, 0.7f, 1};
  EXPECT_EQ(points_from_flat(flat), (CurvePoints{{0, 0}, {0.5f, 0.7f}}));
  EXPECT_TRUE(points_from_flat({}).empty());
}

// Stages that count their runs and leave a mark the tests can follow: each adds its own step to every
// value, and the Warp stage records a face field, a hair field and a body flow as the real one caches them.
struct CountingStages {
  int stage_a = 0, warp = 0, skin = 0, grade = 0;
  bool warp_fails = false;

  static WorkingRgb plus(WorkingRgb image, float step) {
    for (float& v : image.data) v += step;
    return image;
  }

  PreviewStages stages() {
    return PreviewStages{
        .stage_a = [this](const RetouchParams& p, PipelineContext& c) -> std::expected<WorkingRgb, EngineError> {
          ++stage_a;
          return plus(c.base_image, p.retouch_degree);
        },
        .warp = [this](PipelineContext& c, WorkingRgb image, const RetouchParams& p) -> std::expected<WorkingRgb, std::string> {
          ++warp;
          c.face_fields.emplace_back();
          c.hair_fields.emplace_back();
          c.body_flow = DenseFlow{std::vector<float>(8, 0.5f), 2, 2};
          if (warp_fails) return std::unexpected(std::string("warp broke"));
          return plus(std::move(image), p.face_slimming_degree);
        },
        .skin = [this](PipelineContext&, WorkingRgb image, const RetouchParams& p) -> std::expected<WorkingRgb, std::string> {
          ++skin;
          return plus(std::move(image), p.skin_whitening_degree);
        },
        .grade = [this](const WorkingRgb& image, const RetouchParams& p) {
          ++grade;
          return plus(image, p.exposure);
        },
    };
  }

  std::array<int, 4> runs() const { return {stage_a, warp, skin, grade}; }
};

PipelineContext counting_context() {
  return make_pipeline_context(WorkingRgb{std::vector<float>(12, 0.0f), 2, 2}, RetouchInferenceCache{}, false);
}

struct RerunCase {
  const char* name;
  std::function<void(RetouchParams&)> change;
  std::array<int, 4> reruns;
};

TEST(RenderPipeline, RerunsOnlyTheDirtySegmentAndTheOnesAfterIt) {
  const RerunCase cases[] = {
      {"same values", [](RetouchParams&) {}, {0, 0, 0, 0}},
      {"exposure", [](RetouchParams& p) { p.exposure = 0.1f; }, {0, 0, 0, 1}},
      {"whitening", [](RetouchParams& p) { p.skin_whitening_degree = 0.1f; }, {0, 0, 1, 1}},
      {"slimming", [](RetouchParams& p) { p.face_slimming_degree = 0.1f; }, {0, 1, 1, 1}},
      {"retouch", [](RetouchParams& p) { p.retouch_degree = 0.1f; }, {1, 1, 1, 1}},
  };
  for (const RerunCase& c : cases) {
    CountingStages counting;
    PipelineContext context = counting_context();
    ASSERT_TRUE(render_pipeline(context, RetouchParams{}, counting.stages()));
    EXPECT_EQ(counting.runs(), (std::array<int, 4>{1, 1, 1, 1})) << "the first render runs every stage";
    RetouchParams next;
    c.change(next);
    LogCapture log;
    ASSERT_TRUE(render_pipeline(context, next, counting.stages()));
    const std::array<int, 4> reruns{counting.stage_a - 1, counting.warp - 1, counting.skin - 1, counting.grade - 1};
    EXPECT_EQ(reruns, c.reruns) << c.name;
    EXPECT_EQ(log.lines_containing("[pipeline] 脏段").empty(), c.reruns[3] == 0) << c.name;
    EXPECT_EQ(context.prev_params, next) << c.name;
  }
}

// A context after one complete render with the default values.
PipelineContext rendered_counting_context(CountingStages& counting) {
  PipelineContext context = counting_context();
  EXPECT_TRUE(render_pipeline(context, RetouchParams{}, counting.stages()));
  return context;
}

TEST(RenderPipeline, AFailedWarpKeepsStageAAndLeavesNoPictureOfOtherValues) {
  CountingStages counting;
  PipelineContext context = rendered_counting_context(counting);
  RetouchParams slimmer;
  slimmer.face_slimming_degree = 0.5f;
  counting.warp_fails = true;
  const auto failed = render_pipeline(context, slimmer, counting.stages());
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, "warp broke");
  EXPECT_TRUE(context.stage_a_output.has_value()) << "stage A was only reused";
  EXPECT_FALSE(context.warp_output || context.skin_output || context.color_output);
  // Fields and flow computed with the failing values are dropped.
  EXPECT_TRUE(context.face_fields.empty());
  EXPECT_TRUE(context.hair_fields.empty());
  EXPECT_FALSE(context.body_flow.has_value());
  EXPECT_EQ(context.prev_params, RetouchParams{});

  counting.warp_fails = false;
  ASSERT_TRUE(render_pipeline(context, slimmer, counting.stages()));
  EXPECT_EQ(counting.runs(), (std::array<int, 4>{1, 3, 2, 2}));
  EXPECT_FLOAT_EQ(context.color_output->data[0], 0.5f);
}

TEST(RenderPipeline, AFailedRenderThatRanStageADropsItsOutputToo) {
  CountingStages counting;
  PipelineContext context = rendered_counting_context(counting);
  RetouchParams changed;
  changed.retouch_degree = 0.25f;
  counting.warp_fails = true;
  ASSERT_FALSE(render_pipeline(context, changed, counting.stages()));
  EXPECT_FALSE(context.stage_a_output.has_value());
  // The older values again: the picture is rendered from them, not from the failed request's stage A.
  counting.warp_fails = false;
  ASSERT_TRUE(render_pipeline(context, RetouchParams{}, counting.stages()));
  EXPECT_FLOAT_EQ(context.color_output->data[0], 0.0f);
}

class PreviewUpdateTest : public PreviewSessionTest {};

double mean_of_jpeg(const std::string& path) {
  const auto bytes = read_file_bytes(path);
  if (!bytes) return -1;
  const Rgb8Image image = tj_decode(*bytes);
  return std::accumulate(image.pixels.begin(), image.pixels.end(), 0.0) / static_cast<double>(image.pixels.size());
}

TEST_F(PreviewUpdateTest, ColourOnlyRendersNeedNoModelsAndTouchNothingButTheirPicture) {
  const std::string path = write_photo("photo.jpg", 32, 24);
  ASSERT_TRUE(open_preview_session(path, 5, 0, true));
  CountingStages counting;
  RetouchParams brighter;
  brighter.exposure = 1.5f;
  const auto preview = update_preview(5, brighter, true, counting.stages());
  ASSERT_TRUE(preview) << preview.error().text();
  EXPECT_EQ(packed_size(preview->bytes()), (PackedSize{32, 24}));
  EXPECT_EQ(counting.runs(), (std::array<int, 4>{0, 0, 0, 1}));
}

TEST_F(PreviewUpdateTest, TheFirstFullRenderOfAColourOnlySessionBuildsItsModelResults) {
  const std::string path = write_photo("photo.jpg", 32, 24);
  ASSERT_TRUE(open_preview_session(path, 5, 0, true));
  CountingStages counting;
  const auto without_generator = update_preview(5, RetouchParams{}, false, counting.stages());
  ASSERT_FALSE(without_generator);
  EXPECT_EQ(without_generator.error().message, "portrait_generator 未加载");
  load_generator();
  load_face_detector();
  LogCapture log;
  ASSERT_TRUE(update_preview(5, RetouchParams{}, false, counting.stages()));
  EXPECT_EQ(log.lines_containing("[session] 懒加载推理缓存: image_id=5").size(), 1u);
  ASSERT_TRUE(update_preview(5, RetouchParams{}, false, counting.stages()));
  EXPECT_EQ(log.lines_containing("懒加载推理缓存").size(), 1u) << "built once";
  EXPECT_EQ(counting.runs(), (std::array<int, 4>{1, 1, 1, 1})) << "the repeated request reruns nothing";
}

TEST_F(PreviewUpdateTest, TheThumbnailShowsTheColourOnlyPictureUntilTheNextFullRender) {
  load_generator();
  load_face_detector();
  const std::string path = write_photo("photo.jpg", 32, 24);
  ASSERT_TRUE(open_preview_session(path, 8, 0, false));
  const std::string folder = folder_path("thumbs");
  const auto plain = save_preview_thumbnail(8, folder, 300, "full");
  ASSERT_TRUE(plain) << plain.error().text();
  const double plain_mean = mean_of_jpeg(*plain);
  RetouchParams brighter;
  brighter.exposure = 1.5f;
  ASSERT_TRUE(update_preview(8, brighter, true));
  const auto bright = save_preview_thumbnail(8, folder, 300, "full");
  ASSERT_TRUE(bright);
  EXPECT_GT(mean_of_jpeg(*bright), plain_mean + 20);
  ASSERT_TRUE(update_preview(8, RetouchParams{}, false));
  const auto full = save_preview_thumbnail(8, folder, 300, "full");
  ASSERT_TRUE(full);
  EXPECT_NEAR(mean_of_jpeg(*full), plain_mean, 3);
}

// Every stage with its real code and the contract models on a photo with detected faces.
TEST_F(PreviewUpdateTest, SlidersOfEverySegmentRenderAPhotoWithFaces) {
  load_generator();
  load_face_detector();
  const std::string path = write_face_photo("face.jpg", 96, 72);
  LogCapture log;
  const auto opened = open_preview_session(path, 4, 0, false);
  ASSERT_TRUE(opened) << opened.error().text();
  EXPECT_TRUE(log.lines_containing("[cache] 人脸检测: 0 个").empty()) << "the disc is found as a face";
  RetouchParams look;
  look.retouch_degree = 0.5f;
  look.face_slimming_degree = 0.6f;
  look.teeth_whitening_degree = 0.5f;
  look.eye_brightening_degree = 0.5f;
  look.exposure = 0.4f;
  const auto rendered = update_preview(4, look, false);
  ASSERT_TRUE(rendered) << rendered.error().text();
  look.exposure = 0.0f;
  const auto darker = update_preview(4, look, false);
  ASSERT_TRUE(darker);
  // The first reply is written only now, after the newer render replaced the session's picture: it still
  // carries its own render.
  const std::vector<uint8_t> first = rendered->bytes();
  EXPECT_EQ(packed_size(first), (PackedSize{96, 72}));
  EXPECT_NE(first, *opened);
  EXPECT_NE(darker->bytes(), first);
}

// Unchanged requests copy the packing kept from a written reply instead of converting again; every reply must
// still be the picture of the values asked for, and a reply not yet written must keep its own picture.
TEST_F(PreviewUpdateTest, UnchangedRequestsAnswerTheCurrentPictureAndEarlierRepliesKeepTheirOwn) {
  load_generator();
  load_face_detector();
  const std::string path = write_photo("photo.jpg", 32, 24);
  ASSERT_TRUE(open_preview_session(path, 6, 0, false));
  CountingStages counting;
  RetouchParams dim;
  dim.exposure = 0.1f;
  RetouchParams bright;
  bright.exposure = 0.3f;
  const auto render = [&](const RetouchParams& params, bool color_only = false) {
    auto reply = update_preview(6, params, color_only, counting.stages());
    EXPECT_TRUE(reply) << reply.error().text();
    return reply ? std::move(*reply) : bridge::FilledBytes{};
  };

  const std::vector<uint8_t> dim_picture = render(dim).bytes();
  const bridge::FilledBytes first_unchanged = render(dim);
  const bridge::FilledBytes repeated = render(dim);
  EXPECT_EQ(counting.grade, 1) << "unchanged requests grade nothing";
  EXPECT_EQ(first_unchanged.bytes(), dim_picture);

  (void)render(bright, true).bytes();  // a colour-only render leaves the full render's picture in place
  EXPECT_EQ(render(dim).bytes(), dim_picture) << "after a colour-only render";

  const std::vector<uint8_t> bright_picture = render(bright).bytes();
  ASSERT_NE(bright_picture, dim_picture);
  EXPECT_EQ(render(bright).bytes(), bright_picture) << "first unchanged request after a change";
  EXPECT_EQ(render(bright).bytes(), bright_picture) << "repeated unchanged request after a change";
  EXPECT_EQ(repeated.bytes(), dim_picture) << "a reply written after newer renders keeps its picture";

  // A render's reply written only after a newer render leaves nothing of its picture for the newer values.
  const bridge::FilledBytes late_dim = render(dim);
  const bridge::FilledBytes unwritten_bright = render(bright);
  EXPECT_EQ(late_dim.bytes(), dim_picture) << "a render's reply written late";
  EXPECT_EQ(render(bright).bytes(), bright_picture) << "unchanged request after a late reply";
  EXPECT_EQ(unwritten_bright.bytes(), bright_picture);
  EXPECT_EQ(render(bright).bytes(), bright_picture) << "unchanged request after its render's reply";

  // A failed render drops the picture; the next request with the older values renders it again.
  RetouchParams slimmer = bright;
  slimmer.face_slimming_degree = 0.5f;
  counting.warp_fails = true;
  EXPECT_FALSE(update_preview(6, slimmer, false, counting.stages()));
  counting.warp_fails = false;
  const int grades_before = counting.grade;
  EXPECT_EQ(render(bright).bytes(), bright_picture) << "after a failed render";
  EXPECT_EQ(counting.grade, grades_before + 1);
}

TEST_F(PreviewUpdateTest, ARenderOfAReleasedOrUnknownIdFails) {
  const std::string path = write_photo("photo.jpg", 16, 12);
  ASSERT_TRUE(open_preview_session(path, 3, 0, true));
  release_preview_session(3);
  for (const bool color_only : {true, false}) {
    const auto rendered = update_preview(3, RetouchParams{}, color_only);
    ASSERT_FALSE(rendered);
    EXPECT_EQ(rendered.error().message, "预览会话不存在: 3");
  }
}

// The look every segment of which runs a face step.
RetouchParams face_look() {
  RetouchParams look;
  look.retouch_degree = 0.5f;
  look.face_slimming_degree = 0.6f;
  look.teeth_whitening_degree = 0.5f;
  look.eye_brightening_degree = 0.5f;
  return look;
}

std::vector<uint8_t> rendered_bytes(int64_t image_id, const RetouchParams& params) {
  auto rendered = update_preview(image_id, params, false);
  EXPECT_TRUE(rendered) << rendered.error().text();
  return rendered ? rendered->bytes() : std::vector<uint8_t>{};
}

// A full opening answers its frame once the faces are found and builds the other model results behind it; a
// colour-only opening builds them at its first full render. The two must render the look alike, every face
// with the slot its generator layer is kept in.
TEST_F(PreviewUpdateTest, ResultsBuiltBehindTheFirstFrameRenderAsThoseBuiltAtTheFirstFullRender) {
  load_generator();
  load_face_detector();
  const std::string path = write_face_photo("face.jpg", 96, 72);
  ASSERT_TRUE(open_preview_session(path, 1, 0, false));
  ASSERT_TRUE(open_preview_session(path, 2, 0, true));
  const std::vector<uint8_t> behind_the_frame = rendered_bytes(1, face_look());
  const std::vector<uint8_t> at_the_render = rendered_bytes(2, face_look());
  ASSERT_FALSE(behind_the_frame.empty());
  EXPECT_EQ(behind_the_frame, at_the_render);
}

// Renders arriving together on a session whose results are still being built both wait for them and answer
// the same picture; a session released while its results are built leaves nothing behind, and its photo
// opened again renders as before.
TEST_F(PreviewUpdateTest, RendersWaitingForResultsBuiltBehindTheFrameAgreeAndAReleaseMeanwhileIsSafe) {
  load_generator();
  load_face_detector();
  const std::string path = write_face_photo("face.jpg", 96, 72);
  ASSERT_TRUE(open_preview_session(path, 3, 0, false));
  auto first = std::async(std::launch::async, [] { return rendered_bytes(3, face_look()); });
  auto second = std::async(std::launch::async, [] { return rendered_bytes(3, face_look()); });
  const std::vector<uint8_t> picture = first.get();
  ASSERT_FALSE(picture.empty());
  EXPECT_EQ(second.get(), picture);
  ASSERT_TRUE(open_preview_session(path, 4, 0, false));
  release_preview_session(4);
  const auto released = update_preview(4, face_look(), false);
  ASSERT_FALSE(released);
  EXPECT_EQ(released.error().message, "预览会话不存在: 4");
  ASSERT_TRUE(open_preview_session(path, 4, 0, false));
  EXPECT_EQ(rendered_bytes(4, face_look()), picture);
}

}  // namespace
}  // namespace engine::testing
