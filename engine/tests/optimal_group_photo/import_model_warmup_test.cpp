// The import's model warm-ups run once per process: this is the only test of the program that calls them,
// so the first call here is the process's first.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "face/detection/contract_detector.h"
#include "models/load_model.h"
#include "optimal_group_photo/import_model_warmup.h"
#include "support/log_capture.h"
#include "vexilo_test_paths.h"

namespace engine::testing {
namespace {

// The ASSERT_TRUE leaves this helper alone, not the calling test: a model that fails to load is
// recorded with its file name and error text, and the test goes on to the next one.
void load_warmup_model(const char* folder_key, const std::string& model_id, const std::string& file) {
  const auto loaded =
      load_model_by_id(model_id, (std::filesystem::path(vexilo::test_path(folder_key)) / file).string(), file);
  ASSERT_TRUE(loaded) << loaded.error().text();
}

class ImportModelWarmupTest : public ModelRuntimeTest {};

TEST_F(ImportModelWarmupTest, EachWarmupRunsOncePerProcess) {
  load_contract_detector("face_detection.onnx");
  load_warmup_model("VEXILO_FACE_ANALYSIS_DIR", "face_recognition", "face_recognition.onnx");
  load_warmup_model("VEXILO_FACE_ANALYSIS_DIR", "face_quality", "face_quality_score.onnx");
  load_warmup_model("VEXILO_FACE_ANALYSIS_DIR", "landmark_106", "landmark_106.onnx");
  load_warmup_model("VEXILO_EYE_MODELS_DIR", "eye_classifier", "eye_classifier.onnx");
  load_warmup_model("VEXILO_EYE_MODELS_DIR", "face_mesh", "face_mesh.onnx");
  {
    // Capture starts after the models are loaded, so whatever loading logs stays out of the count
    // below. The inner block ends this capture before the second one opens.
    LogCapture log;
    warm_up_face_models();
    warm_up_eye_models();
    const auto face_lines = log.lines_containing("[ogp 导入] 逐脸模型预热完成 ");
    const auto eye_lines = log.lines_containing("[ogp 导入] 闭眼模型预热完成 ");
    ASSERT_EQ(face_lines.size(), 1u);
    ASSERT_EQ(eye_lines.size(), 1u);
    EXPECT_TRUE(face_lines[0].ends_with("ms")) << face_lines[0];
    EXPECT_NE(face_lines[0].find("vexilo_ai_native::optimal_group_photo::import_pipeline"), std::string::npos)
        << face_lines[0];
    // Both completion lines contain this shorter text, so a count of two means that no third
    // warm-up line was written.
    EXPECT_EQ(log.lines_containing("预热完成").size(), 2u) << "nothing but the two completion lines";
  }
  // The second round must log nothing at all, which is how the once-per-process rule shows from
  // outside. The streamed front() is evaluated just when the expectation fails, thus when there is
  // a first line.
  LogCapture again;
  warm_up_face_models();
  warm_up_eye_models();
  EXPECT_TRUE(again.lines().empty()) << again.lines().front();
}

}  // namespace
}  // namespace engine::testing
