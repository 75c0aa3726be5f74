// Face re-animation as the app drives it: raw bridge calls into the engine's shared library, the pack loaded
// through the bridge from the contract model files, then the expression previews, the crop-point warm-up
// and smart replace on generated photos with drawn faces.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bridge/codec.h"
#include "bridge/function_ids.h"
#include "image/jpeg/jpeg_encode.h"
#include "image/jpeg/jpeg_turbo_decode.h"
#include "live_portrait/export_base.h"
#include "live_portrait/packed_rgba.h"
#include "models/model_runtime_fixture.h"
#include "support/bridge_call.h"
#include "support/lp_test_faces.h"
#include "support/recording_port.h"
#include "vexilo_test_paths.h"

namespace engine::testing {
namespace {

using bridge::FunctionId;

// The engine library loaded as the app loads it, answering on the recording port.
class LpEngineLibrary {
 public:
  // Failures throw instead of asserting, because a gtest ASSERT returns from a void function and
  // cannot be used in a constructor. An engine object that exists therefore has both of its
  // function pointers set. The library handle is not closed, so those pointers stay valid after
  // the constructor returns.
  LpEngineLibrary() {
    // RTLD_NOW resolves undefined functions here, so a library that cannot link fails at load and
    // not in the middle of a call. RTLD_LOCAL keeps its symbols out of the global scope, which is
    // why each entry is fetched with dlsym.
    void* library = dlopen(vexilo::test_path("VEXILO_ENGINE_LIBRARY_PATH").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) throw std::runtime_error(dlerror());
    // decltype takes only the type of the declared function, so the signature follows the header
    // while the address comes from the loaded library.
    dispatch_ = reinterpret_cast<decltype(&engine_dispatch)>(dlsym(library, "engine_dispatch"));
    buffer_new_ = reinterpret_cast<decltype(&engine_buffer_new)>(dlsym(library, "engine_buffer_new"));
    const auto store = reinterpret_cast<decltype(&engine_store_post_function)>(dlsym(library, "engine_store_post_function"));
    if (!dispatch_ || !buffer_new_ || !store) throw std::runtime_error("engine entries missing");
    // The port is installed before the library receives the post function, so the recorder is in
    // place by the time a reply can be posted.
    RecordingPort::instance().install();
    store(&RecordingPort::post);
  }

  // Makes one bridge round trip: encodes the arguments, copies them into a buffer allocated by the
  // library, dispatches, then blocks until one reply arrives. It returns the raw reply bytes,
  // status included, and leaves decoding to the caller.
  template <class... Args>
  Bytes call(FunctionId id, const Args&... args) const {
    const std::vector<uint8_t> arguments = encode_arguments(args...);
    const auto length = static_cast<int32_t>(arguments.size());
    uint8_t* buffer = buffer_new_(length);
    std::memcpy(buffer, arguments.data(), arguments.size());
    auto& recorder = RecordingPort::instance();
    // A fresh port for each call keeps its reply apart from those of other calls.
    const int64_t port = recorder.new_port();
    dispatch_(bridge::to_int(id), port, buffer, length, length);
    return recorder.wait_for(port, 1).at(0).bytes;
  }

 private:
  decltype(&engine_dispatch) dispatch_ = nullptr;
  decltype(&engine_buffer_new) buffer_new_ = nullptr;
};

// Returns void because ASSERT_TRUE needs it. A failed encode ends only this helper, so the calling
// test would carry on without the file.
void write_library_test_jpeg(const std::string& path, const Rgb8Image& image) {
  const auto jpeg = encode_jpeg_turbo(image, 0, 95);
  ASSERT_TRUE(jpeg);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(jpeg->data()), static_cast<std::streamsize>(jpeg->size()));
}

// Throws on a reply that does not decode, since a function that returns a value cannot use ASSERT.
Rgb8Image jpeg_of(const Bytes& reply) {
  auto image = decode_jpeg_turbo_rgb8(result_of<std::vector<uint8_t>>(reply));
  if (!image) throw std::runtime_error(image.error().text());
  return std::move(*image);
}

Rgb8Image packed_of(const Bytes& reply) {
  auto image = unpack_packed_rgba(result_of<std::vector<uint8_t>>(reply));
  if (!image) throw std::runtime_error(image.error().text());
  return std::move(*image);
}

TEST(LpEngineLibrary, ExpressionPreviewsWarmUpAndSmartReplaceFromTheBridge) {
  const LpEngineLibrary engine;
  TempFolder folder;
  const std::string photo = (folder.path() / "group.jpg").string();
  const std::string donor = (folder.path() / "donor.jpg").string();
  const Rgb8Image photo_pixels = lp_face_photo(4000, 3000, 1800, 1400, 4.0f);
  write_library_test_jpeg(photo, photo_pixels);
  write_library_test_jpeg(donor, lp_face_photo(800, 600, 380, 310, 1.4f));
  const DetectedFace face = lp_drawn_face(1800, 1400, 4.0f);
  const DetectedFace donor_face = lp_drawn_face(380, 310, 1.4f);

  // The path of the stitching model stands for the whole pack; the calls below also need the
  // pack's other models.
  const Bytes loaded =
      engine.call(FunctionId::load_model, std::string("live_portrait"), test_model("live_portrait/stitching.onnx"),
                  std::string());
  // A first byte of 0 marks success; otherwise the reply's text is printed as the reason.
  ASSERT_EQ(loaded.at(0), 0) << text_of(loaded);

  const Rgb8Image source = jpeg_of(engine.call(FunctionId::optimal_group_photo_expression_edit_source_crop_preview,
                                               photo, face, 2.0f));
  bridge::OgpExpressionControls controls;
  // Uses the same crop factor as the source preview above, so the sizes and pixels compared below
  // belong to the same crop.
  controls.crop_factor = 2.0f;
  controls.smile = 1;
  const Bytes first = engine.call(FunctionId::optimal_group_photo_expression_edit_crop_preview, photo, face, controls, 0.2f);
  controls.smile = 2;
  const Bytes second = engine.call(FunctionId::optimal_group_photo_expression_edit_crop_preview, photo, face, controls, 0.2f);
  // Repeats the second request unchanged. The encoded bytes must match exactly, so earlier calls
  // and cached features may not alter a result.
  const Bytes again = engine.call(FunctionId::optimal_group_photo_expression_edit_crop_preview, photo, face, controls, 0.2f);
  for (const Bytes* reply : {&first, &second}) {
    const Rgb8Image edited = jpeg_of(*reply);
    EXPECT_EQ(edited.width, source.width);
    EXPECT_EQ(edited.height, source.height);
    EXPECT_NE(edited.pixels, source.pixels);
  }
  EXPECT_NE(result_of<std::vector<uint8_t>>(first), result_of<std::vector<uint8_t>>(second));
  EXPECT_EQ(result_of<std::vector<uint8_t>>(again), result_of<std::vector<uint8_t>>(second));

  EXPECT_EQ(result_of<std::string>(engine.call(FunctionId::optimal_group_photo_warm_lp_landmarks, photo, face, true)),
            "ok");
  EXPECT_EQ(
      result_of<std::string>(engine.call(FunctionId::optimal_group_photo_warm_lp_landmarks, donor, donor_face, false)),
      "ok");

  // The preview fuses at 3000 × 2250 with the face moved alike; nothing changes away from the face.
  const Rgb8Image preview =
      packed_of(engine.call(FunctionId::optimal_group_photo_prepare_smart_replace_preview, photo, donor, face, donor_face));
  // The longer side goes from 4000 to 3000, a factor of 0.75, so the height becomes 3000 * 0.75 =
  // 2250.
  ASSERT_EQ(preview.width, 3000u);
  ASSERT_EQ(preview.height, 2250u);
  // The base is rebuilt from the written file and not from photo_pixels: JPEG is lossy, and the
  // comparison below allows no changed pixel outside the face box.
  auto decoded = decode_jpeg_file_rgb8(photo);
  ASSERT_TRUE(decoded);
  const Rgb8Image expected_base = prepare_export_base(*decoded, 3000, std::nullopt).image;
  // The drawn face is scaled by the same 0.75: centre (1350, 1050) and scale 3.0.
  const DetectedFace preview_face = lp_drawn_face(1800 * 0.75f, 1400 * 0.75f, 3.0f);
  EXPECT_EQ(lp_changes_outside(preview, expected_base, lp_near_face_box(preview_face)), 0u);
  // Guards against a preview that returns the base untouched, which would pass the check outside
  // the face.
  EXPECT_NE(preview.pixels, expected_base.pixels);

  // Raw pixels of a base given by the app.
  const Rgb8Image small = lp_face_photo(640, 480, 300, 240, 1.2f);
  std::vector<uint8_t> rgba = pack_rgba(small);
  // Drops the 8 bytes ahead of the pixels, leaving 640 * 480 * 4 = 1228800 bytes. The size travels
  // as separate arguments instead.
  rgba.erase(rgba.begin(), rgba.begin() + 8);
  const DetectedFace small_face = lp_drawn_face(300, 240, 1.2f);
  const Rgb8Image fused = packed_of(engine.call(FunctionId::optimal_group_photo_smart_replace_on_base_rgba, rgba, 640u,
                                                480u, donor, small_face, donor_face));
  ASSERT_EQ(fused.width, 640u);
  ASSERT_EQ(fused.height, 480u);
  // This base never went through JPEG, so the result can be compared with the drawn pixels
  // directly.
  EXPECT_EQ(lp_changes_outside(fused, small, lp_near_face_box(small_face)), 0u);
  EXPECT_NE(fused.pixels, small.pixels);
}

}  // namespace
}  // namespace engine::testing
