#include "api/dispatch.h"

#include <array>

#include <fmt/format.h>

#include "api/image_tool_bridge_functions.h"
#include "api/native_info.h"
#include "api/system_bridge_functions.h"
#include "api/wire_function.h"
#include "bridge/function_ids.h"
#include "compression/compress_tool.h"
#include "eye_detection/eye_bridge_functions.h"
#include "face_cluster/batch_job/batch_job_bridge_functions.h"
#include "face_cluster/clustering/clustering_bridge_functions.h"
#include "face_cluster/face_embedding_functions.h"
#include "image/crop_bridge_functions.h"
#include "image/image_dimensions.h"
#include "image/raw/raw_bridge_functions.h"
#include "long_jigsaw/long_jigsaw_bridge_functions.h"
#include "models/model_runtime_functions.h"
#include "pdf_export/images_to_pdf_export.h"
#include "person_names/ner_bridge_functions.h"
#include "psd_template/psd_template_bridge_functions.h"
#include "runtime/fatal.h"
#include "scene_split/scene_split_job.h"
#include "smart_pick/analysis.h"
#include "text_recognition/ocr_bridge_functions.h"
#include "text_recognition/ocr_functions.h"
#include "watermark/pick_watermark_bridge_functions.h"
#include "watermark/system_fonts/system_font_functions.h"

namespace engine {
namespace {

using bridge::FunctionId;

constexpr size_t kFunctionCount = bridge::kLastFunctionId - bridge::kFirstFunctionId + 1;
using DispatchTable = std::array<WireFunction, kFunctionCount>;

// One line per built bridge function; the entries left empty answer that they are not built yet.
constexpr DispatchTable make_dispatch_table() {
  DispatchTable table{};
  auto set = [&table](FunctionId id, WireFunction wire) { table[bridge::to_int(id) - bridge::kFirstFunctionId] = wire; };
  set(FunctionId::get_native_version, wire_function<get_native_version>);
  set(FunctionId::test_ffi, wire_function<test_ffi>);
  set(FunctionId::crop_image_region_to_jpeg, wire_function<crop_image_region_to_jpeg>);
  set(FunctionId::generate_center_crop_thumbnail, wire_function<generate_center_crop_thumbnail>);
  set(FunctionId::decode_camera_raw_preview_jpeg, wire_function<raw_preview_for_color_space>);
  set(FunctionId::extract_camera_raw_embedded_jpeg, wire_function<extract_camera_raw_embedded_jpeg>);
  set(FunctionId::ogp_convert_raw_to_jpeg, wire_function<develop_raw_to_jpeg>);
  set(FunctionId::embedded_model_exists, wire_function<embedded_model_exists>);
  set(FunctionId::init_embedded_bundle, wire_function<init_embedded_bundle>);
  set(FunctionId::init_system, wire_function<init_system>);
  set(FunctionId::is_gpu_compute_available, wire_function<is_gpu_compute_available>);
  set(FunctionId::trim_memory, wire_function<trim_memory>);
  set(FunctionId::list_system_font_families, wire_function<list_system_font_families>);
  set(FunctionId::load_system_font_bytes, wire_function<load_system_font_bytes>);
  set(FunctionId::clear_basic_models, wire_function<clear_basic_models>);
  set(FunctionId::configure_onnx_acceleration, wire_function<configure_onnx_acceleration>);
  set(FunctionId::drain_onnx_gpu_infer_fail_reports, wire_function<drain_onnx_gpu_infer_fail_reports>);
  set(FunctionId::get_basic_model_ids, wire_function<get_basic_model_ids>);
  set(FunctionId::get_deferred_model_ids, wire_function<get_deferred_model_ids>);
  set(FunctionId::load_model, wire_function<load_model>);
  set(FunctionId::onnx_gpu_acceleration_active, wire_function<onnx_gpu_acceleration_active>);
  set(FunctionId::release_deferred_model, wire_function<release_deferred_model>);
  set(FunctionId::get_image_dimensions, wire_function<read_image_dimensions>);
  set(FunctionId::copy_exif_to_jpeg_from_source, wire_function<copy_exif_into_jpeg>);
  set(FunctionId::create_hard_link_or_copy, wire_function<create_hard_link_or_copy>);
  set(FunctionId::extract_face_avatar, wire_function<extract_face_avatar>);
  set(FunctionId::extract_face_avatars_batch, wire_function<extract_face_avatars_batch>);
  set(FunctionId::get_last_face_avatar_batch_result, wire_function<get_last_face_avatar_batch_result>);
  set(FunctionId::resize_image, wire_function<resize_image_to_jpeg>);
  set(FunctionId::parse_psd_template, wire_function<parse_psd_template>);
  set(FunctionId::export_psd_jigsaw_png, wire_function<render_psd_jigsaw>);
  set(FunctionId::export_images_to_pdf_with_progress, wire_function<export_images_to_pdf_with_progress>);
  set(FunctionId::export_long_jigsaw_jpeg_with_progress, wire_function<export_long_jigsaw_jpeg_with_progress>);
  set(FunctionId::take_long_jigsaw_export_result, wire_function<take_long_jigsaw_export_result>);
  set(FunctionId::compress_tool_image, wire_function<compress_tool_image>);
  set(FunctionId::resize_pick_thumb_with_watermark_json, wire_function<resize_pick_thumb_with_watermark>);
  set(FunctionId::export_watermark_tool_image, wire_function<export_watermark_tool_image>);
  set(FunctionId::detect_eye_state, wire_function<detect_eye_state>);
  set(FunctionId::detect_eye_state_and_min_open_for_face_bboxes, wire_function<detect_eye_state_for_face_boxes>);
  set(FunctionId::detect_eye_state_and_min_open_for_face_bboxes_with_progress,
      wire_function<detect_eye_state_for_face_boxes_with_progress>);
  set(FunctionId::detect_ogp_eye_state_batch_with_progress, wire_function<detect_ogp_eye_state_batch_with_progress>);
  set(FunctionId::measure_eye_open_for_face_bbox, wire_function<measure_eye_open_for_face_box>);
  set(FunctionId::take_eye_state_detection_result_for_face_boxes, wire_function<take_eye_state_result_for_face_boxes>);
  set(FunctionId::take_ogp_eye_state_batch_result, wire_function<take_ogp_eye_state_batch_result>);
  set(FunctionId::sp_analyze_image_for_smart_pick, wire_function<analyze_image_for_smart_pick>);
  set(FunctionId::batch_process_with_progress, wire_function<batch_process_with_progress>);
  set(FunctionId::batch_process_with_target_persons_progress, wire_function<batch_process_with_target_persons_progress>);
  set(FunctionId::cancel_all_face_tasks, wire_function<cancel_all_face_tasks>);
  set(FunctionId::cluster_faces, wire_function<cluster_faces>);
  set(FunctionId::cluster_from_prepared_image_results, wire_function<cluster_from_prepared_image_results>);
  set(FunctionId::get_last_cluster_result, wire_function<get_last_cluster_result>);
  set(FunctionId::calculate_similarity, wire_function<calculate_similarity>);
  set(FunctionId::extract_face_embedding, wire_function<extract_face_embedding>);
  set(FunctionId::load_ocr, wire_function<load_ocr>);
  set(FunctionId::ocr_detect, wire_function<ocr_detect>);
  set(FunctionId::ocr_detect_batch, wire_function<ocr_detect_batch>);
  set(FunctionId::ocr_detect_batch_with_progress, wire_function<ocr_detect_batch_with_progress>);
  set(FunctionId::get_last_ocr_detect_batch_result, wire_function<get_last_ocr_detect_batch_result>);
  set(FunctionId::chinese_ner_extract_person_names, wire_function<chinese_ner_extract_person_names>);
  set(FunctionId::load_chinese_ner, wire_function<load_chinese_ner_model>);
  set(FunctionId::fc_scene_split_with_progress, wire_function<fc_scene_split_with_progress>);
  set(FunctionId::fc_take_scene_split_labels, wire_function<fc_take_scene_split_labels>);
  return table;
}

constexpr DispatchTable kDispatchTable = make_dispatch_table();

void reply_not_built(int32_t func_id, int64_t port, uint8_t* buf, int32_t alloc_len) {
  ArgumentBuffer(buf, alloc_len).release();
  post_error_reply(port, fmt::format("bridge function {} is not built yet", func_id));
}

}  // namespace

void dispatch(int32_t func_id, int64_t port, uint8_t* buf, int32_t alloc_len, int32_t data_len) noexcept {
  // Unsigned, so that ids below the first one wrap around and fail the same test.
  if (static_cast<uint32_t>(func_id) - static_cast<uint32_t>(bridge::kFirstFunctionId) > kFunctionCount - 1) {
    abort_with(fmt::format("bridge function id {} is out of range (entered unreachable code)", func_id));
  }
  const WireFunction wire = kDispatchTable[static_cast<size_t>(func_id - bridge::kFirstFunctionId)];
  if (wire == nullptr) return reply_not_built(func_id, port, buf, alloc_len);
  wire(port, buf, alloc_len, data_len);
}

bool is_built(int32_t func_id) noexcept {
  return kDispatchTable[static_cast<size_t>(func_id - bridge::kFirstFunctionId)] != nullptr;
}

}  // namespace engine
