// Photos prepared for scene grouping in parallel, each holding its share of the decode budget.
#include "scene_split/scene_input.h"

#include <gtest/gtest.h>
#include <tbb/parallel_for.h>
#include <turbojpeg.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "models/preprocess_budget/decode_memory_gate.h"
#include "runtime/progress_sink.h"
#include "support/image_fixtures.h"
#include "support/many_threads_or_exit.h"
#include "support/recording_port.h"

namespace engine {
namespace {

using Prepared = std::expected<PreparedSceneInput, EngineError>;

// A preparation holds its budget share through its resize, whose parallel rows wait for each other there: a
// thread waiting there must not start another photo, which would wait for the share it holds itself. A
// budget of one photo's share and more threads than cores make that likely.
TEST(SceneInput, PhotosPreparedInParallelUnderABudgetOfOnePhotoAllFinish) {
  testing::TempFolder folder;
  std::vector<std::string> paths;
  for (uint8_t i = 0; i < 40; ++i) {
    const auto jpeg = testing::encode_jpeg(testing::solid_rgb8(640, 480, i, 255 - i, 128), TJSAMP_420, 90);
    paths.push_back(folder.write("p" + std::to_string(i) + ".jpg", jpeg));
  }
  testing::RecordingPort::instance().install();
  const ProgressSink sink(testing::RecordingPort::instance().new_port());
  std::atomic<uint64_t> finished{0};
  const SceneInputContext context{.paths = paths,
                                  .gate = std::make_shared<DecodeMemoryGate>(estimate_decode_bytes(paths[0])),
                                  .mode = SceneSplitMode::whole,
                                  .saliency = nullptr,
                                  .finished = &finished,
                                  .sink = &sink};
  const auto prepared = testing::run_on_many_threads_or_exit(
      [&] {
        std::vector<std::optional<Prepared>> results(paths.size());
        tbb::parallel_for(size_t{0}, paths.size(), [&](size_t i) { results[i] = prepare_scene_input(i, context); });
        return results;
      },
      "scene preparation hung: a photo waited for the budget share its own thread held");
  for (size_t i = 0; i < paths.size(); ++i) {
    ASSERT_TRUE(prepared[i] && *prepared[i]) << "photo " << i;
    EXPECT_EQ((*prepared[i])->index, i);
    EXPECT_FALSE((*prepared[i])->tensor.empty());
  }
  EXPECT_EQ(finished.load(), paths.size());
}

}  // namespace
}  // namespace engine
