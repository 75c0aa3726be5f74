// The real PP-OCR models that set-up fetches, on photos of badges and signs rendered here.
#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "models/registry/model_lifecycle.h"
#include "support/bridge_call.h"
#include "support/image_fixtures.h"
#include "text_recognition/text_photo_renderer.h"
#include "vexilo_test_paths.h"

namespace engine {
namespace {

using bridge::FunctionId;
using Texts = std::vector<std::string>;

const std::string kModels = vexilo::test_path("VEXILO_SOURCE_DIR") + "/.deps/models/";
const Texts kRelative = {"paddle_ocr/ch_PP-OCRv5_det_server_infer.onnx", "paddle_ocr/ch_PP-OCRv5_det_mobile_infer.onnx",
                         "paddle_ocr/ch_ppocr_mobile_v2.0_cls_infer.onnx", "paddle_ocr/ch_PP-OCRv5_rec_server_infer.onnx",
                         "paddle_ocr/ch_PP-OCRv5_rec_mobile_infer.onnx"};

struct PhotoCase {
  std::string name;
  testing::TextPhotoSpec spec;
  Texts expected;  // each must be one of the texts read
};

class OcrRealModelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const auto& relative : kRelative) {
      if (!std::filesystem::exists(kModels + relative)) GTEST_SKIP() << "no " << kModels + relative << ": run scripts/setup.sh";
    }
    if (!std::filesystem::exists(testing::kNotoSansCjk)) GTEST_SKIP() << "no " << testing::kNotoSansCjk;
    testing::RecordingPort::instance().install();
    release_text_recognition();
    const Bytes reply = testing::call(FunctionId::load_ocr, kModels + kRelative[0], kModels + kRelative[1],
                                      kModels + kRelative[2], kModels + kRelative[3], kModels + kRelative[4],
                                      kRelative[0], kRelative[1], kRelative[2], kRelative[3], kRelative[4]);
    ASSERT_EQ(reply, Bytes{0}) << testing::text_of(reply);
  }
  void TearDown() override { release_text_recognition(); }

  using Bytes = testing::Bytes;
  testing::TempFolder folder_;
};

TEST_F(OcrRealModelsTest, NamesOnBadgesAndSignsAreRead) {
  const std::vector<PhotoCase> cases = {
      {"badge",
       {.width = 640, .height = 480,
        .lines = {{"工作证", 44, 230, 120}, {"张伟", 72, 250, 260}, {"技术部", 40, 250, 360}},
        .rotation_degrees = 3, .blur_sigma = 1.0, .background = 240},
       {"张伟", "工作证", "技术部"}},
      {"sign",
       {.width = 1600, .height = 1200,
        .lines = {{"欢迎光临", 96, 500, 450}, {"主讲人：李娜", 80, 480, 750}},
        .rotation_degrees = -2, .blur_sigma = 1.5, .background = 250},
       {"欢迎光临", "主讲人：李娜"}},
  };
  for (const auto& c : cases) {
    const std::string path = folder_.write(c.name + ".jpg", testing::encode_jpeg(testing::render_text_photo(c.spec), TJSAMP_420, 92));
    for (bool fast : {false, true}) {
      const Bytes reply = testing::call(FunctionId::ocr_detect, path, fast);
      ASSERT_EQ(reply.at(0), 0) << c.name << ": " << testing::text_of(reply);
      const Texts read = testing::result_of<Texts>(reply);
      for (const auto& text : c.expected) {
        EXPECT_NE(std::ranges::find(read, text), read.end()) << c.name << " fast=" << fast << ": " << text << " not in "
                                                             << ::testing::PrintToString(read);
      }
    }
  }
}

}  // namespace
}  // namespace engine
