/*
 * Supplies the tests that run real OCR models with their photos and their load call. A test first
 * asks real_ocr_missing and skips if it gets a message, then sends load_real_ocr, and writes each
 * badge photo to a temporary folder to be read back through the bridge.
 */
#include "text_recognition/real_ocr_fixture.h"

#include <turbojpeg.h>

#include <filesystem>

#include "vexilo_test_paths.h"

namespace engine::testing {
namespace {

const std::string kOcrModels = vexilo::test_path("VEXILO_SOURCE_DIR") + "/.deps/models/";
// The order is fixed: load_real_ocr passes these by index as server detector, mobile detector,
// classifier, server recogniser and mobile recogniser.
const std::vector<std::string> kOcrRelative = {
    "paddle_ocr/ch_PP-OCRv5_det_server_infer.onnx", "paddle_ocr/ch_PP-OCRv5_det_mobile_infer.onnx",
    "paddle_ocr/ch_ppocr_mobile_v2.0_cls_infer.onnx", "paddle_ocr/ch_PP-OCRv5_rec_server_infer.onnx",
    "paddle_ocr/ch_PP-OCRv5_rec_mobile_infer.onnx"};

}  // namespace

std::vector<BadgePhoto> badge_photos() {
  return {
      {"badge",
       {.width = 640,
        .height = 480,
        .lines = {{"工作证", 44, 230, 120}, {"张伟", 72, 250, 260}, {"技术部", 40, 250, 360}},
        .rotation_degrees = 3,
        .blur_sigma = 1.0,
        .background = 240},
       {"张伟", "工作证", "技术部"},
       "张伟"},
      {"sign",
       {.width = 1600,
        .height = 1200,
        .lines = {{"欢迎光临", 96, 500, 450}, {"主讲人：李娜", 80, 480, 750}},
        .rotation_degrees = -2,
        .blur_sigma = 1.5,
        .background = 250},
       {"欢迎光临", "主讲人：李娜"},
       "李娜"},
  };
}

std::string write_badge_photo(const TempFolder& folder, const BadgePhoto& photo) {
  return folder.write(photo.name + ".jpg", encode_jpeg(render_text_photo(photo.spec), TJSAMP_420, 92));
}

std::optional<std::string> real_ocr_missing() {
  // Stops at the first missing file and returns a message naming it; no value means that all
  // models and the font are there.
  for (const auto& relative : kOcrRelative) {
    if (!std::filesystem::exists(kOcrModels + relative))
      return "no " + kOcrModels + relative + ": run scripts/setup.sh";
  }
  if (!std::filesystem::exists(kNotoSansCjk)) return std::string("no ") + kNotoSansCjk;
  return std::nullopt;
}

Bytes load_real_ocr() {
  // Full paths first, then the relative paths in the places where a load call carries each model's
  // key, in the same order.
  return call(bridge::FunctionId::load_ocr, kOcrModels + kOcrRelative[0], kOcrModels + kOcrRelative[1],
              kOcrModels + kOcrRelative[2], kOcrModels + kOcrRelative[3], kOcrModels + kOcrRelative[4], kOcrRelative[0],
              kOcrRelative[1], kOcrRelative[2], kOcrRelative[3], kOcrRelative[4]);
}

}  // namespace engine::testing
