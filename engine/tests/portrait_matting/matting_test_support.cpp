/*
 * Builds the synthetic photos and cut-outs, loads the contract models and reads written files back
 * for the matting tests. Photos and cut-outs draw the same kind of rectangle, so a test can
 * predict each pixel from the DrawnShape it passed in.
 */
#include "portrait_matting/matting_test_support.h"

#include "image/png_encode.h"
#include "models/load_model.h"
#include "support/outside_command.h"
#include "vexilo_test_paths.h"

namespace engine::testing {

Rgb8Image shape_photo(uint32_t width, uint32_t height, const DrawnShape& shape) {
  Rgb8Image photo{width, height, std::vector<uint8_t>(size_t{width} * height * 3, 5)};
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      if (shape.contains(x, y)) std::fill_n(&photo.pixels[(size_t{y} * width + x) * 3], 3, 250);
    }
  }
  return photo;
}

std::string write_png_photo(const std::filesystem::path& path, const Rgb8Image& photo) {
  // The encoder gets a copy, so the caller's photo stays usable after the call.
  const auto png = encode_png(to_decoded_image(copy_rgb8(photo)));
  EXPECT_TRUE(png);
  std::filesystem::create_directories(path.parent_path());
  FILE* file = std::fopen(path.c_str(), "wb");
  EXPECT_NE(file, nullptr);
  std::fwrite(png->data(), 1, png->size(), file);
  std::fclose(file);
  return path.string();
}

void load_matting_model(std::string_view relative) {
  const std::string path =
      (std::filesystem::path(vexilo::test_path("VEXILO_MATTING_MODELS_DIR")) / std::string(relative)).string();
  // The last argument stays the same whichever variant is loaded; the file is chosen by path
  // alone.
  const auto loaded = load_model_by_id("portrait_matting", path, "birefnet_portrait/birefnet_portrait_fp16.onnx");
  // A failed ASSERT leaves this helper but not the calling test, which runs on with the failure
  // recorded.
  ASSERT_TRUE(loaded) << loaded.error().text();
}

MattingMemory fixed_memory(uint64_t available, uint64_t total, bool gpu_on) {
  // The available figure is a function, captured by value so that it outlives this call and
  // returns the same number each time it is asked.
  return MattingMemory{[available] { return available; }, total, gpu_on};
}

MattingMemory ample_memory() { return fixed_memory(16 * kMattingGiB, 32 * kMattingGiB); }

Rgba8Image shape_cutout(uint32_t width, uint32_t height, const DrawnShape& shape) {
  Rgba8Image cutout{width, height, std::vector<uint8_t>(size_t{width} * height * 4, 0)};
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      if (!shape.contains(x, y)) continue;
      uint8_t* p = &cutout.pixels[(size_t{y} * width + x) * 4];
      // Three different values, so that swapped channels would show. Several tests compare against
      // exactly 200, 120, 40.
      p[0] = 200;
      p[1] = 120;
      p[2] = 40;
      p[3] = 255;
    }
  }
  return cutout;
}

std::string pillow_summary(const std::string& path) {
  const std::string script =
      "import sys; from PIL import Image; im = Image.open(sys.argv[1]); d = im.info.get('dpi', (0, 0)); "
      "print(im.format, im.mode, im.size[0], im.size[1], round(d[0]), round(d[1]))";
  // Both the script and the path are quoted, as they pass through a shell; the script itself
  // contains quotes, spaces and semicolons.
  const OutsideRun run = run_outside_command("/usr/bin/python3 -c " + shell_quoted(script) + " " + shell_quoted(path));
  EXPECT_EQ(run.exit_code, 0) << run.output;
  // print ends its line with a newline, which has to go before callers compare the text for
  // equality.
  std::string out = run.output;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

}  // namespace engine::testing
