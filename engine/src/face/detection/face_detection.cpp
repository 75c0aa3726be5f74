/*
 * Finds faces by filling a 1x3x640x640 tensor from an image, running the SCRFD session on it and
 * mapping what survives suppression back to image pixels. The single-pass entries differ in how
 * they resample their pixels into that tensor; they meet in detect_in_tensor, which takes the
 * tensor together with the geometry it was filled by, and the two must belong together for the
 * boxes to land right. The tiled entries send a very long photo through the single pass window by
 * window, shift the faces into photo pixels and merge them. Failures travel back as std::expected
 * values, and the session is reached through its slot.
 */
#include "face/detection/face_detection.h"

#include <algorithm>
#include <memory>

#include "face/detection/face_box_filters.h"
#include "face/detection/large_photo_windows.h"
#include "face/detection/letterboxed_input.h"
#include "face/detection/scrfd_geometry.h"
#include "image/image_crop.h"
#include "image/resample.h"
#include "models/ort_tensors.h"
#include "models/registry/gpu_recovery.h"
#include "runtime/logging.h"

namespace engine {
namespace {

constexpr std::string_view kLogModule = "vexilo_ai_native::face_cluster::detection";
constexpr size_t kScrfdOutputs = 9;
constexpr std::array<int64_t, 4> kInputShape{1, 3, kScrfdInputSide, kScrfdInputSide};
// 3 x 640 x 640 = 1,228,800 floats. It has to agree with kInputShape, which tells the runtime how
// many values to read behind the tensor.
constexpr size_t kInputCount = size_t{3} * kScrfdInputSide * kScrfdInputSide;

// Outputs are taken by position, so the order in which the model lists them is the order
// decode_scrfd_heads receives. The loop reads nine elements without looking at the length of
// `outputs`; run_scrfd_session ensures that by asking the session for the first nine names.
std::expected<std::vector<ScrfdCandidate>, std::string> decode_outputs(std::span<const Ort::Value> outputs,
                                                                       float threshold) {
  std::array<ScrfdHead, kScrfdOutputs> heads;
  for (size_t i = 0; i < kScrfdOutputs; ++i) {
    auto view = float_output_view(outputs[i]);
    if (!view) return std::unexpected(fmt::format("SCRFD 输出格式错误: 输出 {}: {}", i, view.error()));
    // The rank is settled before shape[0] and shape[1] are read below. An output with an extra
    // leading batch dimension has rank three and is refused here instead of having its batch size
    // taken for a row count.
    if (view->shape.size() != 2) {
      return std::unexpected(fmt::format("SCRFD 输出格式错误: 输出 {} 的维数为 {}，应为 2", i, view->shape.size()));
    }
    heads[i] = ScrfdHead{view->values, view->shape[0], view->shape[1]};
  }
  return decode_scrfd_heads(heads, threshold);
}

// Letterbox, model run, suppression and mapping; `tensor` is the prepared model input.
std::expected<std::vector<DetectedFace>, EngineError> detect_in_tensor(const SlotModel& model,
                                                                       std::span<const float> tensor,
                                                                       const LetterboxGeometry& geometry,
                                                                       uint32_t width, uint32_t height,
                                                                       float threshold,
                                                                       DetectorLook look = DetectorLook::whole_input) {
  // The lambda leaves the tensor as it was and captures by reference, so calling it again would
  // give the model the same input. Everything it refers to lives until run_with_gpu_recovery
  // returns.
  auto candidates = run_with_gpu_recovery(kFaceDetectionModelId,
                                          [&] { return run_scrfd_session(*model.slot, tensor, threshold, look); });
  if (!candidates) return std::unexpected(std::move(candidates.error()));
  // Suppression works on input-space boxes, before mapping. Overlaps are therefore measured on the
  // detector's own boxes and not on ones already clamped to the photo's edge.
  const auto kept = suppress_scrfd_candidates(std::move(*candidates));
  return scrfd_to_photo(kept, geometry, width, height);
}

// Whether the session is of the detector's pooled form: kSquareLookInput is an input that may be left out.
bool has_square_look(ModelSession& session) {
  // An ONNX graph input that also has an initializer carries a default value, and the runtime
  // lists it among the overridable initializers instead of the required inputs. That is why the
  // flag is looked for here and not in the session's input names.
  Ort::Session& ort = session.ort();
  Ort::AllocatorWithDefaultOptions allocator;
  for (size_t i = 0; i < ort.GetOverridableInitializerCount(); ++i) {
    if (ort.GetOverridableInitializerNameAllocated(i, allocator).get() == kSquareLookInput) return true;
  }
  return false;
}

// The first factor is widened to size_t so that the product is not computed in 32 bits. The match
// is exact: 4000 x 3000 needs 36,000,000 bytes, and rows with padding are refused as well as a
// short buffer.
bool rgb8_sized(const Rgb8Image& image) { return image.pixels.size() == size_t{image.width} * image.height * 3; }

// The model input filled from resized rows as `resample_rows(take_row)` hands them over: each row goes straight
// into its place, and only the border is set apart.
template <class ResampleRows>
std::unique_ptr<float[]> tensor_from_rows(const LetterboxGeometry& geometry, uint32_t channels,
                                                  float value_scale, ResampleRows resample_rows) {
  // The buffer starts uninitialized, so each float must be written before the model reads it:
  // zero_letterbox_border covers the border and the rows cover the rest. A `resample_rows` that
  // left out a row would leave indeterminate values in the input.
  std::unique_ptr<float[]> storage = std::make_unique_for_overwrite<float[]>(kLetterboxTensorSize);
  const std::span<float> tensor(storage.get(), kLetterboxTensorSize);
  zero_letterbox_border(geometry, tensor);
  // `y` counts rows of the resized image; letterbox_row uses the geometry to find the row's place
  // in the tensor. The taker refers to locals of this function, so `resample_rows` must not keep
  // it after returning.
  resample_rows(ResampledRowTaker([&](uint32_t y, std::span<const float> row) {
    letterbox_row(row, y, channels, value_scale, geometry, tensor);
  }));
  return storage;
}

// Together with the detect_once pair below, these overloads let detect_tiled be written once for
// both pixel types; the argument type picks the cropping and the single pass that belong to it.
Rgb8Image crop_window(const Rgb8Image& image, uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
  return crop_rgb8(image, x, y, w, h);
}
DecodedImage crop_window(const DecodedImage& image, uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
  return crop_image(image, x, y, w, h);
}

std::expected<std::vector<DetectedFace>, EngineError> detect_once(const SlotModel& model, const Rgb8Image& image,
                                                                  uint32_t width, uint32_t height, float threshold) {
  return detect_faces_once_rgb8(model, image, width, height, threshold);
}
std::expected<std::vector<DetectedFace>, EngineError> detect_once(const SlotModel& model, const DecodedImage& image,
                                                                  uint32_t width, uint32_t height, float threshold) {
  return detect_faces_once(model, image, width, height, threshold);
}

template <class Image>
std::expected<std::vector<DetectedFace>, EngineError> detect_tiled(const SlotModel& model, const Image& image,
                                                                   uint32_t width, uint32_t height, float threshold) {
  // By the rule stated in the header, 8000x3000 (ratio 2.67, above 1.78) goes on to windows, while
  // 8000x6000 (ratio 1.33) is done in one pass.
  if (!uses_detection_windows(width, height)) return detect_once(model, image, width, height, threshold);
  // The ratio serves the log line alone. Raising the short side to at least 1 keeps a zero side
  // from dividing by zero.
  const float ratio = static_cast<float>(std::max(width, height)) /
                      static_cast<float>(std::max(std::min(width, height), 1u));
  log_info(kLogModule, "检测启用滑窗: 原图 {}x{}, 比例 {:.3f}, 窗口 {}x{}, 重叠 {}", width, height, ratio,
           kDetectionWindowSide, kDetectionWindowSide, kDetectionWindowSide - kDetectionWindowStep);
  const auto xs = sliding_window_starts(width);
  const auto ys = sliding_window_starts(height);
  log_info(kLogModule, "滑窗检测开始: 横向 {} 块, 纵向 {} 块, 共 {} 块, 步长 {}", xs.size(), ys.size(),
           xs.size() * ys.size(), kDetectionWindowStep);
  std::vector<DetectedFace> gathered;
  for (uint32_t y0 : ys) {
    for (uint32_t x0 : xs) {
      // A window is cut to what is left of the photo: a start at 1800 on a side of 3000 gives
      // min(1200, 2048) = 1200. The subtraction is unsigned, so starts must not lie beyond the
      // side. Windows are laid over the stated width and height, which therefore have to match the
      // image's own size here.
      const uint32_t w = std::min(width - x0, kDetectionWindowSide);
      const uint32_t h = std::min(height - y0, kDetectionWindowSide);
      auto found = detect_once(model, crop_window(image, x0, y0, w, h), w, h, threshold);
      // One failed window fails the whole call; faces gathered from earlier windows are discarded,
      // so a caller does not mistake a partial search for a complete one.
      if (!found) return std::unexpected(std::move(found.error()));
      for (DetectedFace& face : *found) {
        // detect_once answers in window pixels. The shift must come before the merge, because a
        // face seen by two overlapping windows has the same place only in photo pixels: x = 100 in
        // a window starting at 1800 and x = 1900 in the photo are one spot.
        shift_face_into_photo(face, x0, y0);
        gathered.push_back(std::move(face));
      }
    }
  }
  auto merged = merge_tile_detections(std::move(gathered));
  log_info(kLogModule, "滑窗检测完成: 合并后 {} 张人脸", merged.size());
  return merged;
}

}  // namespace

std::expected<std::vector<ScrfdCandidate>, std::string> run_scrfd_session(SessionSlotCell& slot,
                                                                          std::span<const float> tensor,
                                                                          float threshold, DetectorLook look) {
  // Checked before the slot is entered, since the fixed shape given to the runtime further down
  // would otherwise describe more or fewer values than the span holds.
  if (tensor.size() != kInputCount) {
    return std::unexpected(fmt::format("SCRFD 输入维度非法: {} 个值，应为 1x3x640x640", tensor.size()));
  }
  // Decoding happens inside the callback, so the candidates leave it as plain values and no
  // runtime tensor outlives the session's turn.
  return run_in_slot(slot, [&](ModelSession& session) -> std::expected<std::vector<ScrfdCandidate>, std::string> {
    // Guards front() and first(kScrfdOutputs) below, which are undefined on a shorter list. A
    // model with more than nine outputs passes, and the extra ones are not asked for.
    if (session.input_name_ptrs().empty() || session.output_name_ptrs().size() < kScrfdOutputs) {
      return std::unexpected(fmt::format("SCRFD 输出格式错误: 模型有 {} 个输出，需要 {}",
                                         session.output_name_ptrs().size(), kScrfdOutputs));
    }
    std::vector<const char*> names{session.input_name_ptrs().front()};
    std::vector<Ort::Value> inputs;
    inputs.push_back(float_input_tensor_over(tensor, kInputShape));
    // The flag and its name are declared outside the `if` because they must live through
    // session.run: CreateTensor wraps the bool's memory without copying it, and `names` keeps a
    // bare pointer into the string. Inside the block both would be gone before the run. The
    // std::string also supplies the terminating zero that a string_view does not promise.
    bool square_look = true;
    const std::string flag_name(kSquareLookInput);
    const Ort::MemoryInfo flag_memory = Ort::MemoryInfo::CreateCpu(OrtArenaAllocator, OrtMemTypeDefault);
    // Without the flag the model falls back on its built-in default. The flag is not passed to a
    // session that lacks the input, since the runtime rejects unknown input names.
    if (look == DetectorLook::face_square && has_square_look(session)) {
      names.push_back(flag_name.c_str());
      // A null shape of length 0 makes a scalar, a tensor of rank zero with one element.
      inputs.push_back(Ort::Value::CreateTensor<bool>(flag_memory, &square_look, 1, nullptr, 0));
    }
    // Names and values are paired by position, so each push to `names` above needs its matching
    // push to `inputs`.
    auto outputs = session.run(names, inputs, session.output_name_ptrs().first(kScrfdOutputs));
    if (!outputs) return std::unexpected(std::move(outputs.error()));
    return decode_outputs(*outputs, threshold);
  });
}

std::expected<std::vector<DetectedFace>, EngineError> detect_faces_once(const SlotModel& model,
                                                                        const DecodedImage& image, uint32_t width,
                                                                        uint32_t height, float threshold) {
  // Refuses anything but float samples before f32() is read, and needs at least three channels for
  // the model's colour planes.
  if (sample_type(image.layout) != SampleType::F32 || image.channels() < 3 || !image.is_consistent()) {
    return std::unexpected(EngineError{fmt::format("人脸检测输入图像格式无效: {}", layout_name(image.layout)), {}});
  }
  // The geometry follows the image's own size, while the stated width and height are used for
  // mapping the results.
  const auto geometry = letterbox_geometry(image.width, image.height);
  const auto resized = resample_f32(image.f32(), image.width, image.height, image.channels(), geometry.new_width,
                                    geometry.new_height, ResampleFilter::CatmullRom);
  const auto tensor = letterbox_tensor(resized, image.channels(), 1.0f, geometry);
  return detect_in_tensor(model, tensor, geometry, width, height, threshold);
}

std::expected<std::vector<DetectedFace>, EngineError> detect_faces_once_rgb8(const SlotModel& model,
                                                                             const Rgb8Image& image, uint32_t width,
                                                                             uint32_t height, float threshold) {
  if (!rgb8_sized(image)) return std::unexpected(EngineError{"人脸检测输入图像尺寸不匹配", {}});
  const auto geometry = letterbox_geometry(image.width, image.height);
  // The bytes are resampled as three channels on their 0 to 255 scale, hence the value scale of
  // 255 where the float form passes 1.
  const auto tensor = tensor_from_rows(geometry, 3, 255.0f, [&](const ResampledRowTaker& take_row) {
    resample_u8_to_f32_rows(image.pixels, image.width, image.height, 3, geometry.new_width, geometry.new_height,
                            ResampleFilter::CatmullRom, take_row);
  });
  return detect_in_tensor(model, {tensor.get(), kLetterboxTensorSize}, geometry, width, height, threshold);
}

std::expected<std::vector<DetectedFace>, EngineError> detect_faces_in_region_rgb8(const SlotModel& model,
                                                                                  const Rgb8Image& photo, uint32_t x,
                                                                                  uint32_t y, uint32_t w, uint32_t h,
                                                                                  float threshold) {
  if (!rgb8_sized(photo)) return std::unexpected(EngineError{"人脸检测输入图像尺寸不匹配", {}});
  // Comparing by subtraction avoids the 32-bit wrap that x + w could suffer: x = 4,294,967,295
  // with w = 2 would sum to 1 and look valid. The test of x comes first so that photo.width - x
  // cannot wrap either. In a photo 4000 wide, x = 3000 allows w = 1000 but not 1001.
  if (x > photo.width || w > photo.width - x || y > photo.height || h > photo.height - y) {
    return std::unexpected(EngineError{
        fmt::format("人脸检测区域 {}x{}+{}+{} 超出原图 {}x{}", w, h, x, y, photo.width, photo.height), {}});
  }
  const auto geometry = letterbox_geometry(w, h);
  const auto tensor = tensor_from_rows(geometry, 3, 255.0f, [&](const ResampledRowTaker& take_row) {
    resample_rgb8_region_to_f32_rows(photo, x, y, w, h, geometry.new_width, geometry.new_height,
                                     ResampleFilter::CatmullRom, take_row);
  });
  // Mapping uses w and h, so the faces are relative to the rectangle's corner; a caller wanting
  // photo pixels adds x and y, as detect_windows_of does.
  return detect_in_tensor(model, {tensor.get(), kLetterboxTensorSize}, geometry, w, h, threshold);
}

std::expected<std::vector<DetectedFace>, EngineError> detect_faces_once_as_rgba_f32(const SlotModel& model,
                                                                                    const Rgb8Image& image,
                                                                                    uint32_t width, uint32_t height,
                                                                                    float threshold) {
  auto input = letterbox_as_rgba_f32(image);
  if (!input) return std::unexpected(std::move(input.error()));
  // The stated size replaces the image's own before mapping. The geometry stays as it was, because
  // it describes how the tensor was filled.
  input->width = width;
  input->height = height;
  return detect_in_letterboxed(model, *input, threshold);
}

// The result owns its tensor and carries the geometry along, so one prepared input can be given to
// several runs without resampling again; the functions that take it leave it unchanged.
std::expected<LetterboxedInput, EngineError> letterbox_as_rgba_f32(const Rgb8Image& image) {
  if (!rgb8_sized(image)) return std::unexpected(EngineError{"人脸检测输入图像尺寸不匹配", {}});
  const auto geometry = letterbox_geometry(image.width, image.height);
  // The rows arrive as RGBA floats, so the channel count is 4 and the value scale 1, matching what
  // detect_faces_once uses for a float image.
  auto tensor = tensor_from_rows(geometry, 4, 1.0f, [&](const ResampledRowTaker& take_row) {
    resample_rgb8_as_rgba_f32_rows(image, geometry.new_width, geometry.new_height, ResampleFilter::CatmullRom,
                                   take_row);
  });
  return LetterboxedInput{std::move(tensor), geometry, image.width, image.height};
}

std::expected<std::vector<DetectedFace>, EngineError> detect_in_letterboxed(const SlotModel& model,
                                                                            const LetterboxedInput& input,
                                                                            float threshold) {
  return detect_in_tensor(model, {input.tensor.get(), kLetterboxTensorSize}, input.geometry, input.width,
                          input.height, threshold);
}

// Differs from detect_in_letterboxed in the look alone. Preparation and mapping are the same, and
// a session without the square-look input runs just as it would there.
std::expected<std::vector<DetectedFace>, EngineError> detect_in_face_square(const SlotModel& model,
                                                                            const LetterboxedInput& input,
                                                                            float threshold) {
  return detect_in_tensor(model, {input.tensor.get(), kLetterboxTensorSize}, input.geometry, input.width,
                          input.height, threshold, DetectorLook::face_square);
}

// The two public tiled forms are thin wrappers that instantiate detect_tiled, which lets the
// template stay private to this source.
std::expected<std::vector<DetectedFace>, EngineError> detect_faces_tiled(const SlotModel& model,
                                                                         const DecodedImage& image, uint32_t width,
                                                                         uint32_t height, float threshold) {
  return detect_tiled(model, image, width, height, threshold);
}

std::expected<std::vector<DetectedFace>, EngineError> detect_faces_tiled_rgb8(const SlotModel& model,
                                                                              const Rgb8Image& image, uint32_t width,
                                                                              uint32_t height, float threshold) {
  return detect_tiled(model, image, width, height, threshold);
}

std::vector<DetectedFace> merge_tile_detections(std::vector<DetectedFace> faces) {
  // Removing every face that overlaps the best remaining one keeps exactly the faces that overlap no face
  // kept before them, which is what the suppression computes.
  return nms_faces(std::move(faces));
}

}  // namespace engine
