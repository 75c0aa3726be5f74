/*
 * Drives scene splitting through its bridge calls, from JPEG files on disk to the labels a caller
 * reads back. A split call answers with a status reply and sends its progress over a stream, while
 * the labels go to a store shared by the whole process, which a separate take call empties. The
 * fixture therefore clears the store and the loaded models around each test, or an earlier test's
 * result or model could decide a later one. The tests compare exact replies and error texts,
 * covering empty input, refusals, a full run on two colour groups and a run that fails midway.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "bridge/records/cluster.h"
#include "image/jpeg/jpeg_encode.h"
#include "models/load_model.h"
#include "models/registry/loaded_models.h"
#include "scene_split/scene_split_result.h"
#include "support/bridge_call.h"
#include "vexilo_test_paths.h"

namespace engine::testing {
namespace {

using bridge::FunctionId;
using Labels = std::vector<int32_t>;

// An error reply starts with this byte and carries its text; a successful split reply is the
// single byte 0.
constexpr uint8_t kError = 1;
// The closing message of a progress stream is this one byte alone.
constexpr uint8_t kStreamClosed = 2;

std::string dinov2_model() { return vexilo::test_path("VEXILO_NER_SCENE_MODELS_DIR") + "/dinov2_scene.onnx"; }

Rgb8Image solid(uint32_t width, uint32_t height, uint8_t r, uint8_t g, uint8_t b) {
  Rgb8Image image{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 3)};
  for (size_t i = 0; i < image.pixels.size(); i += 3) {
    image.pixels[i] = r;
    image.pixels[i + 1] = g;
    image.pixels[i + 2] = b;
  }
  return image;
}

class SceneSplitBridge : public ::testing::Test {
 protected:
  // The no_saliency case relies on this cleanup: a saliency model left in the process would let
  // mode 1 get past the refusal it expects.
  void SetUp() override {
    RecordingPort::instance().install();
    remove_loaded_model("dinov2_scene");
    remove_loaded_model("saliency");
    (void)take_scene_split_labels();
    // The process id keeps test processes running side by side apart. Tests within one process
    // share the path, so TearDown has to delete it.
    folder_ = std::filesystem::temp_directory_path() / ("vexilo_scene_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    remove_loaded_model("dinov2_scene");
    (void)take_scene_split_labels();
    std::filesystem::remove_all(folder_);
  }

  // Six reddish and six bluish photos, alternating, of a few sizes.
  std::vector<std::string> two_scenes() {
    std::vector<std::string> paths;
    for (uint8_t i = 0; i < 12; ++i) {
      const bool red = i % 2 == 0;
      // The largest value is 180 + 11 * 5 = 235, so the shade still fits a byte.
      const auto shade = static_cast<uint8_t>(180 + i * 5);
      const Rgb8Image image = red ? solid(64 + i, 48, shade, 40, 30) : solid(48, 64 + i, 20, 50, shade);
      const std::string path = (folder_ / ("photo_" + std::to_string(i) + ".jpg")).string();
      const auto jpeg = encode_jpeg_turbo(image, 0, 90);
      // Not an ASSERT: that macro returns without a value, which does not compile in a function
      // returning a vector.
      EXPECT_TRUE(jpeg.has_value());
      // The temporary stream is destroyed at the end of this statement, which flushes and closes
      // the file before its path is handed out.
      std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(jpeg->data()),
                                                  static_cast<std::streamsize>(jpeg->size()));
      paths.push_back(path);
    }
    return paths;
  }

  struct Outcome {
    Bytes reply;
    std::vector<bridge::ClusterProgress> items;
  };

  // Runs one split on a stream port of its own, so the progress of two runs in one test cannot
  // mix.
  Outcome split(const std::string& model, uint32_t mode, double sensitivity, const std::vector<std::string>& paths) {
    auto& recorder = RecordingPort::instance();
    const int64_t stream = recorder.new_port();
    Outcome outcome{call(FunctionId::fc_scene_split_with_progress, model, std::optional<std::string>{}, mode, sensitivity,
                         paths, bridge::StreamPort{stream}),
                    {}};
    // The stream closes before the reply is posted.
    for (const auto& message : recorder.received(stream)) {
      // The closing byte is not a ClusterProgress and must not reach the decoder.
      if (message.bytes == Bytes{kStreamClosed}) break;
      outcome.items.push_back(result_of<bridge::ClusterProgress>(message.bytes));
    }
    return outcome;
  }

  Bytes take() { return call(FunctionId::fc_take_scene_split_labels); }

  std::filesystem::path folder_;
};

// The missing model file and mode 7 go unreported, so an empty list is answered before either is
// checked. It still stores a result: the first take yields an empty list, and the second an error
// because nothing is left.
TEST_F(SceneSplitBridge, EmptyInputStoresEmptyLabelsOnce) {
  const Outcome outcome = split("/nonexistent.onnx", 7, 0.5, {});
  EXPECT_EQ(outcome.reply, Bytes{0});
  ASSERT_EQ(outcome.items.size(), 1u);
  EXPECT_EQ(outcome.items[0], (bridge::ClusterProgress{"fc_scene", 0, 1, 1.0, "无图片可拆分"}));
  EXPECT_EQ(result_of<Labels>(take()), Labels{});
  const Bytes second = take();
  EXPECT_EQ(second.at(0), kError);
  EXPECT_EQ(text_of(second), "无场景拆分结果");
}

// The photo path does not exist either, so getting exactly these texts shows that each refusal
// came before the photo was opened. The last line checks that refused runs store no labels.
TEST_F(SceneSplitBridge, RefusalsBeforeAnyPhotoIsRead) {
  struct Case {
    const char* name;
    std::string model;
    uint32_t mode;
    std::string error;
  };
  const std::vector<Case> cases{
      {"mode", dinov2_model(), 3, "scene_split_mode 须为 0=全图 1=背景 2=主体，收到 3"},
      {"missing_model", "/nonexistent/dinov2.onnx", 0, "加载 DINOv2\n\nCaused by:\n    DINOv2 模型不存在: /nonexistent/dinov2.onnx"},
      {"no_saliency", dinov2_model(), 1,
       "按背景/按主体拆分需要显著性模型。请在启动页完成「准备 AI 引擎」后再试（含显著性检测）。"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = split(c.model, c.mode, 0.5, {"/nonexistent/photo.jpg"});
    ASSERT_EQ(outcome.reply.at(0), kError) << c.name;
    EXPECT_EQ(text_of(outcome.reply), c.error) << c.name;
  }
  EXPECT_EQ(text_of(take()), "无场景拆分结果");
}

TEST_F(SceneSplitBridge, PhotosOfTwoColoursSplitIntoTwoScenesWithEitherSession) {
  const auto paths = two_scenes();
  // The pass without a loaded model has to come first, because a loaded one stays until TearDown.
  for (const bool preloaded : {false, true}) {
    if (preloaded) {
      ASSERT_TRUE(load_model_api("dinov2_scene", dinov2_model(), "").has_value());
    }
    const Outcome outcome = split(dinov2_model(), 0, 0.5, paths);
    ASSERT_EQ(outcome.reply, Bytes{0}) << text_of(outcome.reply);
    ASSERT_FALSE(outcome.items.empty());
    EXPECT_EQ(outcome.items.back(), (bridge::ClusterProgress{"fc_scene", 12, 12, 1.0, "场景拆分完成"}));
    const Labels labels = result_of<Labels>(take());
    ASSERT_EQ(labels.size(), 12u);
    // Photos alternate between the colours, so photo 7 must carry the label of photo 1. Which
    // colour gets 0 is left open; the checks below ask just for the labels 0 and 1.
    for (size_t i = 0; i < 12; ++i) EXPECT_EQ(labels[i], labels[i % 2]) << "photo " << i << " preloaded " << preloaded;
    EXPECT_NE(labels[0], labels[1]);
    EXPECT_EQ(std::min(labels[0], labels[1]), 0);
    EXPECT_EQ(std::max(labels[0], labels[1]), 1);
  }
}

// The first run stores the single label 0. The second fails on photo 5, and the take must still
// return that list, not an empty or partial one.
TEST_F(SceneSplitBridge, OneUnreadablePhotoFailsTheRunAndKeepsEarlierLabels) {
  auto paths = two_scenes();
  ASSERT_EQ(split(dinov2_model(), 0, 0.5, {paths[0]}).reply, Bytes{0});  // one photo: label 0
  paths[5] = (folder_ / "missing.jpg").string();
  const Outcome failed = split(dinov2_model(), 0, 0.5, paths);
  ASSERT_EQ(failed.reply.at(0), kError);
  EXPECT_TRUE(text_of(failed.reply).starts_with("预处理 missing.jpg\n\nCaused by:\n    0: 打开图片 ")) << text_of(failed.reply);
  EXPECT_EQ(result_of<Labels>(take()), Labels{0});
}

}  // namespace
}  // namespace engine::testing
